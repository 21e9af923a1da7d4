#pragma once
// The texts of --help: the tool's overview and one page per command.
#include "cli/CliOptions.h"

#include <string>

class HelpText {
public:
    // The overview for None or Help, else the command's page.
    static std::string For(CliCommand command);
    static std::string Version();
};

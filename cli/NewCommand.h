#pragma once
// `new` and `load`: make the current project, report it, write the outputs.
#include "cli/CliOptions.h"

class CliSession;
class Reporter;

class NewCommand {
public:
    static int Run(const CliOptions& options, CliSession& session, Reporter& reporter);
};

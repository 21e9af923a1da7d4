#pragma once
// Turns argv into CliOptions, reading each command's options with CLI11 (see
// OptionReader). Options are "--name value" or "--name=value"; "--" ends the
// options. A usage error is one line of text naming the command and the
// offending argument: the first thing wrong on the line.
#include "cli/CliOptions.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CommandLine {
public:
    struct Result {
        bool m_Ok = false;
        CliOptions m_Options;
        std::string m_Error;  // usage error, when not ok
    };

    static Result Parse(int argc, const char* const* argv);
    static Result Parse(const std::vector<std::string>& args);  // without the program name

    // The command's name as typed ("new", "batch" ...), "" for None.
    static const char* CommandName(CliCommand command);
    static CliCommand CommandFromName(std::string_view name);

    // A whole decimal integer in the 32-bit range: optional '-', digits, nothing else.
    static std::optional<int32_t> ParseInt32(std::string_view text);
};

#pragma once
// Reads the options of one command (or those of the tool before the command)
// with CLI11. Every option's callback runs as the option is read, so the first
// thing wrong on the line is the one said: a callback's refusal is kept, unless
// something CLI11 did not know (an unknown option, an argument too many) came
// before it. Every refusal is worded as this tool has always worded it.
//
// Values come as "--name value" or "--name=value"; a value after '=' is taken as
// typed, even when empty or when it looks like an option; a separate one that
// looks like an option (other than "-" and negative numbers) is a forgotten
// value. "-h" and "-v" stand only alone ("-hv" is an unknown option).
#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class OptionReader {
public:
    // `command` None reads the tool's own options, which take no values.
    OptionReader(CliOptions& options, CliCommand command);

    // Reads `args` (none of them "--"); answers the first problem, "" for none.
    std::string Parse(std::vector<std::string> args);

    // --- Declarations ---
    // A flag: "--name" alone; "--name=value" is refused with `withValue`, or as an
    // unknown option when that is empty.
    void Flag(const std::string& name, std::function<void()> take, const std::string& withValue = "");
    // An option with a text value; `allowed`, when given, is asked first whether
    // the option may stand here at all (it says why not through Fail).
    void Text(const std::string& name, std::function<void(const std::string&)> take,
              std::function<bool()> allowed = nullptr);
    // An option with a whole number from -2147483648 to 2147483647.
    void Int(const std::string& name, std::function<void(int32_t)> take, std::function<bool()> allowed = nullptr);
    // How the command takes its arguments (not options): into `into`, false when it
    // takes no more; `known` starts false and is the rule's own. Without a rule
    // every argument is unexpected.
    using ArgumentRule = std::function<bool(CliOptions& into, const std::string& arg, bool& known)>;
    void Arguments(ArgumentRule rule) { m_Arguments = std::move(rule); }

    // --- While and after reading ---
    // Keeps the first refusal (or what was unknown before it).
    void Fail(const std::string& problem);
    // Nothing refused and nothing unknown so far.
    bool Clean() const { return m_Problem.empty() && Unknown().empty(); }
    bool HelpAsked() const { return m_HelpAsked; }
    // The arguments read so far, taken by the rule into `into`; the first one not
    // taken, "" when all were.
    std::string TakeArguments(CliOptions& into, bool& known) const;
    // What the arguments so far make of fresh options.
    CliOptions ArgumentsSoFar() const;

    // Whether an argument looks like an option: '-' and at least one more character.
    static bool IsOptionLike(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

    CliOptions& o;

private:
    std::string Unknown() const;

    CLI::App m_App;
    CliCommand m_Command;
    std::string m_Problem;
    bool m_HelpAsked = false;
    std::string m_FlagValue;  // unused: the flags' callbacks take their values
    ArgumentRule m_Arguments;
};

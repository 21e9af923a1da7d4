#include "cli/OptionReader.h"

#include "cli/CommandLine.h"

#include <algorithm>

namespace {

// Stands for "no value followed" (CLI11 hands an option without a value its default text).
const std::string kNoValue("\x01no value");
// Marks the value of "--name=value", which is taken as typed (CLI11 does not tell
// it from a separate value, and takes the next argument for an empty one).
const std::string kInline("\x01inline:");

// A value or argument as it was typed.
std::string Shown(const std::string& text)
{
    const size_t at = text.find(kInline);
    return at == std::string::npos ? text : text.substr(0, at) + text.substr(at + kInline.size());
}

// "--name=value" is named without its value.
std::string UnknownOption(const std::string& arg)
{
    const auto eq = arg.find('=');
    return "unknown option '" + (arg.rfind("--", 0) == 0 && eq != std::string::npos ? arg.substr(0, eq) : arg) + "'";
}

}  // namespace

OptionReader::OptionReader(CliOptions& options, CliCommand command) : o(options), m_Command(command)
{
    m_App.set_help_flag();
    m_App.allow_extras();  // unknown options and arguments are said in our words
    if (command != CliCommand::None)
        Flag("--help", [this] { m_HelpAsked = true; });
}

std::string OptionReader::Parse(std::vector<std::string> args)
{
    for (std::string& arg : args) {
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos)
            arg.insert(eq + 1, kInline);
        // CLI11 would read "-hv" as "-h -v" and "-v=x" as "-v" with a value.
        else if (arg == "-h")
            arg = "--help";
        else if (arg == "-v")
            arg = "--verbose";
    }
    std::reverse(args.begin(), args.end());  // as CLI11 takes them
    m_App.parse(args);
    return m_Problem.empty() ? Unknown() : m_Problem;
}

void OptionReader::Fail(const std::string& problem)
{
    if (m_Problem.empty())
        m_Problem = Unknown().empty() ? problem : Unknown();
}

void OptionReader::Flag(const std::string& name, std::function<void()> take, const std::string& withValue)
{
    // "{...}" after the name is the value CLI11 hands over when none was given.
    m_App.add_flag(name + "{" + kNoValue + "}", m_FlagValue)
        ->each([this, name, take, withValue](const std::string& value) {
            if (value == kNoValue)
                take();
            else if (!withValue.empty())
                Fail(withValue);
            else
                Fail("unknown option '" + name + (m_Command == CliCommand::None ? "=" + Shown(value) : "") + "'");
        })
        ->trigger_on_parse();
}

void OptionReader::Text(const std::string& name, std::function<void(const std::string&)> take,
                        std::function<bool()> allowed)
{
    m_App
        .add_option_function<std::string>(
            name,
            [this, name, take, allowed](const std::string& value) {
                if (allowed && !allowed())
                    return;
                // Something that looks like an option is a forgotten value, not a strange
                // file name; "-" alone means standard output.
                const bool inlineValue = value.rfind(kInline, 0) == 0;
                const std::string text = inlineValue ? value.substr(kInline.size()) : value;
                if (value == kNoValue || text.empty() ||
                    (!inlineValue &&
                     (text.rfind("--", 0) == 0 || (IsOptionLike(text) && !CommandLine::ParseInt32(text)))))
                    Fail("option '" + name + "' needs a value");
                else
                    take(text);
            })
        ->expected(0, 1)
        ->default_str(kNoValue)
        ->trigger_on_parse();
}

void OptionReader::Int(const std::string& name, std::function<void(int32_t)> take, std::function<bool()> allowed)
{
    Text(
        name,
        [this, name, take](const std::string& value) {
            if (const auto number = CommandLine::ParseInt32(value))
                take(*number);
            else
                Fail("option '" + name + "' wants a whole number from -2147483648 to 2147483647, not '" + value + "'");
        },
        std::move(allowed));
}

std::string OptionReader::TakeArguments(CliOptions& into, bool& known) const
{
    for (const std::string& arg : m_App.remaining())
        if (!IsOptionLike(arg) && !(m_Arguments && m_Arguments(into, arg, known)))
            return arg;
    return "";
}

CliOptions OptionReader::ArgumentsSoFar() const
{
    CliOptions scratch;
    bool known = false;
    TakeArguments(scratch, known);
    return scratch;
}

// What CLI11 did not know, in our words; "" when it knew everything so far.
std::string OptionReader::Unknown() const
{
    CliOptions scratch;
    bool known = false;
    for (const std::string& arg : m_App.remaining()) {
        if (m_Command == CliCommand::None)
            return "unknown option '" + Shown(arg) + "'";
        if (IsOptionLike(arg))
            return UnknownOption(arg);
        if (!(m_Arguments && m_Arguments(scratch, arg, known)))
            return "unexpected argument '" + arg + "'";
    }
    return "";
}

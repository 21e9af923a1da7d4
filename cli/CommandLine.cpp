#include "cli/CommandLine.h"

#include <charconv>
#include <cstdint>

namespace {

struct Cursor {
    const std::vector<std::string>& args;
    size_t index = 0;
    bool optionsEnded = false;

    bool AtEnd() const { return index >= args.size(); }
};

std::string Usage(CliCommand command, const std::string& problem)
{
    const char* name = CommandLine::CommandName(command);
    if (*name == '\0')
        return "kantrix-cli: " + problem + " (try 'kantrix-cli --help')";
    return std::string("kantrix-cli ") + name + ": " + problem + " (try 'kantrix-cli " + name + " --help')";
}

bool IsOptionLike(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Splits "--name=value" into name and value; plain "--name" gives no value.
void SplitOption(const std::string& arg, std::string& name, std::optional<std::string>& value)
{
    const auto eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
    } else {
        name = arg;
        value.reset();
    }
}

class Parser {
public:
    Parser(const std::vector<std::string>& args) : m_Cursor{args} {}

    CommandLine::Result Run()
    {
        CommandLine::Result result;
        CliOptions& o = result.m_Options;

        // Options of the tool itself, before the command.
        while (!m_Cursor.AtEnd() && IsOptionLike(Current())) {
            const std::string arg = Current();
            if (arg == "--help" || arg == "-h") {
                o.m_Command = CliCommand::Help;
                result.m_Ok = true;
                return result;
            }
            if (arg == "--version") {
                o.m_Command = CliCommand::Version;
                result.m_Ok = true;
                return result;
            }
            if (arg == "--verbose" || arg == "-v") {
                o.m_Verbose = true;
                ++m_Cursor.index;
                continue;
            }
            return Fail(result, CliCommand::None, "unknown option '" + arg + "'");
        }
        if (m_Cursor.AtEnd())
            return Fail(result, CliCommand::None, "no command given");

        const std::string name = Current();
        ++m_Cursor.index;
        const CliCommand command = CommandLine::CommandFromName(name);
        if (command == CliCommand::None || command == CliCommand::Version)
            return Fail(result, CliCommand::None, "unknown command '" + name + "'");

        if (command == CliCommand::Help) {
            o.m_Command = CliCommand::Help;
            if (!m_Cursor.AtEnd()) {
                const CliCommand topic = CommandLine::CommandFromName(Current());
                if (topic == CliCommand::None || topic == CliCommand::Version || topic == CliCommand::Help)
                    return Fail(result, CliCommand::None, "no help on '" + Current() + "'");
                o.m_HelpTopic = topic;
                ++m_Cursor.index;
            }
            if (!m_Cursor.AtEnd())
                return Fail(result, CliCommand::None, "unexpected argument '" + Current() + "'");
            result.m_Ok = true;
            return result;
        }

        // "COMMAND --help" wins over everything else on the line.
        for (size_t i = m_Cursor.index; i < m_Cursor.args.size() && m_Cursor.args[i] != "--"; ++i) {
            if (m_Cursor.args[i] == "--help" || m_Cursor.args[i] == "-h") {
                o.m_Command = CliCommand::Help;
                o.m_HelpTopic = command;
                result.m_Ok = true;
                return result;
            }
        }

        o.m_Command = command;
        m_Command = command;
        std::string error;
        if (!ParseCommand(o, error))
            return Fail(result, command, error);
        result.m_Ok = true;
        return result;
    }

private:
    const std::string& Current() const { return m_Cursor.args[m_Cursor.index]; }

    CommandLine::Result& Fail(CommandLine::Result& result, CliCommand command, const std::string& problem)
    {
        result.m_Ok = false;
        result.m_Error = Usage(command, problem);
        return result;
    }

    // The value of an option: after '=' or the next argument.
    bool TakeValue(const std::string& name, const std::optional<std::string>& inline_, std::string& value,
                   std::string& error)
    {
        if (inline_) {
            value = *inline_;
        } else {
            if (m_Cursor.AtEnd()) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            value = Current();
            // "-" alone means standard output; anything else that looks like an
            // option is a forgotten value, not a strange file name.
            if (value.rfind("--", 0) == 0 || (IsOptionLike(value) && value != "-" && !IsNumber(value))) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            ++m_Cursor.index;
        }
        if (value.empty()) {
            error = "option '" + name + "' needs a value";
            return false;
        }
        return true;
    }

    static bool IsNumber(const std::string& text) { return CommandLine::ParseInt32(text).has_value(); }

    bool TakeInt(const std::string& name, const std::optional<std::string>& inline_, int32_t& out, std::string& error)
    {
        std::string value;
        if (!TakeValue(name, inline_, value, error))
            return false;
        const auto number = CommandLine::ParseInt32(value);
        if (!number) {
            error = "option '" + name + "' wants a whole number from -2147483648 to 2147483647, not '" + value + "'";
            return false;
        }
        out = *number;
        return true;
    }

    bool TakeOutput(const std::string& name, const std::optional<std::string>& inline_, std::string& slot,
                    std::string& error)
    {
        if (!slot.empty()) {
            error = "option '" + name + "' given twice";
            return false;
        }
        return TakeValue(name, inline_, slot, error);
    }

    // Options shared by new, load and play.
    enum class Handled { Yes, No, Error };

    Handled NewOption(CliOptions& o, const std::string& name, const std::optional<std::string>& value,
                      std::string& error)
    {
        int32_t number = 0;
        if (name == "--structure") {
            if (!TakeValue(name, value, o.m_New.m_Structure, error))
                return Handled::Error;
        } else if (name == "--arrangement") {
            if (!TakeValue(name, value, o.m_New.m_Arrangement, error))
                return Handled::Error;
        } else if (name == "--structure-seed") {
            if (!TakeInt(name, value, number, error))
                return Handled::Error;
            o.m_New.m_StructureSeed = number;
        } else if (name == "--arrangement-seed") {
            if (!TakeInt(name, value, number, error))
                return Handled::Error;
            o.m_New.m_ArrangementSeed = number;
        } else {
            return Handled::No;
        }
        return Handled::Yes;
    }

    Handled OutputOption(CliOptions& o, const std::string& name, const std::optional<std::string>& value,
                         std::string& error)
    {
        std::string* slot = nullptr;
        if (name == "--midi")
            slot = &o.m_Outputs.m_Midi;
        else if (name == "--wav")
            slot = &o.m_Outputs.m_Wav;
        else if (name == "--save")
            slot = &o.m_Outputs.m_Save;
        else if (name == "--json")
            slot = &o.m_Outputs.m_Json;
        else
            return Handled::No;
        return TakeOutput(name, value, *slot, error) ? Handled::Yes : Handled::Error;
    }

    bool ParseCommand(CliOptions& o, std::string& error)
    {
        bool playModeKnown = false;
        while (!m_Cursor.AtEnd()) {
            const std::string arg = Current();
            if (!m_Cursor.optionsEnded && arg == "--") {
                m_Cursor.optionsEnded = true;
                ++m_Cursor.index;
                continue;
            }
            if (m_Cursor.optionsEnded || !IsOptionLike(arg)) {
                ++m_Cursor.index;
                if (!Positional(o, arg, playModeKnown, error))
                    return false;
                continue;
            }
            ++m_Cursor.index;
            std::string name;
            std::optional<std::string> value;
            SplitOption(arg, name, value);
            if (name == "--soundfont" && m_Command != CliCommand::Scripts && m_Command != CliCommand::Devices) {
                if (!TakeValue(name, value, o.m_SoundFont, error))
                    return false;
                continue;
            }
            if (name == "--verbose" || name == "-v") {
                if (value) {
                    error = "option '--verbose' takes no value";
                    return false;
                }
                o.m_Verbose = true;
                continue;
            }
            Handled handled = Handled::No;
            switch (m_Command) {
            case CliCommand::New:
                handled = NewOption(o, name, value, error);
                if (handled == Handled::No)
                    handled = OutputOption(o, name, value, error);
                break;
            case CliCommand::Load:
                handled = OutputOption(o, name, value, error);
                break;
            case CliCommand::Play:
                if (o.m_PlayNew)
                    handled = NewOption(o, name, value, error);
                if (handled == Handled::No)
                    handled = OutputOption(o, name, value, error);
                if (handled == Handled::No && name == "--device") {
                    int32_t device = 0;
                    if (!TakeInt(name, value, device, error))
                        return false;
                    if (device < 0) {
                        error = "option '--device' wants a device number of 0 or more";
                        return false;
                    }
                    o.m_Device = device;
                    handled = Handled::Yes;
                }
                break;
            case CliCommand::Batch:
                handled = BatchOption(o, name, value, error);
                break;
            default:
                break;
            }
            if (handled == Handled::Error)
                return false;
            if (handled == Handled::No) {
                error = "unknown option '" + name + "'";
                return false;
            }
        }
        return Finish(o, playModeKnown, error);
    }

    Handled BatchOption(CliOptions& o, const std::string& name, const std::optional<std::string>& value,
                        std::string& error)
    {
        int32_t number = 0;
        if (name == "--count") {
            if (!TakeInt(name, value, number, error))
                return Handled::Error;
            if (number < 1 || number > kMaxBatchCount) {
                error = "option '--count' wants a number of songs from 1 to " + std::to_string(kMaxBatchCount);
                return Handled::Error;
            }
            o.m_Count = number;
        } else if (name == "--first-seed") {
            if (!TakeInt(name, value, number, error))
                return Handled::Error;
            o.m_FirstSeed = number;
        } else if (name == "--structure" || name == "--arrangement") {
            // The scripts as for a new project; every song gets its own seeds.
            return NewOption(o, name, value, error);
        } else if (name == "--out") {
            if (!TakeValue(name, value, o.m_OutDir, error))
                return Handled::Error;
        } else if (name == "--wav") {
            if (value) {
                error = "option '--wav' takes no value in batch (the files are named after the songs)";
                return Handled::Error;
            }
            o.m_BatchWav = true;
        } else if (name == "--jobs" || name == "--batch-worker") {
            // --batch-worker is how the tool starts its own worker processes; not for users.
            if (!TakeInt(name, value, number, error))
                return Handled::Error;
            if (number < 1 || number > kMaxBatchJobs) {
                error = "option '" + name + "' wants a number from 1 to " + std::to_string(kMaxBatchJobs);
                return Handled::Error;
            }
            (name == "--jobs" ? o.m_Jobs : o.m_BatchWorker) = number;
        } else {
            return Handled::No;
        }
        return Handled::Yes;
    }

    bool Positional(CliOptions& o, const std::string& arg, bool& playModeKnown, std::string& error)
    {
        if (m_Command == CliCommand::Load || (m_Command == CliCommand::Play && !playModeKnown)) {
            if (!o.m_ProjectFile.empty()) {
                error = "unexpected argument '" + arg + "'";
                return false;
            }
            if (m_Command == CliCommand::Play && arg == "new" && !m_Cursor.optionsEnded) {
                o.m_PlayNew = true;
            } else {
                o.m_ProjectFile = arg;
            }
            playModeKnown = true;
            return true;
        }
        error = "unexpected argument '" + arg + "'";
        return false;
    }

    bool Finish(CliOptions& o, bool playModeKnown, std::string& error)
    {
        switch (m_Command) {
        case CliCommand::Load:
            if (o.m_ProjectFile.empty()) {
                error = "no project file given";
                return false;
            }
            break;
        case CliCommand::Play:
            if (!playModeKnown) {
                error = "give a project file or 'new'";
                return false;
            }
            break;
        case CliCommand::Batch:
            if (o.m_Count == 0) {
                error = "option '--count' is required";
                return false;
            }
            if (o.m_OutDir.empty()) {
                error = "option '--out' is required";
                return false;
            }
            // The seeds S .. S+N-1 must all be seeds.
            if (o.m_FirstSeed && int64_t(*o.m_FirstSeed) + o.m_Count - 1 > INT32_MAX) {
                error = "option '--first-seed' too large for " + std::to_string(o.m_Count) + " songs";
                return false;
            }
            break;
        default:
            break;
        }
        int toStdout = 0;
        for (const std::string* out : {&o.m_Outputs.m_Midi, &o.m_Outputs.m_Wav, &o.m_Outputs.m_Save,
                                       &o.m_Outputs.m_Json})
            toStdout += *out == "-";
        if (toStdout > 1) {
            error = "only one output can go to standard output ('-')";
            return false;
        }
        return true;
    }

public:
    static constexpr int kMaxBatchCount = 100000;
    static constexpr int kMaxBatchJobs = 1024;

private:
    Cursor m_Cursor;
    CliCommand m_Command = CliCommand::None;
};

}  // namespace

CommandLine::Result CommandLine::Parse(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return Parse(args);
}

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) { return Parser(args).Run(); }

const char* CommandLine::CommandName(CliCommand command)
{
    switch (command) {
    case CliCommand::Help: return "help";
    case CliCommand::Version: return "version";
    case CliCommand::New: return "new";
    case CliCommand::Load: return "load";
    case CliCommand::Play: return "play";
    case CliCommand::Devices: return "devices";
    case CliCommand::Scripts: return "scripts";
    case CliCommand::Batch: return "batch";
    case CliCommand::None: break;
    }
    return "";
}

CliCommand CommandLine::CommandFromName(std::string_view name)
{
    for (CliCommand c : {CliCommand::Help, CliCommand::New, CliCommand::Load, CliCommand::Play,
                         CliCommand::Devices, CliCommand::Scripts, CliCommand::Batch})
        if (name == CommandName(c))
            return c;
    return CliCommand::None;
}

std::optional<int32_t> CommandLine::ParseInt32(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, 10);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

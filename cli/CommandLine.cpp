/*
 * Parses the line in stages: the tool's own options up to the first argument that does not look
 * like one, then the command's options up to "--", and after that plain file arguments. Declare
 * registers callbacks on an OptionReader, and these write straight into the CliOptions of the
 * result while the reader parses, so the options object has to outlive the reader. Finish then
 * checks what can only be judged on the whole line. The arguments after "--" and Finish are passed
 * over once there is a problem, so that the first thing wrong is the one reported through Refuse.
 */
#include "cli/CommandLine.h"

#include "cli/OptionReader.h"
#include "output/SongAudioRender.h"
#include "output/score/ScoreFile.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>

// The options of every command, declared for CLI11 (through OptionReader), and the
// rules of this tool that CLI11 does not know, in the callbacks that run as each
// option is read.

namespace {

constexpr int kMaxBatchCount = 100000;
constexpr int kMaxBatchJobs = 1024;

// An empty command name, as for CliCommand::None, means that the problem lies before or in the
// command itself, so the hint names the general help.
std::string Usage(CliCommand command, const std::string& problem)
{
    const char* name = CommandLine::CommandName(command);
    if (*name == '\0')
        return "kantrix-cli: " + problem + " (try 'kantrix-cli --help')";
    return std::string("kantrix-cli ") + name + ": " + problem + " (try 'kantrix-cli " + name + " --help')";
}

// Takes one argument as the project file of load or play, as `known` says whether
// play has its file (or "new") already; false when the command takes no more. An
// empty name leaves load's place open.
bool TakeFile(CliOptions& o, CliCommand command, const std::string& arg, bool afterMark, bool& known)
{
    if (command == CliCommand::Load) {
        if (!o.m_ProjectFile.empty())
            return false;
        o.m_ProjectFile = arg;
    } else if (command == CliCommand::Play && !known) {
        if (arg == "new" && !afterMark)
            o.m_PlayNew = true;
        else
            o.m_ProjectFile = arg;
    } else {
        return false;
    }
    known = true;
    return true;
}

// --structure, --arrangement and, with seeds, their seeds. In play they belong to
// "new" and are unknown before it.
void NewOptions(OptionReader& c, CliCommand command, bool seeds)
{
    CliOptions& o = c.o;
    // Makes the check for one option. The name is copied into the returned function, which runs
    // later, while the command is parsed; `play --structure X new` is refused here because `new`
    // has not been read at that point.
    const auto allowed = [&c, command](const std::string& name) -> std::function<bool()> {
        return [&c, command, name] {
            if (command == CliCommand::Play && !c.ArgumentsSoFar().m_PlayNew) {
                c.Fail("unknown option '" + name + "'");
                return false;
            }
            return true;
        };
    };
    c.Text(
        "--structure", [&o](const std::string& v) { o.m_New.m_Structure = v; }, allowed("--structure"));
    c.Text(
        "--arrangement", [&o](const std::string& v) { o.m_New.m_Arrangement = v; }, allowed("--arrangement"));
    if (!seeds)
        return;
    c.Int(
        "--structure-seed", [&o](int32_t seed) { o.m_New.m_StructureSeed = seed; }, allowed("--structure-seed"));
    c.Int(
        "--arrangement-seed", [&o](int32_t seed) { o.m_New.m_ArrangementSeed = seed; }, allowed("--arrangement-seed"));
}

void Outputs(OptionReader& c)
{
    CliOptions& o = c.o;
    // The callbacks run after this loop has ended, so they capture their own copies of name and
    // pointer; the pointers lead into the options object, which stays in place.
    for (const auto& [name, slot] : {std::pair{"--midi", &o.m_Outputs.m_Midi},
                                     {"--wav", &o.m_Outputs.m_Wav},
                                     {"--audio", &o.m_Outputs.m_Audio},
                                     {"--save", &o.m_Outputs.m_Save},
                                     {"--json", &o.m_Outputs.m_Json},
                                     {"--musicxml", &o.m_Outputs.m_MusicXml}}) {
        const std::string option = name;
        std::string* target = slot;
        c.Text(
            option, [target](const std::string& value) { *target = value; },
            [&c, option, target] {
                // Has to run before the value is stored: a slot already filled means a second use,
                // so `--midi a.mid --midi b.mid` is refused instead of the last one winning.
                if (target->empty())
                    return true;
                c.Fail("option '" + option + "' given twice");
                return false;
            });
    }
}

// How audio exports are levelled: --loudness LUFS or --no-normalize.
void LoudnessOptions(OptionReader& c)
{
    CliOptions& o = c.o;
    c.Text("--loudness", [&c, &o](const std::string& value) {
        char* end = nullptr;
        const double lufs = std::strtod(value.c_str(), &end);
        // The whole value must be a number: "-14x" leaves `end` on the x, and an empty value is
        // tested apart because `end` then points at the terminator. The range test is negated as a
        // whole so that a NaN, for which both comparisons are false, is refused too.
        if (value.empty() || *end != '\0' || !(lufs >= -70.0 && lufs <= -1.0))
            c.Fail("option '--loudness' wants a loudness in LUFS from -70 to -1");
        else
            o.m_Outputs.m_Loudness = lufs;
    });
    c.Flag(
        "--no-normalize", [&o] { o.m_Outputs.m_NoNormalize = true; }, "option '--no-normalize' takes no value");
}

// The options of each command.
void Declare(OptionReader& c, CliCommand command)
{
    CliOptions& o = c.o;
    c.Flag(
        "--verbose", [&o] { o.m_Verbose = true; }, "option '--verbose' takes no value");
    if (command != CliCommand::Scripts && command != CliCommand::Devices)
        c.Text("--soundfont", [&o](const std::string& file) { o.m_SoundFont = file; });
    if (command == CliCommand::New || command == CliCommand::Load || command == CliCommand::Play ||
        command == CliCommand::Batch)
        LoudnessOptions(c);
    switch (command) {
    case CliCommand::New:
        NewOptions(c, command, true);
        Outputs(c);
        break;
    case CliCommand::Load:
        c.Arguments([command](CliOptions& into, const std::string& arg, bool& known) {
            return TakeFile(into, command, arg, false, known);
        });
        Outputs(c);
        break;
    case CliCommand::Play:
        c.Arguments([command](CliOptions& into, const std::string& arg, bool& known) {
            return TakeFile(into, command, arg, false, known);
        });
        NewOptions(c, command, true);
        Outputs(c);
        c.Int("--device", [&c, &o](int32_t device) {
            if (device < 0)
                c.Fail("option '--device' wants a device number of 0 or more");
            else
                o.m_Device = device;
        });
        break;
    case CliCommand::Batch:
        // 0 is refused here because Finish takes m_Count == 0 as the option not being given.
        c.Int("--count", [&c, &o](int32_t count) {
            if (count < 1 || count > kMaxBatchCount)
                c.Fail("option '--count' wants a number of songs from 1 to " + std::to_string(kMaxBatchCount));
            else
                o.m_Count = count;
        });
        c.Int("--first-seed", [&o](int32_t seed) { o.m_FirstSeed = seed; });
        // The scripts as for a new project; every song gets its own seeds.
        NewOptions(c, command, false);
        c.Text("--out", [&o](const std::string& dir) { o.m_OutDir = dir; });
        c.Flag(
            "--wav", [&o] { o.m_BatchWav = true; },
            "option '--wav' takes no value in batch (the files are named after the songs)");
        c.Flag(
            "--musicxml", [&o] { o.m_BatchMusicXml = true; },
            "option '--musicxml' takes no value in batch (the files are named after the songs)");
        // --batch-worker is how the tool starts its own worker processes; not for users.
        for (const auto& [name, slot] : {std::pair{"--jobs", &o.m_Jobs}, {"--batch-worker", &o.m_BatchWorker}}) {
            const std::string option = name;
            int* target = slot;
            // Zero is refused since it stands for the default: for m_Jobs, one worker per core.
            c.Int(option, [&c, option, target](int32_t number) {
                if (number < 1 || number > kMaxBatchJobs)
                    c.Fail("option '" + option + "' wants a number from 1 to " + std::to_string(kMaxBatchJobs));
                else
                    *target = number;
            });
        }
        break;
    default: break;
    }
}

// What the whole line must hold once every argument is read.
std::string Finish(const CliOptions& o, CliCommand command, bool fileKnown)
{
    switch (command) {
    case CliCommand::Load:
        if (o.m_ProjectFile.empty())
            return "no project file given";
        break;
    // `new` leaves m_ProjectFile empty, so play is judged by whether its place was taken, not by
    // the path.
    case CliCommand::Play:
        if (!fileKnown)
            return "give a project file or 'new'";
        break;
    // The last seed is worked out in 64 bits, so it cannot overflow before the comparison: with
    // --first-seed 2147483647 a count of 1 passes, while a count of 2 gives 2147483648 and is
    // refused.
    case CliCommand::Batch:
        if (o.m_Count == 0)
            return "option '--count' is required";
        if (o.m_OutDir.empty())
            return "option '--out' is required";
        // The seeds S .. S+N-1 must all be seeds.
        if (o.m_FirstSeed && int64_t(*o.m_FirstSeed) + o.m_Count - 1 > INT32_MAX)
            return "option '--first-seed' too large for " + std::to_string(o.m_Count) + " songs";
        break;
    default: break;
    }
    // From here on the checks run whatever the command; one that does not declare an output leaves
    // its name empty and passes.
    if (!o.m_Outputs.m_Audio.empty() && AudioFileType(o.m_Outputs.m_Audio).empty())
        return "option '--audio' wants a file ending in .wav, .flac or .ogg";
    const std::string& score = o.m_Outputs.m_MusicXml;
    if (!score.empty() && score != "-" && !ScoreFormatOf(score))
        return "option '--musicxml' wants a file ending in .musicxml, .xml or .mxl";
    // Two outputs on one stream would run into each other. Each comparison adds 0 or 1, so `--midi
    // - --json -` counts 2 and is refused.
    int toStdout = 0;
    for (const std::string* out : {&o.m_Outputs.m_Midi, &o.m_Outputs.m_Wav, &o.m_Outputs.m_Audio, &o.m_Outputs.m_Save,
                                   &o.m_Outputs.m_Json, &o.m_Outputs.m_MusicXml})
        toStdout += *out == "-";
    if (toStdout > 1)
        return "only one output can go to standard output ('-')";
    return "";
}

// Returns a copy that still holds the options read so far, so callers must look at m_Ok before
// using them.
CommandLine::Result Refuse(CommandLine::Result& result, CliCommand command, const std::string& problem)
{
    result.m_Ok = false;
    result.m_Error = Usage(command, problem);
    return result;
}

}  // namespace

CommandLine::Result CommandLine::Parse(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return Parse(args);
}

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args)
{
    Result result;
    CliOptions& o = result.m_Options;

    // The tool's own options come before the command, which is the first argument
    // that is not an option.
    size_t at = 0;
    // For `--verbose new --midi a.mid` this stops at 1: the tool's reader gets `--verbose`, and
    // `new` is the command.
    while (at < args.size() && OptionReader::IsOptionLike(args[at]))
        ++at;
    bool help = false;
    bool version = false;
    {
        OptionReader tool(o, CliCommand::None);
        // --help and --version end the line where they stand, unless something was wrong before.
        tool.Flag("--help", [&] { help = help || (!version && tool.Clean()); });
        tool.Flag("--version", [&] { version = version || (!help && tool.Clean()); });
        tool.Flag("--verbose", [&] { o.m_Verbose = o.m_Verbose || (!help && !version); });
        const std::string problem = tool.Parse({args.begin(), args.begin() + at});
        // Help or version counted only if nothing was wrong before it, so a problem found later
        // among these options is dropped.
        if (!problem.empty() && !help && !version)
            return Refuse(result, CliCommand::None, problem);
    }
    if (help || version) {
        o.m_Command = help ? CliCommand::Help : CliCommand::Version;
        result.m_Ok = true;
        return result;
    }
    if (at == args.size())
        return Refuse(result, CliCommand::None, "no command given");

    const std::string& name = args[at++];
    const CliCommand command = CommandFromName(name);
    if (command == CliCommand::None || command == CliCommand::Version)
        return Refuse(result, CliCommand::None, "unknown command '" + name + "'");

    // No option reader is involved here, so `help --verbose` is taken as a topic and refused, as
    // is anything after the topic.
    if (command == CliCommand::Help) {
        o.m_Command = CliCommand::Help;
        if (at < args.size()) {
            const CliCommand topic = CommandFromName(args[at]);
            if (topic == CliCommand::None || topic == CliCommand::Version || topic == CliCommand::Help)
                return Refuse(result, CliCommand::None, "no help on '" + args[at] + "'");
            o.m_HelpTopic = topic;
            ++at;
        }
        if (at < args.size())
            return Refuse(result, CliCommand::None, "unexpected argument '" + args[at] + "'");
        result.m_Ok = true;
        return result;
    }

    // "--" ends the options: what follows are arguments, whatever they look like.
    size_t mark = at;
    // Without a "--" mark ends at args.size(), and the loop over what follows it does not run. For
    // `load --midi a.mid -- -x.ktr` at is 1 and mark is 3: the reader gets the two arguments
    // between, and -x.ktr is taken as the file.
    while (mark < args.size() && args[mark] != "--")
        ++mark;
    // Kept because the help branch below resets the options, and a --verbose given before the
    // command is to survive that.
    const bool toolVerbose = o.m_Verbose;
    OptionReader c(o, command);
    Declare(c, command);
    std::string problem = c.Parse({args.begin() + at, args.begin() + mark});
    // "COMMAND --help" wins over everything else on the line.
    if (c.HelpAsked()) {
        o = CliOptions();
        o.m_Verbose = toolVerbose;
        o.m_Command = CliCommand::Help;
        o.m_HelpTopic = command;
        result.m_Ok = true;
        return result;
    }
    bool fileKnown = false;
    // Brings the arguments the reader met into the options and sets fileKnown, which the loop
    // below needs to tell whether play's place is taken.
    c.TakeArguments(o, fileKnown);
    // After "--" even "new" is a file name.
    for (size_t i = mark + 1; i < args.size() && problem.empty(); ++i)
        if (!TakeFile(o, command, args[i], true, fileKnown))
            problem = "unexpected argument '" + args[i] + "'";
    if (problem.empty())
        problem = Finish(o, command, fileKnown);
    if (!problem.empty())
        return Refuse(result, command, problem);
    o.m_Command = command;
    result.m_Ok = true;
    return result;
}

// CommandFromName compares against these names, so parsing follows a change here; the help texts
// spell the names out themselves. The results are literals and stay valid for the whole run.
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
    // Version is not in the list, so `version` typed as a command gives None; it is reached
    // through --version. A new command has to be added here as well as in CommandName.
    for (CliCommand c : {CliCommand::Help, CliCommand::New, CliCommand::Load, CliCommand::Play, CliCommand::Devices,
                         CliCommand::Scripts, CliCommand::Batch})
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
    // from_chars takes no leading blank or '+', stops at the first character that is no digit and
    // reports a value out of range. "12x" leaves ptr on the x and "2147483648" sets ec, so both
    // give nothing.
    const auto [ptr, ec] = std::from_chars(first, last, value, 10);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

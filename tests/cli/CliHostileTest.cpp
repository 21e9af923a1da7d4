// Hostile stage scripts through the real tool in a copied program folder: each
// ends its own run with a warning naming it, the song completes with what the
// other scripts wrote, and the tool exits normally within a bounded time and
// memory. Also the inputs that used to block or kill the tool.
#include "cli/CliProgramFolder.h"
#include "support/MidiFileCheck.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <regex>

using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kNew{"new", "--structure",   "Rondo",  "--structure-seed",
                                    "1",   "--arrangement", "Band",   "--arrangement-seed",
                                    "1",   "--midi",        "out.mid"};

// The notes of a track as the summary line tells them ("Piano (10 notes)"), -1 when absent.
int TrackNotes(const std::string& out, const std::string& track)
{
    std::smatch match;
    if (std::regex_search(out, match, std::regex(track + " \\(([0-9]+) notes\\)")))
        return std::stoi(match[1]);
    return -1;
}

// The largest resident size of the children waited for so far, in bytes.
long long ChildrenPeakBytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

struct HostileCase {
    const char* m_Name;
    const char* m_Category;              // folder of the hostile script
    const char* m_Replaces;              // the fixture script it replaces ("" to add it); all, for "*"
    const char* m_Script;                // the file name, which names the script
    std::string m_Source;                // "" for the repro file of that name
    std::string m_Warning;               // part of a warning line on stderr
    std::vector<std::string> m_Playing;  // tracks that still have notes
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.m_Name; }

const HostileCase kCases[] = {
    {"EventFlood", "rhythm", "*", "Event Flood.as", "", "Script <Event Flood> used more than ", {"Bass", "Drums"}},
    {"EndlessRender",
     "render",
     "Bass.as",
     "Bass.as",
     "void Render(RenderPart@ r) { while (true) {} }",
     "Script <Bass> ran more than 100000000 steps and was stopped",
     {"Piano", "Drums"}},
    {"RenderFloodsNotes",
     "render",
     "Bass.as",
     "Bass.as",
     "void Render(RenderPart@ r) { while (true) r.AddNote(CreateTime(0, 0), CreateTime(0, 1), 0, 90); }",
     "Script <Bass> used more than ",
     {"Piano", "Drums"}},
    {"LogFlood",
     "render",
     "Beat.as",
     "Beat.as",
     "void Render(RenderPart@ r) { string s = \"flood\"; while (true) Log(s); }",
     "Script <Beat> wrote more than 4 MB in one run",
     {"Piano", "Bass"}},
    {"MemoryHog",
     "ornamentation",
     "*",
     "Hog.as",
     "void Ornament(UniquePart@ u, Part@ p) { string s = \"ab\"; while (true) s += s; }",
     "Script <Hog> used more than ",
     {}},
    {"BadIndex",
     "render",
     "Beat.as",
     "Beat.as",
     "void Render(RenderPart@ r) { r.GetEventPitch(-2147483647 - 1); }",
     "Script <Beat> stopped by an exception",
     {"Piano", "Bass"}},
    {"LoopingInitialiser",
     "melody",
     "",
     "Stuck.as",
     "int Forever() { while (true) {} return 0; }\nint g = Forever();\nvoid CreateMelody(UniquePart@ u) {}\n",
     "Failed to compile Melody script <Stuck>",
     {"Piano", "Bass", "Drums"}},
    {"NestedParentheses",
     "harmony",
     "",
     "Nested Parentheses.as",
     "",
     "Failed to compile Harmony script <Nested Parentheses>",
     {"Piano", "Bass", "Drums"}},
    // Names the engine crashed on while it formatted a message (every command, the window).
    {"LongIdentifier",
     "structure",
     "",
     "Long Identifier.as",
     "",
     "Failed to compile Structure script <Long Identifier>",
     {"Piano", "Bass", "Drums"}},
    {"LongFunctionName",
     "structure",
     "",
     "Long Function Name.as",
     "",
     "Failed to compile Structure script <Long Function Name>",
     {"Piano", "Bass", "Drums"}},
    // The structure stage owns the parts: an arrangement that sets them anew is refused.
    {"ArrangementSetsParts",
     "arrangement",
     "*",
     "Breaks.as",
     "void Arrange(Song@ s) { s.AddTrack(\"Piano\", 1, 100, 64); s.AddRenderEvent(\"Melody\", 1, 0, 0, "
     "s.GetBars(), 0, CreateTime(0, 0), 1.0); s.SetParts(1); s.SetUniqueParts(1); }",
     "Script <Breaks> stopped by an exception in void Arrange(Song@), line 1: SetParts: the arrangement stage may "
     "not change the song's parts (the structure stage owns them)",
     {"Piano"}},
    // Faults the engine swallows in destructors.
    {"DestructorThrows",
     "structure",
     "*",
     "Destructor Throws.as",
     "",
     "Script <Destructor Throws> stopped by an exception in B::~B(), line 9: Divide by zero (repeated 999 times)",
     {"Piano", "Bass", "Drums"}},
    {"DestructorLoops",
     "structure",
     "*",
     "Destructor Loops.as",
     "",
     "Script <Destructor Loops> ran more than 100000000 steps and was stopped",
     {"Piano", "Bass", "Drums"}},
};

class CliHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(CliHostileTest, EndsItsOwnRunWithAWarningAndTheSongCompletes)
{
    const HostileCase& c = GetParam();
    CliProgramFolder folder;
    const fs::path category = folder.Scripts() / c.m_Category;
    if (std::string(c.m_Replaces) == "*")
        for (const auto& item : fs::directory_iterator(category))
            fs::remove(item.path());
    else if (*c.m_Replaces)
        fs::remove(category / c.m_Replaces);
    if (c.m_Source.empty())
        fs::copy_file(fs::path(KANTRIX_FIXTURES) / "repro" / c.m_Script, category / c.m_Script);
    else
        WriteFile(category / c.m_Script, c.m_Source);

    const auto start = std::chrono::steady_clock::now();
    const CliRun run = folder.Run(kNew);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    bool warned = false;
    for (const std::string& line : run.ErrLines())
        // A run that stops is a warning; a script that does not build shows the compile box.
        warned |= (line.rfind("Warning: ", 0) == 0 || line.rfind("Error: Failed to compile ", 0) == 0) &&
                  line.find(c.m_Warning) != std::string::npos;
    EXPECT_TRUE(warned) << "no warning with \"" << c.m_Warning << "\" in:\n" << run.m_Err;
    EXPECT_TRUE(fs::exists(folder / "out.mid"));
    for (const std::string& track : c.m_Playing)
        EXPECT_GT(TrackNotes(run.m_Out, track), 0) << track << " in " << run.m_Out;
    // Bounds with a wide margin for slow machines: a budget that is spent once, not per part.
    EXPECT_LT(seconds, 120.0);
    EXPECT_LT(ChildrenPeakBytes(), 1LL << 30);
    // The log stays small whatever the script writes.
    EXPECT_LT(fs::file_size(folder / "log.txt"), uintmax_t{8} << 20);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CliHostileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.m_Name; });

// Ten thousand scale names that do not exist: each asks for two message boxes. The
// terminal shows each kind once and then one line naming the script with the count.
TEST(CliHostileInputs, AFloodOfEngineMessagesIsShownOnceWithHowOftenItRepeated)
{
    CliProgramFolder folder;
    for (const auto& item : fs::directory_iterator(folder.Scripts() / "structure"))
        fs::remove(item.path());
    fs::copy_file(fs::path(KANTRIX_FIXTURES) / "repro" / "Unknown Scales.as",
                  folder.Scripts() / "structure" / "Unknown Scales.as");
    const CliRun run = folder.Run(kNew);
    EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    EXPECT_LT(run.ErrLines().size(), 10u) << run.m_Err;
    for (const char* line :
         {"fdgfdgfdG: Failed to load scale", "Warning: requested scale <no such scale 0> not found...",
          "Warning: Script <Unknown Scales>: fdgfdgfdG: Failed to load scale (repeated 10000 times)",
          "Warning: Script <Unknown Scales>: Warning: requested scale <...> not found... (repeated "
          "10000 times)"}) {
        const auto lines = run.ErrLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line << " in\n" << run.m_Err;
    }
    EXPECT_LT(fs::file_size(folder / "log.txt"), uintmax_t{8} << 20);
}

// Notes at times that are not numbers or lie far beyond the song, from a render
// script and from the render events' own arguments: refused where they are added,
// naming the script; the file is one a player reads, and the summary's lengths are real.
TEST(CliHostileInputs, NotesAtTimesAFileCannotHoldAreRefusedNamingTheScript)
{
    CliProgramFolder folder;
    fs::copy_file(fs::path(KANTRIX_FIXTURES) / "repro" / "Bad Note Times.as",
                  folder.Scripts() / "render" / "Bad Note Times.as");
    fs::copy_file(fs::path(KANTRIX_FIXTURES) / "repro" / "Bad Note Times Only.as",
                  folder.Scripts() / "arrangement" / "Bad Note Times Only.as");
    const CliRun run = folder.Run({"new", "--structure-seed", "1", "--arrangement", "Bad Note Times Only",
                                   "--arrangement-seed", "1", "--midi", "a.mid", "--json", "a.json"});
    EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    EXPECT_NE(run.m_Err.find("Warning: Script <Bad Note Times> stopped by an exception in void Render(RenderPart@), "
                             "line 4: AddNote: start (0, nan) is not a finite time"),
              std::string::npos)
        << run.m_Err;
    const midi_check::File file = midi_check::Read(testing_support::ReadFile(folder / "a.mid"));
    EXPECT_EQ(file.m_Problem, "");
    ASSERT_FALSE(MidoPython().empty()) << "python3 with mido (python3-mido) is needed";
    // A parser written elsewhere reads it too (it refused the five-byte delta times).
    const CliRun check =
        RunProgram({MidoPython(), "-c", "import mido, sys; mido.MidiFile(sys.argv[1])", (folder / "a.mid").string()});
    EXPECT_EQ(check.m_Status, 0) << check.m_Out << check.m_Err;
    const std::string json = testing_support::ReadFile(folder / "a.json");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(json, match, std::regex("\"playing_seconds\": ([0-9.e+-]+)"))) << json;
    EXPECT_LT(std::stod(match[1]), 3600.0);
}

// A million tracks: the song keeps 256, the script is named once with the count of
// the rest, and the log, the summary and the "Tracks:" line stay small.
TEST(CliHostileInputs, AMillionTracksAreCutTo256WithOneWarning)
{
    CliProgramFolder folder;
    fs::copy_file(fs::path(KANTRIX_FIXTURES) / "repro" / "Million Tracks.as",
                  folder.Scripts() / "arrangement" / "Million Tracks.as");
    const CliRun run = folder.Run({"new", "--structure-seed", "1", "--arrangement", "Million Tracks",
                                   "--arrangement-seed", "1", "--midi", "m.mid", "--json", "m.json"});
    EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    EXPECT_EQ(run.ErrLines(),
              (std::vector<std::string>{"Warning: Script <Million Tracks>: AddTrack: a song has at most 256 tracks; "
                                        "track <T256> is left out",
                                        "Warning: Script <Million Tracks>: AddTrack: a song has at most 256 tracks; "
                                        "track <...> is left out (repeated 999743 times)"}));
    std::string tracksLine;
    for (const std::string& line : run.OutLines())
        if (line.rfind("Tracks:", 0) == 0)
            tracksLine = line;
    EXPECT_NE(tracksLine.find("T255 (0 notes)"), std::string::npos);
    EXPECT_EQ(tracksLine.find("T256"), std::string::npos);
    EXPECT_LT(tracksLine.size(), 8192u);
    EXPECT_LT(fs::file_size(folder / "m.json"), uintmax_t{1} << 20);
    EXPECT_LT(fs::file_size(folder / "log.txt"), uintmax_t{1} << 20);
}

TEST(CliHostileInputs, ANamedScriptThatDidNotBuildFailsTheCommandWithItsFirstError)
{
    CliProgramFolder folder;
    WriteFile(folder.Scripts() / "structure" / "Broken.as",
              "void GenerateStructure(Song@ s)\n{\n    s.SetParts(1)\n    undefined();\n}\n");
    std::vector<std::string> args = kNew;
    args[2] = "Broken";
    const CliRun run = folder.Run(args);
    EXPECT_EQ(run.m_Status, 1) << run.m_Out << run.m_Err;
    EXPECT_NE(
        run.m_Err.find("Error: the structure script \"Broken\" did not build: script (4, 5) : Error : Expected ';'"),
        std::string::npos)
        << run.m_Err;
    EXPECT_FALSE(fs::exists(folder / "out.mid"));
}

TEST(CliHostileInputs, AProjectThatIsAFifoIsRefusedAtOnce)
{
    CliProgramFolder folder;
    ASSERT_EQ(::mkfifo((folder / "f.ktr").c_str(), 0600), 0);
    auto process = folder.Start({"load", "f.ktr", "--midi", "out.mid"});
    const CliRun run = process->Wait(30);
    EXPECT_EQ(run.m_Status, 1) << run.m_Err;
    EXPECT_NE(run.m_Err.find("it is not a plain file"), std::string::npos) << run.m_Err;
}

TEST(CliHostileInputs, OneSignalEndsACommandBlockedOutsideTheScripts)
{
    for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        CliProgramFolder folder;
        // Writing to a FIFO nobody reads blocks in the system call, where no flag is polled.
        ASSERT_EQ(::mkfifo((folder / "pipe.mid").c_str(), 0600), 0);
        std::vector<std::string> args = kNew;
        args.back() = "pipe.mid";
        auto process = folder.Start(args);
        process->WaitForErr("no such text", 1.5);
        process->Signal(signal);
        const auto start = std::chrono::steady_clock::now();
        const CliRun run = process->Wait(60);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(run.m_Status == status || run.m_Signal == signal) << run.m_Status << " " << run.m_Err;
        EXPECT_LT(seconds, 30.0);
    }
}

TEST(CliHostileInputs, OneSignalEndsAScriptInAnEndlessLoop)
{
    CliProgramFolder folder;
    fs::remove(folder.Scripts() / "render" / "Bass.as");
    WriteFile(folder.Scripts() / "render" / "Bass.as",
              "void Render(RenderPart@ r) { int x = 0; while (true) { x = x * 3 + 1; } }");
    auto process = folder.Start(kNew);
    process->WaitForErr("no such text", 0.5);
    process->Signal(SIGINT);
    const CliRun run = process->Wait(60);
    EXPECT_EQ(run.m_Status, 130) << run.m_Err;
    EXPECT_FALSE(fs::exists(folder / "out.mid"));
}

}  // namespace

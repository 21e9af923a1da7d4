// What goes wrong is said in one line with exit status 1, and no output
// file, partial or temporary, is left behind; an existing file stays as it was.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

const std::vector<std::string> kSeeds{"--structure", "Simple", "--structure-seed", "3", "--arrangement-seed", "4"};

std::vector<std::string> New(std::vector<std::string> outputs)
{
    std::vector<std::string> args{"new"};
    args.insert(args.end(), kSeeds.begin(), kSeeds.end());
    args.insert(args.end(), outputs.begin(), outputs.end());
    return args;
}

struct FailureCase {
    const char* m_Name;
    std::vector<std::string> m_Args;
    std::string m_Expected;  // part of the one stderr line
};

// What ctest and gtest show of a case: its arguments, the shared seeds of New() shortened.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    const std::vector<std::string> shared = New({});
    const bool isNew = c.m_Args.size() >= shared.size() && std::equal(shared.begin(), shared.end(), c.m_Args.begin());
    *os << (isNew ? "new [seeds]" : c.m_Args.front());
    for (size_t i = isNew ? shared.size() : 1; i < c.m_Args.size(); ++i)
        *os << ' ' << c.m_Args[i];
}

class CliFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CliFailureTest, SaysWhatInOneLineAndLeavesNoFile)
{
    CliProgramFolder folder;
    // A valid project, a corrupt one (cut inside its unique part records), an old MIDI file.
    ASSERT_EQ(folder.Run(New({"--save", "good.ktr"})).m_Status, 0);
    const std::string good = ReadFile(folder / "good.ktr");
    WriteFile(folder / "cut.ktr", good.substr(0, good.size() - 20));
    WriteFile(folder / "noise.ktr", std::string("\xff\xff\xff\x7fgarbage", 11));
    WriteFile(folder / "old.mid", "an older file");
    std::filesystem::create_directories(folder / "songs");
    const auto before = folder.Files();

    const CliRun run = folder.Run(GetParam().m_Args);
    EXPECT_EQ(run.m_Status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.m_Err;
    EXPECT_NE(run.m_Err.find(GetParam().m_Expected), std::string::npos) << run.m_Err;
    EXPECT_EQ(folder.Files(), before);
    EXPECT_EQ(ReadFile(folder / "old.mid"), "an older file");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailureTest,
    ::testing::Values(
        FailureCase{"MissingProject", {"load", "missing.ktr", "--midi", "out.mid"}, "missing.ktr"},
        FailureCase{"CutProject", {"load", "cut.ktr", "--midi", "out.mid", "--json", "out.json"}, "cut.ktr"},
        FailureCase{"NoiseProject", {"load", "noise.ktr", "--save", "out.ktr"}, "noise.ktr"},
        FailureCase{"ProjectIsAFolder", {"load", "songs", "--midi", "out.mid"}, "songs"},
        FailureCase{"MissingOutputFolder", New({"--midi", "nowhere/out.mid"}), "Can not write nowhere/out.mid"},
        FailureCase{"OutputIsAFolder", New({"--json", "songs"}), "Can not write songs: it is a folder"},
        // One output that can not be written stops all of them, the old file included.
        FailureCase{"OneBadOutputOfMany", New({"--midi", "old.mid", "--save", "new.ktr", "--json", "nowhere/x.json"}),
                    "Can not write nowhere/x.json"},
        FailureCase{"MissingSoundFont", New({"--midi", "old.mid", "--wav", "song.wav", "--soundfont", "none.sf2"}),
                    "no General MIDI soundfont found (looked for none.sf2)"},
        // Not a soundfont: the synthesizer's own complaints stay in the log.
        FailureCase{"NotASoundFont", New({"--wav", "song.wav", "--soundfont", "old.mid"}),
                    "the soundfont old.mid could not be loaded"},
        // The device is checked before anything is written.
        FailureCase{
            "BadDevice", {"play", "good.ktr", "--device", "99", "--midi", "out.mid"}, "no MIDI output device 99"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.m_Name; });

TEST(CliOutputTest, AnExistingOutputIsReplacedWhole)
{
    CliProgramFolder folder;
    WriteFile(folder / "song.mid", std::string(100000, 'x'));
    const CliRun run = folder.Run(New({"--midi", "song.mid"}));
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    const std::string midi = ReadFile(folder / "song.mid");
    EXPECT_EQ(midi.substr(0, 4), "MThd");
    EXPECT_LT(midi.size(), 100000u);
    EXPECT_EQ(midi.find('x' + std::string(20, 'x')), std::string::npos);
}

// A save over a private file used to make it readable by everyone (0644), and a
// file nobody may write was replaced without a word.
TEST(CliOutputTest, AReplacedFileKeepsItsModeAndAReadOnlyOneIsRefused)
{
    CliProgramFolder folder;
    WriteFile(folder / "priv.ktr", "secret\n");
    std::filesystem::permissions(folder / "priv.ktr", std::filesystem::perms(0600));
    std::filesystem::create_hard_link(folder / "priv.ktr", folder / "hard.ktr");
    const CliRun save = folder.Run(New({"--save", "priv.ktr"}));
    ASSERT_EQ(save.m_Status, 0) << save.m_Err;
    EXPECT_EQ(std::filesystem::status(folder / "priv.ktr").permissions(), std::filesystem::perms(0600));
    EXPECT_NE(ReadFile(folder / "priv.ktr"), "secret\n");
    // The file is replaced, not written in place: its other name keeps the old content.
    EXPECT_EQ(ReadFile(folder / "hard.ktr"), "secret\n");
    EXPECT_EQ(std::filesystem::hard_link_count(folder / "priv.ktr"), 1u);

    WriteFile(folder / "ro.mid", "old");
    std::filesystem::permissions(folder / "ro.mid", std::filesystem::perms(0444));
    const CliRun midi = folder.Run(New({"--midi", "ro.mid", "--save", "new.ktr"}));
    EXPECT_EQ(midi.m_Status, 1);
    ASSERT_EQ(midi.ErrLines().size(), 1u) << midi.m_Err;
    EXPECT_NE(midi.m_Err.find("Can not write ro.mid: the file is read-only"), std::string::npos) << midi.m_Err;
    EXPECT_EQ(ReadFile(folder / "ro.mid"), "old");
    EXPECT_EQ(std::filesystem::status(folder / "ro.mid").permissions(), std::filesystem::perms(0444));
    EXPECT_FALSE(std::filesystem::exists(folder / "new.ktr"));
    for (const std::string& file : folder.Files())
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}

TEST(CliOutputTest, ALinkIsFollowedAndAPipeIsWrittenIntoNotReplaced)
{
    CliProgramFolder folder;
    // A link to a file that is not there yet, and a link to an old file.
    std::filesystem::create_directories(folder / "real");
    std::filesystem::create_symlink("real/new.mid", folder / "new-link.mid");
    WriteFile(folder / "real" / "old.ktr", "an older file");
    std::filesystem::create_symlink(folder / "real" / "old.ktr", folder / "old-link.ktr");
    // A named pipe with its reader already there (non-blocking, so a broken tool
    // that renamed a plain file over the pipe can not hang the test).
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
    const int reader = ::open((folder / "pipe.json").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const CliRun run = folder.Run(New({"--midi", "new-link.mid", "--save", "old-link.ktr", "--json", "pipe.json"}));
    EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    std::string piped;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        piped.append(buffer, size_t(n));
    ::close(reader);

    EXPECT_TRUE(std::filesystem::is_symlink(folder / "new-link.mid"));
    EXPECT_EQ(ReadFile(folder / "real" / "new.mid").substr(0, 4), "MThd");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "old-link.ktr"));
    EXPECT_NE(ReadFile(folder / "real" / "old.ktr"), "an older file");
    EXPECT_EQ(std::filesystem::status(folder / "pipe.json").type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(piped.substr(0, 1), "{") << piped;
    EXPECT_NE(piped.find("\"tracks\""), std::string::npos);
    // The pipe's temporary file lived elsewhere and is gone; none stayed here either.
    for (const std::string& file : folder.Files())
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}

}  // namespace

// A writer killed outright (SIGKILL: no handler runs) while it makes its outputs may
// leave temporary files; the next run that writes the same targets removes them, and
// the old files were never touched.
TEST(CliOutputTest, TemporaryFilesOfAKilledWriterAreRemovedByTheNextRun)
{
    CliProgramFolder folder;
    // Forty parts: a song of minutes, whose audio takes a second or more to render.
    testing_support::WriteFile(folder.Scripts() / "structure" / "Long.as",
                               "void GenerateStructure(Song@ song) { song.SetUniqueParts(1); song.SetParts(40); }\n");
    const std::vector<std::string> args{
        "new",   "--structure", "Long",  "--structure-seed", "5",    "--arrangement-seed", "5", "--midi",
        "s.mid", "--wav",       "s.wav", "--save",           "s.ktr"};
    std::vector<std::string> old = args;
    old[4] = "99";
    ASSERT_EQ(folder.Run(old).m_Status, 0);
    const std::string oldMidi = testing_support::ReadFile(folder / "s.mid");

    auto process = folder.Start(args);
    ASSERT_TRUE(process);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool caught = false;
    while (!(caught = folder.RenderingAudio()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(caught);
    process->Signal(SIGKILL);
    EXPECT_EQ(process->Wait(60).m_Signal, SIGKILL);
    EXPECT_EQ(testing_support::ReadFile(folder / "s.mid"), oldMidi);
    // The audio's file is made only once its samples are there: killed while it
    // rendered, the tool left nothing of it (the outputs made before it wait whole).
    for (const std::string& file : folder.Files())
        EXPECT_FALSE(file.find(".tmp") != std::string::npos && file.ends_with(".wav")) << file;

    const CliRun again = folder.Run(args);
    EXPECT_EQ(again.m_Status, 0) << again.m_Err;
    for (const std::string& file : folder.Files())
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    EXPECT_NE(testing_support::ReadFile(folder / "s.mid"), oldMidi);
}

// A file-size limit (ulimit -f) used to kill the tool with SIGXFSZ (exit 153), leaving
// three temporary files: the write now fails with its reason, the tool exits 1, and the
// files that were there stay as they were.
TEST(CliOutputTest, AFileSizeLimitIsAWriteErrorWithItsReason)
{
    CliProgramFolder folder;
    const std::vector<std::string> old{"new",   "--structure-seed", "99",   "--arrangement-seed", "99", "--wav",
                                       "f.wav", "--midi",           "f.mid"};
    ASSERT_EQ(folder.Run(old).m_Status, 0);
    const std::string oldWav = testing_support::ReadFile(folder / "f.wav");
    const std::string oldMidi = testing_support::ReadFile(folder / "f.mid");
    ASSERT_GT(oldWav.size(), 100000u);

    // Room for the MIDI file, not for the audio.
    const CliRun run =
        RunProgram({"prlimit", "--fsize=100000", (folder / "kantrix-cli").string(), "new", "--structure-seed", "5",
                    "--arrangement-seed", "5", "--wav", "f.wav", "--midi", "f.mid"},
                   folder.Dir());
    EXPECT_EQ(run.m_Signal, 0);
    EXPECT_EQ(run.m_Status, 1) << run.m_Err;
    EXPECT_NE(run.m_Err.find("f.wav"), std::string::npos) << run.m_Err;
    EXPECT_NE(run.m_Err.find("File too large"), std::string::npos) << run.m_Err;
    EXPECT_EQ(testing_support::ReadFile(folder / "f.wav"), oldWav);
    EXPECT_EQ(testing_support::ReadFile(folder / "f.mid"), oldMidi);
    for (const std::string& file : folder.Files())
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}

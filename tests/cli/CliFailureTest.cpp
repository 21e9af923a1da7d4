// What goes wrong is said in one line with exit status 1, and no output
// file, partial or temporary, is left behind; an existing file stays as it was.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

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

// What ctest and gtest show of a case: the command line it runs.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << "kantrix-cli";
    for (const std::string& arg : c.m_Args)
        *os << ' ' << arg;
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
        FailureCase{"BadDevice", {"play", "good.ktr", "--device", "99"}, "no MIDI output device 99"}),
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

}  // namespace

// The command line: usage errors (exit 2, one line, nothing touched) and help.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Runs the tool with wrong command lines and with requests for help. A UsageCase names one bad
// line and a part of the message it must cause; CliUsageTest takes them one at a time, checks for
// status 2, a single line on stderr and an empty stdout, and compares the folder's file list
// before and after. CliHelpTest expects the opposite: status 0, the usage text on stdout and
// nothing on stderr. A new refusal needs only another entry in the list of cases.
struct UsageCase {
    const char* m_Name;
    std::vector<std::string> m_Args;
    std::string m_Expected;  // part of the one stderr line
};

// What ctest and gtest show of a case: its arguments.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    // Without this the NoCommand case would be shown as empty text.
    if (c.m_Args.empty())
        *os << "(none)";
    for (size_t i = 0; i < c.m_Args.size(); ++i)
        *os << (i ? " " : "") << c.m_Args[i];
}

// The fixture adds nothing of its own; it ties the test below to UsageCase as the parameter that
// GetParam returns.
class CliUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageTest, IsRefusedWithOneLineAndTouchesNothing)
{
    CliProgramFolder folder;
    const auto before = folder.Files();
    const CliRun run = folder.Run(GetParam().m_Args);
    EXPECT_EQ(run.m_Status, 2);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.m_Err;
    // The match is on a part of the line, so a case need not repeat the command name or the text
    // around it.
    EXPECT_NE(run.m_Err.find(GetParam().m_Expected), std::string::npos) << run.m_Err;
    EXPECT_EQ(run.m_Out, "");
    // Not even the log: the command line is checked before anything starts.
    EXPECT_EQ(folder.Files(), before);
}

// gtest builds each test name from the function at the end, which returns m_Name, so the names
// must be unique and hold only letters, digits and underscores. In BatchSeedsOverflow three songs
// from 2147483646 on need that seed, 2147483647 and 2147483648, and the last is above the largest
// 32-bit int. BatchCountZero lies just below the accepted range of 1 to 100000.
INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "no command given"},
        UsageCase{"UnknownCommand", {"compose"}, "unknown command 'compose'"},
        UsageCase{"UnknownToolOption", {"--loud", "new"}, "unknown option '--loud'"},
        UsageCase{"UnknownCommandOption", {"new", "--tempo", "120"}, "kantrix-cli new: unknown option '--tempo'"},
        UsageCase{
            "SeedNotANumber", {"new", "--structure-seed", "abc"}, "option '--structure-seed' wants a whole number"},
        UsageCase{"SeedOutOfRange", {"new", "--structure-seed", "99999999999"}, "wants a whole number"},
        UsageCase{"SeedWithTrailingText", {"new", "--structure-seed=12x"}, "wants a whole number"},
        UsageCase{"OutputWithoutValue", {"new", "--midi"}, "option '--midi' needs a value"},
        UsageCase{"OutputFollowedByOption", {"new", "--midi", "--save", "a.ktr"}, "option '--midi' needs a value"},
        UsageCase{"OutputTwice", {"new", "--midi", "a.mid", "--midi", "b.mid"}, "option '--midi' given twice"},
        UsageCase{
            "TwoOutputsToStdout", {"new", "--midi", "-", "--json", "-"}, "only one output can go to standard output"},
        UsageCase{"TwoOutputsOneFile", {"new", "--midi", "x.out", "--save", "x.out"}, "name the same file"},
        UsageCase{"ExtraArgument", {"new", "extra"}, "unexpected argument 'extra'"},
        UsageCase{"LoadWithoutFile", {"load"}, "no project file given"},
        UsageCase{"LoadTwoFiles", {"load", "a.ktr", "b.ktr"}, "unexpected argument 'b.ktr'"},
        UsageCase{"LoadWithNewOption", {"load", "a.ktr", "--structure", "Simple"}, "unknown option '--structure'"},
        UsageCase{"PlayWithoutSource", {"play"}, "give a project file or 'new'"},
        UsageCase{
            "PlayFileWithNewOption", {"play", "a.ktr", "--structure-seed", "1"}, "unknown option '--structure-seed'"},
        UsageCase{"NegativeDevice", {"play", "new", "--device", "-1"}, "device number of 0 or more"},
        UsageCase{"BatchWithoutCount", {"batch", "--out", "songs"}, "option '--count' is required"},
        UsageCase{"BatchWithoutOut", {"batch", "--count", "2"}, "option '--out' is required"},
        UsageCase{"BatchCountZero", {"batch", "--count", "0", "--out", "songs"}, "from 1 to 100000"},
        UsageCase{"BatchSeedsOverflow",
                  {"batch", "--count", "3", "--first-seed", "2147483646", "--out", "s"},
                  "too large for 3 songs"},
        UsageCase{
            "BatchWavWithValue", {"batch", "--count", "1", "--out", "s", "--wav=x.wav"}, "takes no value in batch"},
        UsageCase{"AudioOfUnknownType", {"new", "--audio", "song.mp3"}, "wants a file ending in .wav, .flac or .ogg"},
        UsageCase{"AudioToStdout", {"new", "--audio", "-"}, "wants a file ending in .wav, .flac or .ogg"},
        UsageCase{"LoudnessNotANumber", {"new", "--loudness", "loud"}, "wants a loudness in LUFS from -70 to -1"},
        UsageCase{"LoudnessAboveFullScale", {"new", "--loudness", "3"}, "wants a loudness in LUFS from -70 to -1"},
        UsageCase{"HelpOnUnknown", {"help", "compose"}, "no help on 'compose'"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.m_Name); });

TEST(CliHelpTest, ToolAndEveryCommandHaveHelp)
{
    // One folder serves all the runs, since no check here looks at its files.
    CliProgramFolder folder;
    struct HelpCase {
        std::vector<std::string> m_Args;
        std::string m_Expected;
    };
    // Help is asked for both ways, by an option after the command and by the help command before
    // it. An unknown name after help is an error instead, covered above by HelpOnUnknown.
    const HelpCase cases[] = {
        {{"--help"}, "Usage: kantrix-cli COMMAND"},
        {{"help"}, "Usage: kantrix-cli COMMAND"},
        {{"new", "--help"}, "Usage: kantrix-cli new"},
        {{"help", "load"}, "Usage: kantrix-cli load FILE.ktr"},
        {{"play", "-h"}, "Usage: kantrix-cli play FILE.ktr"},
        {{"devices", "--help"}, "Usage: kantrix-cli devices"},
        {{"scripts", "--help"}, "Usage: kantrix-cli scripts"},
        // --help wins over the rest of the line, even a wrong one.
        {{"batch", "--bogus", "--help"}, "Usage: kantrix-cli batch"},
    };
    for (const HelpCase& c : cases) {
        const CliRun run = folder.Run(c.m_Args);
        // Every case needs at least one argument, because the first is printed on failure; an
        // empty line is a usage error with status 2.
        EXPECT_EQ(run.m_Status, 0) << c.m_Args[0];
        EXPECT_NE(run.m_Out.find(c.m_Expected), std::string::npos) << run.m_Out;
        EXPECT_EQ(run.m_Err, "");
    }
}

}  // namespace

// The command line read directly (CliUsageTest runs the tool for the common
// refusals): the corners where CLI11 on its own would read a line otherwise
// than this tool always has.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct LineCase {
    std::vector<std::string> m_Args;
    std::string m_Error;  // the whole message; "" when the line is accepted
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    for (size_t i = 0; i < c.m_Args.size(); ++i)
        *os << (i ? " " : "") << "[" << c.m_Args[i] << "]";
}

class CommandLineRefusal : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineRefusal, SaysTheFirstProblemInTheToolsWords)
{
    const CommandLine::Result result = CommandLine::Parse(GetParam().m_Args);
    EXPECT_FALSE(result.m_Ok);
    EXPECT_EQ(result.m_Error, GetParam().m_Error);
}

const char* const kNewHelp = " (try 'kantrix-cli new --help')";

INSTANTIATE_TEST_SUITE_P(
    Corners, CommandLineRefusal,
    ::testing::Values(
        // Short names stand alone: no bundling, no values.
        LineCase{{"-hv"}, "kantrix-cli: unknown option '-hv' (try 'kantrix-cli --help')"},
        LineCase{{"new", "-vh"}, std::string("kantrix-cli new: unknown option '-vh'") + kNewHelp},
        LineCase{{"new", "-v=1"}, std::string("kantrix-cli new: unknown option '-v=1'") + kNewHelp},
        LineCase{{"--verbose=1", "new"}, "kantrix-cli: unknown option '--verbose=1' (try 'kantrix-cli --help')"},
        LineCase{{"new", "--verbose=1"}, std::string("kantrix-cli new: option '--verbose' takes no value") + kNewHelp},
        // "--name=" is an empty value, not a request for the next argument.
        LineCase{{"new", "--midi=", "a.mid"}, std::string("kantrix-cli new: option '--midi' needs a value") + kNewHelp},
        // A separate value that looks like an option is a forgotten value.
        LineCase{{"new", "--midi", "-x"}, std::string("kantrix-cli new: option '--midi' needs a value") + kNewHelp},
        LineCase{{"new", "--midi", "---x"}, std::string("kantrix-cli new: option '--midi' needs a value") + kNewHelp},
        LineCase{{"new", "--midi", "-1x"}, std::string("kantrix-cli new: option '--midi' needs a value") + kNewHelp},
        // The first problem on the line is the one said, whatever its kind.
        LineCase{{"new", "--tempo=3", "--structure-seed", "x"},
                 std::string("kantrix-cli new: unknown option '--tempo'") + kNewHelp},
        LineCase{{"new", "extra", "--midi"}, std::string("kantrix-cli new: unexpected argument 'extra'") + kNewHelp},
        LineCase{{"new", "--midi", "a", "--midi", "--x"},
                 std::string("kantrix-cli new: option '--midi' given twice") + kNewHelp},
        LineCase{{"--loud", "--help"}, "kantrix-cli: unknown option '--loud' (try 'kantrix-cli --help')"},
        // In play the options of a new project come after "new".
        LineCase{{"play", "--structure", "X", "new"},
                 "kantrix-cli play: unknown option '--structure' (try 'kantrix-cli play --help')"},
        // After "--" everything is an argument, even "--help".
        LineCase{{"new", "--", "--help"}, std::string("kantrix-cli new: unexpected argument '--help'") + kNewHelp},
        LineCase{{"play", "a.ktr", "--", "new"},
                 "kantrix-cli play: unexpected argument 'new' (try 'kantrix-cli play --help')"}));

TEST(CommandLine, ReadsValuesAsTyped)
{
    // After '=' a value is taken as typed; a separate negative number is a number.
    const auto result = CommandLine::Parse(
        {"new", "--midi=--odd.mid", "--structure-seed", "-5", "--json", "-", "--structure=A=B", "-v"});
    ASSERT_TRUE(result.m_Ok) << result.m_Error;
    const CliOptions& o = result.m_Options;
    EXPECT_EQ(o.m_Command, CliCommand::New);
    EXPECT_EQ(o.m_Outputs.m_Midi, "--odd.mid");
    EXPECT_EQ(o.m_New.m_StructureSeed, -5);
    EXPECT_EQ(o.m_Outputs.m_Json, "-");
    EXPECT_EQ(o.m_New.m_Structure, "A=B");
    EXPECT_TRUE(o.m_Verbose);
}

TEST(CommandLine, PlayTakesNewOrAFile)
{
    const auto fresh = CommandLine::Parse({"play", "new", "--structure", "Rondo", "--device", "2"});
    ASSERT_TRUE(fresh.m_Ok) << fresh.m_Error;
    EXPECT_TRUE(fresh.m_Options.m_PlayNew);
    EXPECT_EQ(fresh.m_Options.m_New.m_Structure, "Rondo");
    EXPECT_EQ(fresh.m_Options.m_Device, 2);

    // After "--", "new" is the name of a file.
    const auto file = CommandLine::Parse({"play", "--", "new"});
    ASSERT_TRUE(file.m_Ok) << file.m_Error;
    EXPECT_FALSE(file.m_Options.m_PlayNew);
    EXPECT_EQ(file.m_Options.m_ProjectFile, "new");
}

TEST(CommandLine, HelpWinsWhereItStands)
{
    // A command's --help wins over everything before "--", even a value-less option.
    const auto command = CommandLine::Parse({"--verbose", "new", "--midi", "--help", "--bogus"});
    ASSERT_TRUE(command.m_Ok) << command.m_Error;
    EXPECT_EQ(command.m_Options.m_Command, CliCommand::Help);
    EXPECT_EQ(command.m_Options.m_HelpTopic, CliCommand::New);
    EXPECT_TRUE(command.m_Options.m_Verbose);

    // The tool's --help and --version end the line: what follows is not read.
    const auto tool = CommandLine::Parse({"--version", "--help", "compose", "--bogus"});
    ASSERT_TRUE(tool.m_Ok) << tool.m_Error;
    EXPECT_EQ(tool.m_Options.m_Command, CliCommand::Version);
}

}  // namespace

// `scripts`, scripts that fail to build at start, and --verbose.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

using testing_support::WriteFile;

namespace {

// Checks how the tool lists its script catalogue and what it says when a script fails to build or
// stops while running. Each test sets up a CliProgramFolder of its own, writes bad .as files into
// it where it needs them, then calls Run and reads the exit status, stdout and stderr from the
// CliRun. The files must be written before Run, since the messages are about scripts found in the
// folder. A bad script does not fail a run here: the expected status stays 0 and the text carries
// the news.
TEST(CliScriptsTest, ListsTheCatalogueInOrderWithDescriptions)
{
    CliProgramFolder folder;
    const CliRun run = folder.Run({"scripts"});
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    // The comparison covers only the start of the output, up to the end of this text. Scripts
    // stand in name order, and the count takes the singular for one script.
    const std::string expectedStart =
        "Structure (scripts/structure): 3 scripts\n"
        "  Quick - One part, played at eight times the tempo\n"
        "  Rondo - Rondo form: A B A C A\n"
        "  Simple - Simple song: A B A\n"
        "Inner Structure (scripts/inner structure): 1 script\n"
        "  Two Phrases - One sentence of two phrases\n";
    EXPECT_EQ(run.m_Out.substr(0, expectedStart.size()), expectedStart) << run.m_Out;
    // Each search starts where the previous heading was found, so the headings must come in this
    // order and not merely exist. A missing one sets at to npos, and the searches after it fail
    // too.
    size_t at = 0;
    for (const char* category : {"Structure (", "Inner Structure (", "Rhythm (", "Harmony (", "Melody (",
                                 "Ornamentation (", "Arrangement (", "Render ("}) {
        const size_t found = run.m_Out.find(category, at);
        EXPECT_NE(found, std::string::npos) << category;
        at = found;
    }
    EXPECT_EQ(run.m_Out.find("Failed to load"), std::string::npos);
}

TEST(CliScriptsTest, ScriptsThatFailToBuildAreReportedAndTheToolGoesOn)
{
    CliProgramFolder folder;
    // Three ways to fail: Broken calls a Song method that does not exist, Wrong Entry has a
    // function of the right name that is still reported as not found, and Tiny is too short to be
    // accepted.
    WriteFile(folder.Scripts() / "structure" / "Broken.as", "void GenerateStructure(Song@ song) { song.Nope(); }\n");
    WriteFile(folder.Scripts() / "rhythm" / "Wrong Entry.as", "void GenerateRhythm(UniquePart@ u) { }\n");
    WriteFile(folder.Scripts() / "melody" / "Tiny.as", "int x=1;\n");  // 9 bytes

    // A failed build shows its message box, as one line; generation still works.
    const CliRun make = folder.Run(
        {"new", "--structure", "Simple", "--structure-seed", "1", "--arrangement-seed", "1", "--midi", "song.mid"});
    EXPECT_EQ(make.m_Status, 0) << make.m_Err;
    EXPECT_NE(make.m_Err.find("Error: Failed to compile Structure script <Broken> Check log.txt for details...\n"),
              std::string::npos)
        << make.m_Err;
    EXPECT_TRUE(std::filesystem::exists(folder / "song.mid"));
    // The failures without a message box are said once each.
    EXPECT_NE(make.m_Err.find("Warning: rhythm/Wrong Entry.as was not loaded: Error: GenerateRhythm function not "
                              "found...\n"),
              std::string::npos)
        << make.m_Err;
    EXPECT_NE(make.m_Err.find("Warning: melody/Tiny.as was not loaded: The file <Tiny.as> is too short"),
              std::string::npos);
    // Three bad files give three lines, one Error and two Warnings, so a failure said twice would
    // be noticed.
    EXPECT_EQ(make.ErrLines().size(), 3u) << make.m_Err;

    const CliRun run = folder.Run({"scripts"});
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    EXPECT_NE(run.m_Out.find("Failed to load: 3 files\n"), std::string::npos) << run.m_Out;
    EXPECT_NE(run.m_Out.find("  structure/Broken.as\n"), std::string::npos);
    EXPECT_NE(run.m_Out.find("    Build() failed <Broken>\n"), std::string::npos);
    // The engine's compile message names the line.
    EXPECT_NE(run.m_Out.find("    script (1, "), std::string::npos);
    EXPECT_NE(run.m_Out.find("  rhythm/Wrong Entry.as\n"), std::string::npos);
    EXPECT_NE(run.m_Out.find("    Error: GenerateRhythm function not found...\n"), std::string::npos);
    // Path and message are searched as one text, so the message must stand directly under its own
    // file.
    EXPECT_NE(run.m_Out.find("  melody/Tiny.as\n    The file <Tiny.as> is too short to be a valid script...\n"),
              std::string::npos);
    // The scripts that did build are listed as before.
    EXPECT_NE(run.m_Out.find("Structure (scripts/structure): 3 scripts\n"), std::string::npos);
}

TEST(CliScriptsTest, VerboseShowsTheEngineAndScriptMessages)
{
    CliProgramFolder folder;
    const std::vector<std::string> args{"new", "--structure",        "Simple", "--structure-seed",
                                        "1",   "--arrangement-seed", "1"};
    const CliRun quiet = folder.Run(args);
    ASSERT_EQ(quiet.m_Status, 0) << quiet.m_Err;
    EXPECT_EQ(quiet.m_Err.find("Script Reg"), std::string::npos) << quiet.m_Err;

    std::vector<std::string> verboseArgs = args;
    verboseArgs.push_back("--verbose");
    const CliRun verbose = folder.Run(verboseArgs);
    ASSERT_EQ(verbose.m_Status, 0) << verbose.m_Err;
    EXPECT_NE(verbose.m_Err.find("Structure Script Reg: Quick (One part, played at eight times the tempo)"),
              std::string::npos)
        << verbose.m_Err;
    // The log has them either way.
    EXPECT_NE(folder.LogText().find("MESSAGE FROM SCRIPT ENGINE: Structure Script Reg: Quick"), std::string::npos);
}

TEST(CliScriptsTest, AScriptThatStopsEarlyIsAWarningEvenWithoutVerbose)
{
    CliProgramFolder folder;
    // SetUniqueParts and SetParts run before the exception, so the part counts are set when the
    // script stops. Index 5 is past the end of "ab", on the seventh line of this text; a line
    // added above it changes the number in the warning below.
    WriteFile(folder.Scripts() / "structure" / "Throws.as",
              "string GetDescription() { return \"throws\"; }\n"
              "void GenerateStructure(Song@ song)\n"
              "{\n"
              "    song.SetUniqueParts(1);\n"
              "    song.SetParts(2);\n"
              "    string s = \"ab\";\n"
              "    int x = s[5];\n"
              "}\n");
    const std::vector<std::string> args{"new", "--structure", "Throws",  "--structure-seed", "1", "--arrangement-seed",
                                        "1",   "--midi",      "song.mid"};
    const std::string warning =
        "Warning: Script <Throws> stopped by an exception in void GenerateStructure(Song@), line 7: Out of range\n";
    // The song is still made, as the window makes it; the user is told.
    const CliRun quiet = folder.Run(args);
    EXPECT_EQ(quiet.m_Status, 0) << quiet.m_Err;
    // The whole of stderr is compared, so nothing but the warning may appear there.
    EXPECT_EQ(quiet.m_Err, warning);
    EXPECT_TRUE(std::filesystem::exists(folder / "song.mid"));

    // With --verbose the engine's line stands among the others, said once.
    std::vector<std::string> verboseArgs = args;
    verboseArgs.push_back("--verbose");
    const CliRun verbose = folder.Run(verboseArgs);
    EXPECT_EQ(verbose.m_Status, 0) << verbose.m_Err;
    // Cutting off the label leaves text that matches whatever the verbose output puts before it.
    const std::string line = warning.substr(std::string("Warning: ").size());
    const size_t at = verbose.m_Err.find(line);
    EXPECT_NE(at, std::string::npos) << verbose.m_Err;
    // The search starts one character after the first hit, so it can only find a repeat.
    EXPECT_EQ(verbose.m_Err.find(line, at + 1), std::string::npos);
    EXPECT_EQ(verbose.m_Err.find("Warning: Script"), std::string::npos);
}

}  // namespace

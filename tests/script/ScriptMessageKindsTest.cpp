// The kind of every line the loader hands the message list: a front end tells
// a failed build, a run fault, a script's own line and the loader's notes apart
// without reading their words.
#include "ScriptTestEngine.h"

#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "script/EngineMessage.h"
#include "script/ScriptLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const char* KindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::BuildFailure: return "BuildFailure";
    case MessageKind::RunFault: return "RunFault";
    case MessageKind::ScriptLog: return "ScriptLog";
    case MessageKind::Engine: return "Engine";
    case MessageKind::Information: return "Information";
    }
    return "?";
}

// "<kind> <line>" for every line the front end got since `from`.
std::vector<std::string> Listed(const RecordingFrontEnd& frontEnd, size_t from = 0)
{
    const auto lines = frontEnd.Messages();
    const auto kinds = frontEnd.MessageKinds();
    std::vector<std::string> out;
    for (size_t i = from; i < lines.size(); ++i)
        out.push_back(std::string(KindName(kinds[i])) + " " + lines[i]);
    return out;
}

class ScriptMessageKinds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Engine.m_Registered); }
    void TearDown() override { m_Catalogue.Clear(); }

    bool Load(const std::string& name, const std::string& text)
    {
        const fs::path file = m_Dir / (name + ".as");
        WriteFile(file, text);
        return ScriptLoader(m_Engine.Engine(), m_Catalogue).LoadScript(Structure, file);
    }

    LogInTempFolder m_Log;
    TempDir m_Dir;
    ScriptTestEngine m_Engine;
    ScriptCatalogue m_Catalogue;
    RecordingFrontEnd m_FrontEnd;
};

TEST_F(ScriptMessageKinds, EveryLineOfALoadHasItsKind)
{
    // Fails to build: the engine's compile messages, then the loader's line, all BuildFailure.
    EXPECT_FALSE(Load("broken", "void GenerateStructure(Song@ song) { this does not build }\n"));
    // Builds with a warning: the warning is an ordinary engine message; the global's
    // initialiser logs while the module builds and keeps its place after it.
    EXPECT_TRUE(Load("warns",
                     "int Say() { Log(\"initialised\"); return 1; }\n"
                     "int g_Said = Say();\n"
                     "string GetDescription() { return \"warns\"; }\n"
                     "void GenerateStructure(Song@ song) { uint u = -1; song.SetParts(int(u) + 2); }\n"));
    // Builds, but without the entry function: a failed script.
    EXPECT_FALSE(Load("noentry", "string GetDescription() { return \"no entry\"; }\nvoid Other() {}\n"));
    // Too short to be a script: the loader's own failure.
    EXPECT_FALSE(Load("tiny", "void f()"));

    const std::vector<std::string> expected = {
        "BuildFailure script (1, 1) : Info : Compiling void GenerateStructure(Song@)",
        "BuildFailure script (1, 43) : Error : Expected ';'",
        "BuildFailure script (1, 43) : Error : Instead found identifier 'does'",
        "BuildFailure Build() failed <broken>",
        "Engine script (4, 1) : Info : Compiling void GenerateStructure(Song@)",
        "Engine script (4, 47) : Warning : Implicit conversion changed sign of value",
        "ScriptLog  msg: initialised",
        "Information Structure Script Reg: warns (warns)",
        "Information Structure Script Reg: noentry (no entry)",
        "BuildFailure Error: GenerateStructure function not found...",
        "Engine The file <tiny.as> is too short to be a valid script...",
    };
    EXPECT_EQ(Listed(m_FrontEnd), expected);
    // The log has them at once, in the order the engine said them.
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT ENGINE: Build() failed <broken>"));
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: initialised"));
}

TEST_F(ScriptMessageKinds, AnUpdateSaysItsStepsAsInformation)
{
    ASSERT_TRUE(Load("plain", "string GetDescription() { return \"one\"; }\nvoid GenerateStructure(Song@ s) {}\n"));
    ScriptEntry* entry = m_Catalogue.FindScript(Structure, "plain");
    ASSERT_NE(entry, nullptr);
    WriteFile(entry->m_Path, "string GetDescription() { return \"two\"; }\nvoid GenerateStructure(Song@ s) { }\n");
    fs::last_write_time(entry->m_Path, fs::last_write_time(entry->m_Path) + std::chrono::seconds(30));

    const size_t from = m_FrontEnd.Messages().size();
    EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    EXPECT_EQ(
        Listed(m_FrontEnd, from),
        (std::vector<std::string>{"Information Updating scripts...", "Information Changes detected in script: plain",
                                  "Information Structure Script Reg: " + entry->m_Path + " (two)",
                                  "Information Updating scripts... DONE"}));

    // A change that does not build: its compile messages are a build failure in the update too.
    WriteFile(entry->m_Path, "void GenerateStructure(Song@ s) { nope }\n");
    fs::last_write_time(entry->m_Path, fs::last_write_time(entry->m_Path) + std::chrono::seconds(60));
    const size_t failedFrom = m_FrontEnd.Messages().size();
    EXPECT_FALSE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    const auto lines = m_FrontEnd.Messages();
    const auto kinds = m_FrontEnd.MessageKinds();
    int failures = 0;
    for (size_t i = failedFrom; i < lines.size(); ++i) {
        const bool loaderNote = lines[i].rfind("Updating scripts...", 0) == 0 || lines[i].rfind("Changes ", 0) == 0;
        EXPECT_EQ(kinds[i], loaderNote ? MessageKind::Information : MessageKind::BuildFailure) << lines[i];
        failures += kinds[i] == MessageKind::BuildFailure;
    }
    EXPECT_GE(failures, 2);  // at least one compile message and "Build() failed <path>"
}

// The hold-back itself: compile messages wait for the outcome, other lines keep
// their kind and their place among them.
TEST(ScriptBuildMessages, CompileMessagesTakeTheOutcomeOtherLinesKeepTheirKind)
{
    LogInTempFolder log;
    RecordingFrontEnd frontEnd;
    const AngelScript::asSMessageInfo info{"script", 3, 7, AngelScript::asMSGTYPE_ERROR, "bad"};
    for (const bool failed : {true, false}) {
        SCOPED_TRACE(failed);
        const size_t from = frontEnd.Messages().size();
        {
            ScriptBuildMessages build;
            OnEngineMessageInfo(&info, nullptr);
            AppendToMessageList(MessageKind::ScriptLog, "said", " msg: ");
            OnEngineMessageInfo(&info, nullptr);
            EXPECT_EQ(frontEnd.Messages().size(), from);  // nothing yet
            EXPECT_TRUE(log.Has("MESSAGE FROM SCRIPT ENGINE: script (3, 7) : Error : bad"));
            build.Finish(failed);
        }
        const std::string compile = failed ? "BuildFailure" : "Engine";
        EXPECT_EQ(Listed(frontEnd, from),
                  (std::vector<std::string>{compile + " script (3, 7) : Error : bad", "ScriptLog  msg: said",
                                            compile + " script (3, 7) : Error : bad"}));
    }
    // Outside a build the engine's callback is an ordinary engine message, handed over at once.
    const size_t from = frontEnd.Messages().size();
    OnEngineMessageInfo(&info, nullptr);
    EXPECT_EQ(Listed(frontEnd, from), std::vector<std::string>{"Engine script (3, 7) : Error : bad"});
}

}  // namespace

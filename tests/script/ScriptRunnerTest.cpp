// Script runs that go wrong end only themselves: a loop past the time budget,
// endless recursion, a bad index or count given to the model.
#include "ScriptTestEngine.h"

#include "catalogue/ScriptCatalogue.h"
#include "model/ModelError.h"
#include "model/Song.h"
#include "script/ScriptLoader.h"
#include "script/ScriptRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;

namespace {

// Gives each test its own log, engine and catalogue, and a budget of 0.5 seconds so that endless
// scripts stop soon. The default budget outlives the fixture, so SetUp saves it and TearDown puts
// it back.
class ScriptRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Engine.m_Registered);
        m_Budget = DefaultScriptTimeBudget();
        SetDefaultScriptTimeBudget(0.5);
        BeginScriptRegeneration();
    }
    void TearDown() override
    {
        SetDefaultScriptTimeBudget(m_Budget);
        m_Catalogue.Clear();
    }

    // Returns the entry found at the index the count had before the load, or null when nothing was
    // added. ASSERT needs a void function, so a failed load is only noted here and callers must
    // check for null.
    ScriptEntry* Load(const std::string& fixture)
    {
        const int before = m_Catalogue.Count(Structure);
        EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue)
                        .LoadScript(Structure, ScriptTestEngine::Fixture("runs/" + fixture)))
            << fixture;
        return m_Catalogue.Count(Structure) > before ? m_Catalogue.At(Structure, before) : nullptr;
    }

    ScriptRunResult RunStructure(const ScriptEntry& entry, Song* song)
    {
        return RunScriptFunction(m_Engine.Engine(), entry, "void GenerateStructure(Song@)", {song});
    }

    // Members are destroyed in reverse order: the catalogue goes before the engine, and the log
    // outlives both.
    LogInTempFolder m_Log;
    ScriptTestEngine m_Engine;
    ScriptCatalogue m_Catalogue;
    // This value is what TearDown sets if SetUp stops at its first assertion, before the real
    // default was read; GoogleTest runs TearDown even then.
    double m_Budget = 10.0;
};

const std::string kEngine = "MESSAGE FROM SCRIPT ENGINE: ";

}  // namespace

TEST_F(ScriptRuns, AFaultyRunEndsAloneAndTheNextScriptRuns)
{
    struct Case {
        const char* fixture;
        ScriptRunResult result;
        std::string logLine;  // a line that must be in the log, prefix included
    };
    // The 0.5 in the first line is the default from SetUp. A new song has 0 parts, so the 3 in the
    // third message counts parts made before the bad index was used.
    const Case cases[] = {
        {"loops_forever.as", ScriptRunResult::Aborted,
         kEngine + "Script <loops_forever> ran longer than 0.5 seconds and was stopped"},
        {"recurses.as", ScriptRunResult::Exception,
         kEngine + "Script <recurses> stopped by an exception in int Deeper(int), line 3: Stack overflow"},
        {"reads_part_1000.as", ScriptRunResult::Exception,
         kEngine + "Script <reads_part_1000> stopped by an exception in void GenerateStructure(Song@), line 4: "
                   "GetPart: index 1000 out of range (3 parts)"},
        {"sets_parts_negative.as", ScriptRunResult::Exception,
         kEngine + "Script <sets_parts_negative> stopped by an exception in void GenerateStructure(Song@), line 3: "
                   "SetParts: count -1 out of range (0..10000)"},
    };
    // Loaded once and run after each fault, so the pointer must stay valid while Load adds the
    // faulty scripts to the same catalogue.
    ScriptEntry* good = Load("well_behaved.as");
    ASSERT_NE(good, nullptr);
    for (const Case& c : cases) {
        // New for each case, so the messages searched below cannot come from an earlier one.
        RecordingFrontEnd frontEnd;
        ScriptEntry* bad = Load(c.fixture);
        ASSERT_NE(bad, nullptr);
        Song* song = new Song();
        EXPECT_EQ(RunStructure(*bad, song), c.result) << c.fixture;
        EXPECT_TRUE(m_Log.Has(c.logLine)) << c.logLine;
        EXPECT_FALSE(m_Log.Contains("not reached"));
        // The same line reaches the message list.
        const auto messages = frontEnd.Messages();
        // The message list carries the line without the engine prefix, which substr cuts off.
        EXPECT_NE(std::find(messages.begin(), messages.end(), c.logLine.substr(kEngine.size())), messages.end());

        // The song is still usable, and the next script runs normally on it.
        EXPECT_EQ(RunStructure(*good, song), ScriptRunResult::Finished) << "after " << c.fixture;
        EXPECT_EQ(song->GetParts(), 3);
        song->Release();
    }
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: well behaved ran"));
}

TEST_F(ScriptRuns, AModelFaultOutsideAScriptIsOnlyLogged)
{
    Song* song = new Song();
    // The same fault as in reads_part_1000.as, but with no script running: the call returns null
    // and the logged line has no engine prefix.
    EXPECT_EQ(song->GetPart(5), nullptr);
    EXPECT_TRUE(m_Log.Has("GetPart: index 5 out of range (0 parts)"));
    song->Release();
}

TEST_F(ScriptRuns, ADescriptionThatDoesNotFinishIsReplaced)
{
    ScriptEntry* entry = Load("description_loops.as");
    ASSERT_NE(entry, nullptr);
    // Load expects success, so a failing description must not keep the script out of the
    // catalogue; only its text falls back to the default.
    EXPECT_EQ(entry->m_Description, "No description available...");
    EXPECT_TRUE(m_Log.Has(kEngine + "Failed to execute description in <description_loops>"));
    EXPECT_TRUE(m_Log.Has(kEngine + "Structure Script Reg: description_loops (No description available...)"));
}

TEST_F(ScriptRuns, RunDescriptionAndMissingFunctions)
{
    ScriptEntry* entry = Load("well_behaved.as");
    ASSERT_NE(entry, nullptr);
    std::string description;
    EXPECT_EQ(RunDescription(m_Engine.Engine(), entry->m_Module, entry->m_Name, description),
              ScriptRunResult::Finished);
    EXPECT_EQ(description, "sets three parts");
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), *entry, "void Arrange(Song@)", {nullptr}),
              ScriptRunResult::NoFunction);
    // A copy, so the catalogue's own entry keeps its module name. For an unknown module the two
    // calls answer differently: Failed for the description, NoFunction for the function.
    ScriptEntry gone = *entry;
    gone.m_Module = "no such module";
    EXPECT_EQ(RunDescription(m_Engine.Engine(), gone.m_Module, gone.m_Name, description), ScriptRunResult::Failed);
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), gone, "void GenerateStructure(Song@)", {nullptr}),
              ScriptRunResult::NoFunction);
}

TEST_F(ScriptRuns, AnExplicitBudgetOverridesTheDefault)
{
    ScriptEntry* entry = Load("loops_forever.as");
    ASSERT_NE(entry, nullptr);
    ScriptRunOptions options;
    options.m_TimeBudgetSeconds = 0.2;
    Song* song = new Song();
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), *entry, "void GenerateStructure(Song@)", {song}, options),
              ScriptRunResult::Aborted);
    // The 0.2 in the message shows which budget applied; the default from SetUp would give 0.5.
    EXPECT_TRUE(m_Log.Has(kEngine + "Script <loops_forever> ran longer than 0.2 seconds and was stopped"));
    song->Release();
}

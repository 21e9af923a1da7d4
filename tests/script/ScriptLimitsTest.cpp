// Scripts that would exhaust the machine or hang the program outside their
// own run: unbounded memory growth, too many live script objects, and script
// code the engine runs by itself (global initialisers, destructors called by
// the garbage collector). Each is stopped with a line naming it, and the next
// script still runs.
#include "ScriptTestEngine.h"

#include "catalogue/ScriptCatalogue.h"
#include "model/Song.h"
#include "script/ScriptLoader.h"
#include "script/ScriptMemoryGuard.h"
#include "script/ScriptRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;

namespace {

const std::string kEngine = "MESSAGE FROM SCRIPT ENGINE: ";
constexpr size_t kTestBudget = size_t{64} << 20;

class ScriptLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Engine.m_Registered);
        m_TimeBudget = DefaultScriptTimeBudget();
        m_ByteBudget = ScriptMemoryGuard::ByteBudget();
        SetDefaultScriptTimeBudget(2.0);
        ScriptMemoryGuard::SetByteBudget(kTestBudget);
        BeginScriptRegeneration();
    }
    void TearDown() override
    {
        SetDefaultScriptTimeBudget(m_TimeBudget);
        ScriptMemoryGuard::SetByteBudget(m_ByteBudget);
    }

    // Runs `source`'s "void GenerateStructure(Song@)" as the script `name`.
    ScriptRunResult Run(const std::string& name, const std::string& source)
    {
        ScriptEntry entry;
        entry.m_Name = name;
        entry.m_Module = name + std::to_string(m_Modules++);
        EXPECT_TRUE(m_Engine.Build(entry.m_Module, source)) << source;
        Song* song = new Song();
        const ScriptRunResult result =
            RunScriptFunction(m_Engine.Engine(), entry, "void GenerateStructure(Song@)", {song});
        song->Release();
        m_Engine.Engine()->DiscardModule(entry.m_Module.c_str());
        return result;
    }

    void ExpectNextScriptRuns()
    {
        EXPECT_EQ(Run("next",
                      "void GenerateStructure(Song@ s) { s.SetParts(2); string t = \"ok\"; t += t;"
                      " Log(\"next ran \" + s.GetParts() + t); }"),
                  ScriptRunResult::Finished);
        EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: next ran 2okok"));
    }

    LogInTempFolder m_Log;
    ScriptTestEngine m_Engine;
    double m_TimeBudget = 10.0;
    size_t m_ByteBudget = 0;
    int m_Modules = 0;
};

}  // namespace

TEST_F(ScriptLimits, UnboundedMemoryGrowthStopsTheRun)
{
    // The memory budget must be what stops these runs, also on a slow machine or a
    // sanitizer build, where growing a model list to 64 MB takes seconds.
    SetDefaultScriptTimeBudget(120.0);
    const char* sources[] = {
        // Doubling a string reaches gigabytes within microseconds.
        "void GenerateStructure(Song@ s) { string x = \"ab\"; while (true) x += x; }",
        // One call that asks for gigabytes at once.
        "void GenerateStructure(Song@ s) { string x; x.resize(3000000000); Log(\"resized\"); }",
        "void GenerateStructure(Song@ s) { string x = formatInt(1, \"\", 2000000000); Log(\"formatted\"); }",
        // Catching the refusal does not keep the run going.
        "void GenerateStructure(Song@ s) { string x = \"ab\"; while (true) { try { x += x; } catch { } } }",
        // Many moderate strings kept alive through objects.
        "class Keep { string t; Keep@ next; }\n"
        "void GenerateStructure(Song@ s) { string big; big.resize(1000000); Keep@ head;"
        " while (true) { Keep k; k.t = big; @k.next = head; @head = k; } }",
        // The model's lists count as well.
        "void GenerateStructure(Song@ s) { s.SetParts(1); Part@ p = s.GetPart(0);"
        " while (true) p.AddEvent(CreateTime(0, 0), CreateTime(0, 1), 1); }",
    };
    for (const char* source : sources) {
        EXPECT_EQ(Run("hog", source), ScriptRunResult::Aborted) << source;
        EXPECT_EQ(m_Log.Lines().back(), kEngine + "Script <hog> used more than 64 MB of memory and was stopped")
            << source;
        EXPECT_FALSE(m_Log.Contains("MESSAGE FROM SCRIPT: resized"));
        EXPECT_FALSE(m_Log.Contains("MESSAGE FROM SCRIPT: formatted"));
        ExpectNextScriptRuns();
    }
}

TEST_F(ScriptLimits, MemoryARunGivesBackDoesNotCount)
{
    // 400 MB allocated over the run, never more than about 16 MB at a time, under a 64 MB budget.
    EXPECT_EQ(Run("churn",
                  "void GenerateStructure(Song@ s) { for (int i = 0; i < 50; i++) {"
                  " string x; x.resize(8000000); x += x; } Log(\"churned\"); }"),
              ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: churned"));
    // Keeping less than the budget is fine.
    EXPECT_EQ(Run("keeper",
                  "string g_Kept;\nvoid GenerateStructure(Song@ s) { g_Kept.resize(40000000);"
                  " Log(\"kept \" + g_Kept.length()); }"),
              ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: kept 40000000"));
}

TEST_F(ScriptLimits, TooManyLiveScriptObjectsStopTheRun)
{
    // A linked chain: the garbage collector would need minutes to free a long one later.
    const std::string chain =
        "class Node { Node@ next; }\n"
        "void GenerateStructure(Song@ s) { Node@ head; for (int i = 0; i < 1000000; i++) {"
        " Node n; @n.next = head; @head = n; } Log(\"chained\"); }";
    // Objects that cannot form cycles, held by a few collectable ones: the engine stops the
    // process by assertion once one class has a million live objects.
    std::string fan = "class Leaf { int x; }\nclass Fan { Fan@ next;";
    for (int i = 0; i < 120; ++i)
        fan += " Leaf@ l" + std::to_string(i) + " = Leaf();";
    fan +=
        " }\nvoid GenerateStructure(Song@ s) { Fan@ head; for (int i = 0; i < 100000; i++) {"
        " Fan f; @f.next = head; @head = f; } Log(\"fanned\"); }";
    for (const std::string& source : {chain, fan}) {
        EXPECT_EQ(Run("hoarder", source), ScriptRunResult::Aborted) << source;
        EXPECT_EQ(m_Log.Lines().back(),
                  kEngine + "Script <hoarder> kept too many script objects alive and was stopped");
        ExpectNextScriptRuns();
    }
    EXPECT_FALSE(m_Log.Contains("MESSAGE FROM SCRIPT: chained"));
    EXPECT_FALSE(m_Log.Contains("MESSAGE FROM SCRIPT: fanned"));
}

TEST_F(ScriptLimits, CodeTheEngineRunsByItselfHasAShortBudget)
{
    SetDefaultScriptTimeBudget(0.3);
    const std::string steps = std::to_string(DefaultScriptStepBudget() / 20);
    RecordingFrontEnd frontEnd;
    testing_support::TempDir dir;
    ScriptCatalogue catalogue;

    // A global initialiser that never ends would hang the build at start-up.
    testing_support::WriteFile(dir / "stuck.as",
                               "int Forever() { while (true) {} return 1; }\nint g = Forever();\n"
                               "void GenerateStructure(Song@ s) {}\n");
    EXPECT_FALSE(ScriptLoader(m_Engine.Engine(), catalogue).LoadScript(Structure, dir / "stuck.as"));
    EXPECT_TRUE(m_Log.Contains(kEngine + "Script code in module "));
    EXPECT_TRUE(m_Log.Contains("(int Forever()) ran more than " + steps + " steps and was stopped") ||
                m_Log.Contains("(int Forever()) ran longer than 0.3 seconds and was stopped"));
    EXPECT_TRUE(m_Log.Has(kEngine + "Build() failed <stuck>"));
    EXPECT_EQ(catalogue.Count(Structure), 0);

    // One that grows without bound is stopped by the memory budget.
    testing_support::WriteFile(dir / "greedy.as",
                               "string Huge() { string x = \"ab\"; while (true) x += x; return x; }\n"
                               "string g = Huge();\nvoid GenerateStructure(Song@ s) {}\n");
    EXPECT_FALSE(ScriptLoader(m_Engine.Engine(), catalogue).LoadScript(Structure, dir / "greedy.as"));
    EXPECT_TRUE(m_Log.Contains("(string Huge()) used more than 64 MB of memory and was stopped"));

    // A destructor that never ends, in a cycle that only the garbage collector frees.
    EXPECT_EQ(Run("cycle",
                  "class Ring { Ring@ next; ~Ring() { while (true) {} } }\n"
                  "void GenerateStructure(Song@ s) { Ring a; Ring b; @a.next = b; @b.next = a; }"),
              ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Contains("(Ring::~Ring()) ran more than " + steps + " steps and was stopped") ||
                m_Log.Contains("(Ring::~Ring()) ran longer than 0.3 seconds and was stopped"));
    ExpectNextScriptRuns();
    catalogue.Clear();
}

// The budgets of script runs as a song sees them: a run is measured in steps,
// so where it is cut does not depend on the machine; every stop is a run fault
// naming the script; a script stopped by a budget is not run again in the same
// regeneration; what a run says is bounded and summarised; and what the runs of one
// regeneration keep in the song is bounded, leaving room for later scripts.
#include "ScriptTestEngine.h"

#include "base/OutputBudget.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "script/ScriptMemoryGuard.h"
#include "script/ScriptRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;

namespace {

const std::string kEngine = "MESSAGE FROM SCRIPT ENGINE: ";

class ScriptBudgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Engine.m_Registered);
        m_Time = DefaultScriptTimeBudget();
        m_Steps = DefaultScriptStepBudget();
        m_Bytes = ScriptMemoryGuard::ByteBudget();
        m_Regeneration = ScriptMemoryGuard::RegenerationBudget();
        // The steps decide in these tests, also on a slow sanitizer build.
        SetDefaultScriptTimeBudget(300.0);
        SetDefaultScriptStepBudget(200000);
        BeginScriptRegeneration();
    }
    void TearDown() override
    {
        SetDefaultScriptTimeBudget(m_Time);
        SetDefaultScriptStepBudget(m_Steps);
        ScriptMemoryGuard::SetByteBudget(m_Bytes);
        ScriptMemoryGuard::SetRegenerationBudget(m_Regeneration);
        BeginScriptRegeneration();
        for (auto& entry : m_Entries)
            m_Engine.Engine()->DiscardModule(entry.m_Module.c_str());
    }

    // A built script of "void GenerateStructure(Song@)".
    const ScriptEntry& Script(const std::string& name, const std::string& source)
    {
        ScriptEntry entry;
        entry.m_Name = name;
        entry.m_Module = "budget" + std::to_string(m_Entries.size());
        entry.m_Path = name + ".as";
        EXPECT_TRUE(m_Engine.Build(entry.m_Module, source)) << source;
        m_Entries.push_back(entry);
        return m_Entries.back();
    }

    ScriptRunResult Run(const ScriptEntry& entry, Song* song)
    {
        return RunScriptFunction(m_Engine.Engine(), entry, "void GenerateStructure(Song@)", {song});
    }

    // The events a looping script had added when its budget stopped it.
    int EventsWhenStopped(const ScriptEntry& entry)
    {
        Song* song = new Song();
        song->SetUniqueParts(1);
        song->GetUniquePart(0)->SetUniquePhrases(1);
        EXPECT_EQ(Run(entry, song), ScriptRunResult::Aborted);
        const int parts = song->GetUniquePart(0)->GetUniquePhrase(0)->GetEvents();
        song->Release();
        BeginScriptRegeneration();
        return parts;
    }

    LogInTempFolder m_Log;
    ScriptTestEngine m_Engine;
    std::deque<ScriptEntry> m_Entries;  // references to entries stay valid
    double m_Time = 10.0;
    uint64_t m_Steps = 0;
    size_t m_Bytes = 0;
    size_t m_Regeneration = 0;
};

// One loop pass per step; each pass adds one event, so the events count the passes.
const char* kCounting =
    "void GenerateStructure(Song@ s) { UniquePhrase@ p = s.GetUniquePart(0).GetUniquePhrase(0); "
    "while (true) p.AddEvent(CreateTime(0, 0), CreateTime(0, 1)); }";

}  // namespace

TEST_F(ScriptBudgets, ARunIsCutAfterItsStepsWhateverTheMachineDoesMeanwhile)
{
    const ScriptEntry& counting = Script("Counting", kCounting);
    const int first = EventsWhenStopped(counting);
    // Busy the machine in between: the cut lies at the same step.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(EventsWhenStopped(counting), first);
    SetDefaultScriptStepBudget(400000);
    EXPECT_GT(EventsWhenStopped(counting), first) << "more steps, more passes";
    SetDefaultScriptStepBudget(200000);
    EXPECT_TRUE(m_Log.Has(kEngine + "Script <Counting> ran more than 200000 steps and was stopped"));

    // A wall clock still backs the steps up.
    SetDefaultScriptStepBudget(uint64_t{1} << 62);
    SetDefaultScriptTimeBudget(0.2);
    EventsWhenStopped(counting);
    EXPECT_TRUE(m_Log.Has(kEngine + "Script <Counting> ran longer than 0.2 seconds and was stopped"));
}

TEST_F(ScriptBudgets, EveryStopIsARunFaultNamingTheScript)
{
    ScriptMemoryGuard::SetByteBudget(size_t{16} << 20);
    struct Case {
        const char* name;
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {"Steps", "void GenerateStructure(Song@ s) { while (true) {} }", "Script <Steps> ran more than 200000 steps"},
        {"Memory", "void GenerateStructure(Song@ s) { string x = \"ab\"; while (true) x += x; }",
         "Script <Memory> used more than 16 MB of memory and was stopped"},
        {"Exception", "void GenerateStructure(Song@ s) { s.GetPart(5); }",
         "Script <Exception> stopped by an exception"},
    };
    for (const Case& c : cases) {
        RecordingFrontEnd frontEnd;
        Song* song = new Song();
        Run(Script(c.name, c.source), song);
        song->Release();
        const auto messages = frontEnd.Messages();
        const auto kinds = frontEnd.MessageKinds();
        bool found = false;
        for (size_t i = 0; i < messages.size(); ++i)
            if (messages[i].find(c.line) == 0) {
                found = true;
                EXPECT_EQ(static_cast<int>(kinds[i]), static_cast<int>(MessageKind::RunFault)) << messages[i];
            }
        EXPECT_TRUE(found) << c.line;
    }
}

TEST_F(ScriptBudgets, AScriptStoppedByABudgetIsNotRunAgainInTheRegeneration)
{
    const ScriptEntry& looping = Script("Looping", "void GenerateStructure(Song@ s) { while (true) {} }");
    const ScriptEntry& throwing = Script("Throwing", "void GenerateStructure(Song@ s) { s.GetPart(5); }");
    Song* song = new Song();
    for (int part = 0; part < 5; ++part) {
        EXPECT_EQ(Run(looping, song), ScriptRunResult::Aborted);
        // An exception is no budget: such a script runs every time.
        EXPECT_EQ(Run(throwing, song), ScriptRunResult::Exception);
    }
    const std::string skipped =
        kEngine + "Script <Looping> was stopped by a budget in this regeneration and is not run again in it";
    const auto lines = m_Log.Lines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), kEngine + "Script <Looping> ran more than 200000 steps and was stopped"),
        1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), skipped), 1) << "one line says so";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("Script <Throwing> stopped by an exception") != std::string::npos;
                            }),
              5);

    // The next regeneration tries it again.
    BeginScriptRegeneration();
    EXPECT_EQ(Run(looping, song), ScriptRunResult::Aborted);
    const auto after = m_Log.Lines();
    EXPECT_EQ(
        std::count(after.begin(), after.end(), kEngine + "Script <Looping> ran more than 200000 steps and was stopped"),
        2);
    song->Release();
}

TEST_F(ScriptBudgets, ARunSaysWhatItWantsWithinItsBytesAndTheRestIsCountedWithTheScriptNamed)
{
    SetDefaultScriptStepBudget(10000000);
    RecordingFrontEnd frontEnd;
    const auto said = [&](const std::string& prefix) {
        const auto lines = m_Log.Lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };

    // A script's own diagnostics, 1,500 lines of them, are all there.
    Song* song = new Song();
    EXPECT_EQ(Run(Script("Chatty",
                         "void GenerateStructure(Song@ s) { for (int i = 0; i < 1500; i++) "
                         "Log(\"line \" + i); s.SetParts(3); }"),
                  song),
              ScriptRunResult::Finished);
    EXPECT_EQ(said("MESSAGE FROM SCRIPT: line "), 1500);
    const auto messages = frontEnd.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), " msg: line 1499"), messages.end());
    EXPECT_FALSE(m_Log.Contains("Script <Chatty> wrote more than"));

    // Past the bytes of one run, its own lines and the engine's warnings alike are
    // dropped (the log keeps 255 characters of a line and its end), and counted.
    const std::string flood =
        "void GenerateStructure(Song@ s) { string t = \"x\"; for (int i = 0; i < 8; i++) t += t + t;"
        " for (int i = 0; i < 20000; i++) Log(t); for (int i = 0; i < 10; i++) s.GetPart(0).SetScale(\"nope\"); }";
    EXPECT_EQ(Run(Script("Flood", flood), song), ScriptRunResult::Finished);
    EXPECT_EQ(said("MESSAGE FROM SCRIPT: xxx"), static_cast<long>(OutputBudget::kBytes / 256));
    EXPECT_FALSE(m_Log.Contains("requested scale <nope>"));
    EXPECT_TRUE(m_Log.Has(kEngine + "Script <Flood> wrote more than 4 MB in one run; " +
                          std::to_string(20000 + 10 - OutputBudget::kBytes / 256) + " further lines were dropped"));

    // A message box of one kind is shown once per run; its repeats end in one line.
    const size_t boxes = frontEnd.Boxes().size();
    EXPECT_EQ(Run(Script("Scales",
                         "void GenerateStructure(Song@ s) { for (int i = 0; i < 500; i++) "
                         "s.GetPart(i % 3).SetScale(\"no such scale \" + i); }"),
                  song),
              ScriptRunResult::Finished);
    // The scale table's own box and the part's.
    ASSERT_EQ(frontEnd.Boxes().size(), boxes + 2);
    EXPECT_EQ(frontEnd.Boxes().back().text, "requested scale <no such scale 0> not found...");
    EXPECT_EQ(said("Warning: requested scale <no such scale "), 500) << "the log keeps every one";
    EXPECT_TRUE(
        m_Log.Has(kEngine + "Script <Scales>: Warning: requested scale <...> not found... (repeated 499 times)"));

    // Per run: the next one shows its box again.
    EXPECT_EQ(Run(Script("Again", "void GenerateStructure(Song@ s) { s.GetPart(0).SetScale(\"gone\"); }"), song),
              ScriptRunResult::Finished);
    EXPECT_EQ(frontEnd.Boxes().size(), boxes + 4);
    song->Release();
}

TEST_F(ScriptBudgets, WhatTheRunsOfARegenerationKeepIsBoundedAndLeavesRoomForTheNext)
{
    SetDefaultScriptStepBudget(uint64_t{1} << 40);
    ScriptMemoryGuard::SetRegenerationBudget(size_t{64} << 20);
    BeginScriptRegeneration();
    // Each floods a phrase of its own and keeps what it wrote there when it is stopped.
    Song* song = new Song();
    song->SetUniqueParts(1);
    UniquePart* unique = song->GetUniquePart(0);
    unique->SetUniquePhrases(7);
    auto script = [](int phrase, const std::string& loop) {
        return "void GenerateStructure(Song@ s) { UniquePhrase@ p = s.GetUniquePart(0).GetUniquePhrase(" +
               std::to_string(phrase) + "); " + loop + " p.AddEvent(CreateTime(0, 0), CreateTime(0, 1)); }";
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Run(Script("Flood" + std::to_string(i), script(i, "while (true)")), song), ScriptRunResult::Aborted);
    EXPECT_TRUE(m_Log.Has(kEngine + "Script <Flood0> used more than 32 MB of memory and was stopped"));
    // Late in the update, the message says that the update's earlier runs are what left no room.
    EXPECT_TRUE(m_Log.Contains(kEngine + "Script <Flood5> was stopped for memory: the scripts of this update already "
                                         "keep "));
    EXPECT_TRUE(m_Log.Contains(" of the 64 MB they may keep together"));
    EXPECT_LE(ScriptMemoryGuard::RegenerationKept(), size_t{64} << 20);
    size_t events = 0;
    for (int i = 0; i < 6; ++i)
        events += unique->GetUniquePhrase(i)->m_Events.size();
    EXPECT_LE(events * sizeof(Event), size_t{64} << 20);

    // A script after the floods still writes what it needs.
    EXPECT_EQ(Run(Script("Modest", script(6, "for (int i = 0; i < 1000; i++)")), song), ScriptRunResult::Finished);
    EXPECT_EQ(unique->GetUniquePhrase(6)->GetEvents(), 1000);
    song->Release();
}

TEST_F(ScriptBudgets, ARunCutAtAnyStepLeavesTheEngineSound)
{
    // A call that runs while the caller's arguments of another call are half made
    // (the string constant is passed, the second argument is still being computed):
    // a run cut anywhere inside it must unwind them, not free what the stack held.
    const ScriptEntry& nested = Script("Nested",
                                       "int Tonic(int key) { return key > 7 ? key + 48 : key + 60; }\n"
                                       "string Digits(Song@ s) {\n"
                                       "    int home = Tonic(s.GetParts());\n"
                                       "    string d = \"\";\n"
                                       "    for (int k = 0; k < 12; k++) d += (Tonic(k) - home) / 12 + 1;\n"
                                       "    return d;\n"
                                       "}\n"
                                       "void GenerateStructure(Song@ s) {\n"
                                       "    s.SetParts(2);\n"
                                       "    s.AddRenderEvent(\"x\", 0, 0, 0, 1, 0, CreateTime(0, 0), 1);\n"
                                       "    for (int i = 0; i < 3; i++) s.SetParam(\"registers\", Digits(s));\n"
                                       "    Log(\"registers \" + Digits(s));\n"
                                       "}\n");
    for (uint64_t steps = 1; steps <= 80; ++steps) {
        SetDefaultScriptStepBudget(steps);
        BeginScriptRegeneration();
        Song* song = new Song();
        const ScriptRunResult result = Run(nested, song);
        EXPECT_TRUE(result == ScriptRunResult::Aborted || result == ScriptRunResult::Finished) << steps;
        song->Release();
    }
    SetDefaultScriptStepBudget(1000000);
    BeginScriptRegeneration();
    Song* song = new Song();
    EXPECT_EQ(Run(nested, song), ScriptRunResult::Finished);
    song->Release();
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: registers 111111111111"));
}

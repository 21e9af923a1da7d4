// The render stage on several threads must give what the render parts give
// one after another on one thread: the notes, the log and message lines in
// their order, and the random stream left behind; a run that throws or would
// change the song is made again in order; a script that does not declare its
// runs independent stays on one thread and keeps what its runs leave in its
// variables.
#include "pipeline/PipelineTestApp.h"

#include "base/Random.h"
#include "model/RenderEvent.h"
#include "pipeline/SongStages.h"
#include "pipeline/StageWorkers.h"
#include "script/ScriptMemoryGuard.h"
#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using namespace pipeline_test;

// Every run logs and draws; with the declaration each run starts with g_Runs at 0.
constexpr const char* kIndependent = R"(
const bool kIndependentRuns = true;
int g_Runs = 0;
string g_Seen = "";
void Render(RenderPart@ r)
{
    g_Runs++;
    g_Seen += "x";
    if (r.GetParam("throw") == "1")
        r.GetEventStart(-5);
    // Caught: the refusal on a worker must still send the run back to be made in order.
    if (r.GetParam("change") == "1") {
        try {
            r.GetUniquePart().SetEventPitch(0, 40 + r.GetEndBar());
            Log("changed");
        } catch {
        }
    }
    if (r.GetParam("flood") == "1") {
        for (int k = 0; k < 150000; k++)
            r.AddNote(CreateTime(0, 0), CreateTime(0, 1), 60, 1);
    }
    Log("bars " + r.GetStartBar() + ".." + r.GetEndBar() + " run " + g_Runs + " " + g_Seen + " draw " + RndInt(0, 999));
    int first = r.GetUniquePart().GetEventPitch(0);
    for (int i = 0; i < r.GetEvents(); i++)
        r.AddNote(r.GetEventStart(i), r.GetEventEnd(i), first + r.GetEventPitch(i) % 12, 50 + g_Runs * 10 + RndInt(0, 20));
}
)";

// The same without the declaration: the count goes on from run to run.
constexpr const char* kCarrying = R"(
int g_Runs = 0;
void Render(RenderPart@ r)
{
    g_Runs++;
    Log("run " + g_Runs);
    for (int i = 0; i < r.GetEvents(); i++)
        r.AddNote(r.GetEventStart(i), r.GetEventEnd(i), r.GetEventPitch(i), g_Runs);
}
)";

ScriptEntry* LoadRenderScript(const std::string& name, const char* text)
{
    App& app = TestApp();
    if (ScriptEntry* known = app.Scripts().FindScript(Render, name); known && known->m_Name == name)
        return known;
    const std::filesystem::path file = ProgramFolderCopy() / (name + ".as");
    std::ofstream(file) << text;
    if (!app.LoadScript(Render, file))
        return nullptr;
    return app.Scripts().At(Render, app.Scripts().Count(Render) - 1);
}

struct StageResult {
    std::string m_Notes;
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Messages;
    uint32_t m_RandomState = 0;
    int32_t m_Seed = 0;
    size_t m_Kept = 0;  // what the update's runs keep, in bytes
    StageWorkersReport m_Report;
};

// The part stages and the render stage again (the arrangement kept), on `threads` threads.
StageResult Render(Song& song, int threads)
{
    SetStageWorkers(threads);
    SetStageWorkersFrom(1);
    testing_support::RecordingFrontEnd frontEnd;
    StageResult result;
    RunPartStages(song);
    {
        LogSince log;
        RenderStage(song);
        result.m_Log = log.Lines();
    }
    result.m_Report = LastStageWorkersReport(WorkerStage::Render);
    result.m_RandomState = RandomState();
    result.m_Seed = CurrentSeed();
    result.m_Kept = ScriptMemoryGuard::RegenerationKept();
    result.m_Messages = frontEnd.Messages();
    for (const RenderPart* r : song.m_RenderParts)
        result.m_Notes += EventsText(r->m_Notes) + "\n";
    SetStageWorkers(0);
    SetStageWorkersFrom(kStageWorkersFrom);
    return result;
}

void ExpectSameStage(const StageResult& one, const StageResult& many)
{
    EXPECT_EQ(one.m_Notes, many.m_Notes);
    EXPECT_EQ(one.m_Log, many.m_Log);
    EXPECT_EQ(one.m_Messages, many.m_Messages);
    EXPECT_EQ(one.m_RandomState, many.m_RandomState);
    EXPECT_EQ(one.m_Seed, many.m_Seed);
    EXPECT_EQ(one.m_Report.m_Threads, 0);
}

// A song of the fixture whose every render event plays `script`, with `parameter` set on
// the second event (or on every one).
Project* SongOf(ScriptEntry* script, const std::string& parameter = "", bool everyEvent = false)
{
    Project* project = NewCurrentProject("abacus", 9, "band", 10);
    project->RunScripts(true);
    Song& song = *project->m_Song;
    for (RenderEvent& event : song.m_RenderEvents)
        event.m_Script = script;
    for (size_t e = 0; e < song.m_RenderEvents.size() && !parameter.empty(); ++e)
        if (everyEvent || e == 1)
            song.m_RenderEvents[e].m_Parameters[parameter] = std::string("1");
    return project;
}

TEST(StageWorkers, ManyThreadsGiveWhatOneGives)
{
    ScriptEntry* script = LoadRenderScript("independent runs", kIndependent);
    ASSERT_NE(script, nullptr);
    Song& song = *SongOf(script)->m_Song;
    ASSERT_GT(song.m_RenderParts.size(), 4u);
    Render(song, 1);  // what the process makes once, at the first run of anything, is made now
    const StageResult one = Render(song, 1);
    const StageResult many = Render(song, 4);
    ExpectSameStage(one, many);
    EXPECT_EQ(many.m_Report.m_Threads, 4);
    EXPECT_EQ(many.m_Report.m_TakenOver, song.m_RenderParts.size());
    EXPECT_EQ(many.m_Report.m_MadeAgain, 0u);
    // The runs' memory account holds what the scripts keep and nothing of the program's
    // own (the module copies, the lines held back for the take-over).
    EXPECT_EQ(one.m_Kept, many.m_Kept);
    // Every run began from the variables' first values, on either path.
    for (const std::string& line : many.m_Log) {
        if (line.find("MESSAGE FROM SCRIPT: bars") == 0) {
            EXPECT_NE(line.find(" run 1 x draw "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(many.m_Messages.size(), song.m_RenderParts.size());
}

// A run that throws, or one that would change the unique part the others read, is made
// again in order with every render part after it: the song, the log and the messages are
// those of one thread (the change reaches the later runs).
TEST(StageWorkers, ARunThatThrowsOrChangesTheSongIsMadeAgainInOrder)
{
    ScriptEntry* script = LoadRenderScript("independent runs", kIndependent);
    ASSERT_NE(script, nullptr);
    for (const char* parameter : {"throw", "change"}) {
        SCOPED_TRACE(parameter);
        Song& song = *SongOf(script, parameter)->m_Song;
        const StageResult one = Render(song, 1);
        const StageResult many = Render(song, 4);
        ExpectSameStage(one, many);
        EXPECT_EQ(many.m_Report.m_Threads, 4);
        EXPECT_GT(many.m_Report.m_MadeAgain, 0u);
        EXPECT_EQ(many.m_Report.m_TakenOver + many.m_Report.m_MadeAgain, song.m_RenderParts.size());
        // In order the change is made, as it always was.
        if (std::string(parameter) == "change") {
            EXPECT_NE(std::find(one.m_Log.begin(), one.m_Log.end(), "MESSAGE FROM SCRIPT: changed"), one.m_Log.end());
        }
    }
}

// Runs that keep many notes: on workers each may use a share of what the update has left,
// so a run that needs more is made again in order, where the account stops the runs as
// it would have stopped them one after another.
TEST(StageWorkers, RunsThatFloodTheSongAreStoppedAsInOrder)
{
    ScriptEntry* script = LoadRenderScript("independent runs", kIndependent);
    ASSERT_NE(script, nullptr);
    Song& song = *SongOf(script, "flood", true)->m_Song;
    const size_t budget = ScriptMemoryGuard::RegenerationBudget();
    ScriptMemoryGuard::SetRegenerationBudget(size_t{64} << 20);
    const StageResult one = Render(song, 1);
    const StageResult many = Render(song, 2);
    ScriptMemoryGuard::SetRegenerationBudget(budget);
    ExpectSameStage(one, many);
    EXPECT_GT(many.m_Report.m_TakenOver, 0u);
    EXPECT_GT(many.m_Report.m_MadeAgain, 0u);
    bool stopped = false;
    for (const std::string& line : one.m_Messages)
        stopped = stopped || line.find("was stopped") != std::string::npos;
    EXPECT_TRUE(stopped);
}

TEST(StageWorkers, AScriptWithoutTheDeclarationStaysOnOneThreadAndKeepsItsVariables)
{
    ScriptEntry* script = LoadRenderScript("carrying runs", kCarrying);
    ASSERT_NE(script, nullptr);
    Song& song = *SongOf(script)->m_Song;
    const StageResult many = Render(song, 4);
    EXPECT_EQ(many.m_Report.m_Threads, 0);
    // The count went on: the last run's line says how many ran before it in this process.
    int runs = 0;
    for (const std::string& line : many.m_Log)
        if (line.find("MESSAGE FROM SCRIPT: run ") == 0)
            runs = std::stoi(line.substr(25));
    EXPECT_GE(runs, static_cast<int>(song.m_RenderParts.size()));
}

}  // namespace

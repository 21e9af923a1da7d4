// The shipped stage scripts declare their runs independent, so a large song's
// unique parts, parts and render parts are made on several threads. They must
// all be taken over (none may throw or reach for the shared song), and the
// song must be the one the items give one after another on one thread. Items
// that throw, choose a script the workers have no copy of, reach for what
// other items read or ask for a message box are made again in order, with
// the same song, log, messages and boxes as on one thread.
#include "music/LibraryApp.h"

#include "catalogue/ScriptEntry.h"
#include "model/Part.h"
#include "model/RenderEvent.h"
#include "model/RenderPart.h"
#include "model/Song.h"
#include "model/Track.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"
#include "pipeline/StageWorkers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace music_test;

namespace {

std::string NotesOf(const Song& song)
{
    std::string text;
    for (const Track& track : song.m_Tracks) {
        text += track.m_Name + ":";
        for (const Note& n : track.m_Notes) {
            text += ' ';
            text += std::to_string(n.pitch) + "/" + std::to_string(n.velocity) + "@" + std::to_string(n.start.m_Bar) +
                    ":" + std::to_string(n.start.m_Pos) + "-" + std::to_string(n.end.m_Bar) + ":" +
                    std::to_string(n.end.m_Pos);
        }
        text += "\n";
    }
    return text;
}

struct Generation {
    std::string m_Notes;
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Messages;
    size_t m_Boxes = 0;
    StageWorkersReport m_Reports[kWorkerStages];
};

std::vector<std::string> LinesFrom(std::streamoff start)
{
    std::ifstream in(Log::Instance().Path(), std::ios::binary);
    in.seekg(start);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The project's song made again on `threads` threads, every stage on workers where it may be.
Generation Generate(Project& project, int threads)
{
    SetStageWorkers(threads);
    SetStageWorkersFrom(1);
    const auto logStart = static_cast<std::streamoff>(std::filesystem::file_size(Log::Instance().Path()));
    const size_t messagesStart = Boxes().Messages().size();
    const size_t boxesStart = Boxes().Boxes().size();
    project.RunScripts(true);
    Generation generation;
    generation.m_Notes = NotesOf(*project.m_Song);
    generation.m_Log = LinesFrom(logStart);
    const std::vector<std::string> messages = Boxes().Messages();
    generation.m_Messages.assign(messages.begin() + static_cast<std::ptrdiff_t>(messagesStart), messages.end());
    generation.m_Boxes = Boxes().Boxes().size() - boxesStart;
    for (int stage = 0; stage < kWorkerStages; ++stage)
        generation.m_Reports[stage] = LastStageWorkersReport(static_cast<WorkerStage>(stage));
    SetStageWorkers(0);
    SetStageWorkersFrom(kStageWorkersFrom);
    return generation;
}

void ExpectSame(const Generation& one, const Generation& many)
{
    EXPECT_EQ(one.m_Notes, many.m_Notes);
    EXPECT_EQ(one.m_Log, many.m_Log);
    EXPECT_EQ(one.m_Messages, many.m_Messages);
    EXPECT_EQ(one.m_Boxes, many.m_Boxes);
    for (const StageWorkersReport& report : one.m_Reports)
        EXPECT_EQ(report.m_Threads, 0);
}

ScriptEntry* LoadScript(int category, const std::string& name, const char* text)
{
    App& app = LibraryApp();
    if (ScriptEntry* known = app.Scripts().FindScript(category, name); known && known->m_Name == name)
        return known;
    const std::filesystem::path file = ProgramFolderCopy() / (name + ".as");
    std::ofstream(file) << text;
    if (!app.LoadScript(category, file))
        return nullptr;
    return app.Scripts().At(category, app.Scripts().Count(category) - 1);
}

// Sets the event pitches; throws for some unique parts.
constexpr const char* kThrowingMelody = R"(
const bool kIndependentRuns = true;
void CreateMelody(UniquePart@ u)
{
    for (int i = 0; i < u.GetEvents(); i++)
        u.SetEventPitch(i, (i * 5 + u.GetMetrum()) % 14);
    if (u.GetScriptMelodySeed() % 3 == 1)
        u.GetEventStart(-1);
}
)";

// Two phrases of four bars; some unique parts choose another harmony script.
constexpr const char* kSwitchingStructure = R"(
const bool kIndependentRuns = true;
void GenerateInnerStructure(UniquePart@ u)
{
    u.SetSentences(1);
    u.GetSentence(0).SetPhrases(2);
    u.GetSentence(0).GetPhrase(0).SetUniquePhrase(0);
    u.GetSentence(0).GetPhrase(1).SetUniquePhrase(0);
    u.SetUniquePhrases(1);
    u.GetUniquePhrase(0).SetBars(4);
    if (u.GetScriptStructureSeed() % 2 != 0)
        u.SetScriptHarmony("Jazz Sevenths");
}
)";

// Copies the unique part's events; some parts change what the other parts read.
constexpr const char* kReachingOrnament = R"(
const bool kIndependentRuns = true;
void Ornament(UniquePart@ u, Part@ p)
{
    if (p.GetArrHint() == 3)
        u.SetEventPitch(0, u.GetEventPitch(0) + 1);
    if (p.GetArrHint() == 0)
        p.SetUniquePart(p.GetUniquePart());
    for (int i = 0; i < u.GetEvents(); i++)
        p.AddEvent(u.GetEventStart(i), u.GetEventEnd(i), u.GetEventPitch(i));
}
)";

// Asks for a scale that does not exist in some parts: a warning box each time.
constexpr const char* kScaleOrnament = R"(
const bool kIndependentRuns = true;
void Ornament(UniquePart@ u, Part@ p)
{
    if (p.GetArrHint() == 2)
        p.SetScale("no such scale");
    for (int i = 0; i < u.GetEvents(); i++)
        p.AddEvent(u.GetEventStart(i), u.GetEventEnd(i), p.ComputePitch(u.GetEventPitch(i)));
}
)";

}  // namespace

TEST(StagesOnWorkers, ShippedScriptsGiveTheSameSongOnManyThreads)
{
    App& app = LibraryApp();
    for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
        ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
        SCOPED_TRACE(arrangement->m_Name);
        ScriptEntry* structure = app.Scripts().At(Structure, a % app.Scripts().Count(Structure));
        Project* project = new Project(structure, 5 + a, arrangement, 6 + a, true);
        const Generation one = Generate(*project, 1);
        const Generation many = Generate(*project, 4);
        ExpectSame(one, many);
        const size_t counts[] = {project->m_Song->m_UniqueParts.size(), project->m_Song->m_Parts.size(),
                                 project->m_Song->m_RenderParts.size()};
        for (int stage = 0; stage < kWorkerStages; ++stage) {
            SCOPED_TRACE(stage);
            EXPECT_GT(many.m_Reports[stage].m_Threads, 1);
            EXPECT_EQ(many.m_Reports[stage].m_TakenOver, counts[stage]);
            EXPECT_EQ(many.m_Reports[stage].m_MadeAgain, 0u);
        }
    }
}

TEST(StagesOnWorkers, ItemsThatCannotBeMadeOnAWorkerAreMadeAgainInOrder)
{
    App& app = LibraryApp();
    struct Case {
        int m_Category;
        const char* m_Name;
        const char* m_Text;
        WorkerStage m_Stage;
    };
    const Case cases[] = {
        {Melody, "Throwing Melody", kThrowingMelody, WorkerStage::UniqueParts},
        {InnerStructure, "Switching Structure", kSwitchingStructure, WorkerStage::UniqueParts},
        {Ornamentation, "Reaching Ornament", kReachingOrnament, WorkerStage::Ornamentation},
        {Ornamentation, "Scale Ornament", kScaleOrnament, WorkerStage::Ornamentation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ScriptEntry* script = LoadScript(c.m_Category, c.m_Name, c.m_Text);
        ASSERT_NE(script, nullptr);
        Project* project = new Project(app.Scripts().FindScript(Structure, "Rondo ABACA"), 4,
                                       app.Scripts().FindScript(Arrangement, "Piano Solo"), 5, true);
        // The same scripts and seeds before each generation (an inner structure changes them).
        auto prepare = [&] {
            const std::vector<UniquePart*>& uniques = project->m_Song->m_UniqueParts;
            for (size_t u = 0; u < uniques.size(); ++u) {
                uniques[u]->SetStageScript(c.m_Category, script);
                // Seeds in turn odd and even (the scripts above choose by them).
                uniques[u]->SetStageSeed(InnerStructure, 10 + static_cast<int>(u));
                uniques[u]->SetStageSeed(Melody, 20 + static_cast<int>(u));
                if (c.m_Category == InnerStructure)
                    uniques[u]->SetStageScript(Harmony, app.Scripts().FindScript(Harmony, "Circle of Fifths"));
            }
            for (size_t i = 0; i < project->m_Song->m_Parts.size(); ++i)
                project->m_Song->m_Parts[i]->m_ArrHint = static_cast<int>(i % 4);
        };
        prepare();
        const Generation one = Generate(*project, 1);
        prepare();
        const Generation many = Generate(*project, 4);
        ExpectSame(one, many);
        EXPECT_GT(many.m_Reports[static_cast<int>(c.m_Stage)].m_MadeAgain, 0u);
        // The boxes open on the user-interface thread, in the song's order.
        if (c.m_Text == kScaleOrnament) {
            EXPECT_GT(one.m_Boxes, 0u);
        }
        // In order a script may change what it reaches, as it always could.
        for (const std::string& line : one.m_Messages)
            EXPECT_EQ(line.find("Reaching Ornament> stopped"), std::string::npos) << line;
    }
}

// The pipeline end to end on the fixture scripts: stage order and seeds,
// reproducibility, previews, skipped stages and the harmony check.
#include "pipeline/PipelineTestApp.h"

#include "base/Random.h"
#include "catalogue/ScriptCategory.h"

#include <gtest/gtest.h>

namespace {

using namespace pipeline_test;

// Reproducibility is checked in three ways: a second project from the same pair of seeds, a rerun
// of the scripts inside that project, and a changed seed that must give something else.
TEST(Generation, SameProjectTwiceGivesTheSameSong)
{
    Project* first = NewCurrentProject("abacus", 1234, "band", 99);
    // The song is kept as text before the second project is made, so the later comparisons need
    // nothing from the first project.
    const std::string once = Snapshot(*first->m_Song);
    Project* second = NewCurrentProject("abacus", 1234, "band", 99);
    EXPECT_EQ(App::Instance().CurrentProject(), second);
    EXPECT_EQ(Snapshot(*second->m_Song), once);

    // Regenerating from the stored seeds changes nothing either.
    second->RunScripts(true);
    EXPECT_EQ(Snapshot(*second->m_Song), once);

    // Everything was generated, so the comparison means something ...
    const Song& song = *second->m_Song;
    // These counts are asserted rather than expected, because the lines below index into the lists
    // and must not run on a song that came out too small.
    ASSERT_EQ(song.m_UniqueParts.size(), 2u);
    ASSERT_EQ(song.m_Parts.size(), 3u);
    EXPECT_FALSE(song.m_UniqueParts[0]->m_Events.empty());
    EXPECT_FALSE(song.m_UniqueParts[0]->m_Harmony.empty());
    ASSERT_EQ(song.m_Tracks.size(), 3u);
    EXPECT_FALSE(song.m_Tracks[0].m_Notes.empty());
    EXPECT_EQ(song.m_RenderEvents.size(), 3u);
    EXPECT_EQ(song.m_TempoMods.size(), 1u);
    // ... and another seed gives another song.
    NewCurrentProject("abacus", 1235, "band", 99);
    // Only the first seed moves, from 1234 to 1235, while the other stays at 99. The difference
    // therefore comes from that seed alone.
    EXPECT_NE(Snapshot(*App::Instance().CurrentProject()->m_Song), once);
}

TEST(Generation, OccurrencesOfOneUniquePartGetTheSameDraws)
{
    const Song& song = *NewCurrentProject("abacus", 77, "band", 3)->m_Song;
    ASSERT_EQ(song.m_Parts.size(), 3u);
    // Parts 0 and 2 play unique part 0 with the same settings; the ornamentation
    // draws an octave per note, so only a fresh seed per part makes them equal.
    ASSERT_FALSE(song.m_Parts[0]->m_Events.empty());
    // The lists are compared as text. Part 0 was asserted non-empty first, since two empty lists
    // would also count as equal.
    EXPECT_EQ(EventsText(song.m_Parts[0]->m_Events), EventsText(song.m_Parts[2]->m_Events));

    // Render parts of one render event start from its seed: the render event over
    // the whole song renders parts 0 and 2 alike, random loudness included.
    std::vector<const RenderPart*> melody;
    // Render parts of all render events share one list, so those of event 0 are picked out by its
    // index. There must be three, one for each part, which makes melody[0] and melody[2] the
    // renderings of parts 0 and 2.
    for (const RenderPart* r : song.m_RenderParts)
        if (r->m_RenderEvent == 0)
            melody.push_back(r);
    ASSERT_EQ(melody.size(), 3u);
    ASSERT_FALSE(melody[0]->m_Notes.empty());
    EXPECT_EQ(EventsText(melody[0]->m_Notes), EventsText(melody[2]->m_Notes));
}

TEST(Generation, ArrangementMakesTracksOnTheirChannels)
{
    const Song& song = *NewCurrentProject("abacus", 5, "band", 6)->m_Song;
    ASSERT_EQ(song.m_Tracks.size(), 3u);
    EXPECT_EQ(song.m_Tracks[0].m_Channel, 0);
    // Channels count from zero, so 9 is the one General MIDI reserves for percussion. The other
    // two tracks have their own index as channel, 0 and 2.
    EXPECT_EQ(song.m_Tracks[1].m_Channel, 9);  // "drums"
    EXPECT_EQ(song.m_Tracks[2].m_Channel, 2);
    EXPECT_EQ(song.m_Tracks[1].m_Volume, 127);
    ASSERT_EQ(song.m_RenderEvents.size(), 3u);
    EXPECT_EQ(song.m_RenderEvents[0].GetParam("style"), "legato");
    EXPECT_EQ(Name(song.m_RenderEvents[1].m_Script), "drums");
    // Track notes are in beat time, sorted by start.
    for (const Track& t : song.m_Tracks)
        for (size_t i = 1; i < t.m_Notes.size(); ++i)
            EXPECT_LE(CompareTimes(t.m_Notes[i - 1].start, t.m_Notes[i].start), 0) << t.m_Name;
    // Drums: one kick per bar of the song, on each bar's first beat.
    EXPECT_EQ(song.m_Tracks[1].m_Notes.size(), static_cast<size_t>(song.GetBars()));
}

TEST(Generation, StagesRunInOrderWithTheirLogLines)
{
    // The log mark has to be set before the project is made, because the first line looked for is
    // written at the very start of the generation.
    LogSince log;
    const Song& song = *NewCurrentProject("abacus", 42, "band", 43)->m_Song;
    const UniquePart& first = *song.m_UniqueParts[0];
    // The counts in the expected lines are read from the finished song, so the test holds for
    // whatever the seed draws and still ties each logged number to the real result.
    const std::string phrases = std::to_string(first.m_UniquePhrases.size());
    std::string missing;
    // The list holds landmarks, not the whole log: the stages inside unique part 1 and the
    // ornamentation on part 1, for example, are not named in it.
    EXPECT_TRUE(log.InOrder({"Creating new project...",
                             "Generating project structure...",
                             "Running scripts...",
                             " Unique Parts = 2, Parts = 3",
                             "Running scripts on unique part 0...",
                             " Inner structure...",
                             " Inner structure... ( linking )",
                             " Rhythm on 0 up / " + phrases + "...",
                             " - out = " + std::to_string(first.m_UniquePhrases[0]->m_Events.size()) + " events",
                             " Rhythm... ( linking )",
                             " - out = " + std::to_string(first.m_Events.size()) + " events in whole up",
                             " Harmony...",
                             " Melody...",
                             "Running scripts on unique part 0... DONE",
                             "Running scripts on unique part 1...",
                             "Running scripts on unique part 1... DONE",
                             "Running ornamentation on part 0...",
                             "Running ornamentation on part 0... DONE",
                             "Running ornamentation on part 2...",
                             "Running ornamentation on part 2... DONE",
                             "Generating project arrangement..."},
                            &missing))
        << "missing or out of order: " << missing;
}

TEST(Generation, PreviewStopsBeforeTheArrangementAndStaysOutOfTheApp)
{
    Project* current = NewCurrentProject("abacus", 8, "band", 9);
    // The preview gets the same scripts and seeds as the current project and differs in the last
    // argument, so the two songs can be compared directly below.
    Project preview(Script(0, "abacus"), 8, Script(6, "band"), 9, false);
    EXPECT_EQ(App::Instance().CurrentProject(), current);
    const Song& song = *preview.m_Song;
    EXPECT_EQ(song.m_UniqueParts.size(), 2u);
    EXPECT_FALSE(song.m_Parts[0]->m_Events.empty());
    EXPECT_TRUE(song.m_Tracks.empty());
    EXPECT_TRUE(song.m_RenderEvents.empty());
    EXPECT_TRUE(song.m_RenderParts.empty());
    EXPECT_GT(preview.LengthSeconds(), 0);
    // Same seeds, same structure as the full project.
    EXPECT_EQ(song.m_Tempo, current->m_Song->m_Tempo);
    // The current project went on through its arrangement and the preview did not, yet the events
    // of the part agree: they are settled before that stage.
    EXPECT_EQ(EventsText(song.m_Parts[1]->m_Events), EventsText(current->m_Song->m_Parts[1]->m_Events));
    EXPECT_EQ(preview.m_Title, "Random Song");
    EXPECT_EQ(preview.m_Author, "Enter author here");
    EXPECT_EQ(preview.m_Notes, "Enter you notes here");
}

TEST(Generation, TempoIsDrawnAfterTheStructure)
{
    // Without a structure script the tempo draw is the first draw after seeding.
    TestApp();
    for (int seed : {1, 2, 3, 4, 5, 6, 100, -9}) {
        // The expected tempo is worked out by repeating the draws from the same seed. It must be
        // done before the project is made, since both use the one shared generator.
        SetSeed(seed);
        const int r = RandomDraw();
        // The first draw picks the case by its remainder: 0 gives 120 with no second draw, 1 gives
        // 90 plus a second draw modulo 60, and the rest 50 plus one modulo 160. A second draw of
        // 125 would give 95 or 175.
        const int expected = r % 3 == 0 ? 120 : r % 3 == 1 ? 90 + RandomDraw() % 60 : 50 + RandomDraw() % 160;
        Project preview(nullptr, seed, nullptr, 0, false);
        EXPECT_EQ(preview.m_Song->m_Tempo, expected) << "seed " << seed;
        EXPECT_EQ(preview.m_Song->GetParts(), 0);
    }
}

TEST(Generation, StageWithoutScriptIsSkippedWithALogLine)
{
    LogSince log;
    Project* project = new Project(Script(0, "abacus"), 3, nullptr, 0, true);
    EXPECT_TRUE(log.Has("No Arrangement script: stage skipped"));
    EXPECT_TRUE(project->m_Song->m_Tracks.empty());
    EXPECT_FALSE(project->m_Song->m_Parts[0]->m_Events.empty());

    // A fresh mark, so that lines logged for the first project cannot satisfy the checks on the
    // second.
    LogSince again;
    new Project(nullptr, 3, Script(6, "band"), 4, true);
    EXPECT_TRUE(again.Has("No Structure script: stage skipped"));
    // A missing structure script does not end the run: the arrangement stage is still reached,
    // with a song that has no parts.
    EXPECT_TRUE(again.Has("Generating project arrangement..."));
}

TEST(Generation, HarmonyScriptWithoutItsEntryShowsTheBoxAndMelodyStillRuns)
{
    App& app = TestApp();
    AngelScript::asIScriptModule* module =
        app.Engine()->GetModule("harmony without entry", AngelScript::asGM_ALWAYS_CREATE);
    // The script is valid and must build, but it lacks the function the harmony stage looks for.
    // The failure is thus the lookup of the entry, not a compile error.
    const char* text = "void Nothing(UniquePart@ u) {}";
    ASSERT_GE(module->AddScriptSection("script", text), 0);
    ASSERT_GE(module->Build(), 0);
    auto entry = std::make_unique<ScriptEntry>();
    entry->m_Name = "no entry";
    entry->m_Module = "harmony without entry";
    // The catalogue takes over the entry; the plain pointer is kept to assign it to the unique
    // parts and to remove it at the end.
    ScriptEntry* broken = app.Scripts().Append(Harmony, std::move(entry));

    Project* project = NewCurrentProject("abacus", 21, "band", 22);
    // The project was first generated with its usual scripts. Only then is each unique part
    // switched to the broken one, so the rerun below is what meets it.
    for (UniquePart* u : project->m_Song->m_UniqueParts)
        u->m_HarmonyScript = broken;
    testing_support::RecordingFrontEnd frontEnd;
    LogSince log;
    project->RunScripts(false);

    const auto boxes = frontEnd.Boxes();
    ASSERT_EQ(boxes.size(), 2u);  // once per unique part
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Can not find GenerateHarmony");
    EXPECT_EQ(boxes[0].style, MB_OK);
    EXPECT_TRUE(log.InOrder({" Harmony...", " Melody...", " Harmony...", " Melody..."}));
    // The failed stage leaves the harmony empty, even if the earlier run had filled it.
    EXPECT_TRUE(project->m_Song->m_UniqueParts[0]->m_Harmony.empty());

    // Leave the catalogue as the other tests expect it.
    for (UniquePart* u : project->m_Song->m_UniqueParts)
        u->m_HarmonyScript = Script(Harmony, "chords");
    // The unique parts are pointed back to a working script before this, so none of them still
    // refers to the entry when it goes. Its module is discarded last.
    app.Scripts().RemoveScript(broken);
    app.Engine()->DiscardModule("harmony without entry");
}

TEST(Generation, UsesScriptCoversEveryStageChoice)
{
    const Project& project = *NewCurrentProject("abacus", 31, "band", 32);
    EXPECT_TRUE(project.UsesScript(Script(Structure, "abacus")));
    EXPECT_TRUE(project.UsesScript(Script(Arrangement, "band")));
    EXPECT_TRUE(project.UsesScript(Script(Rhythm, "beats")));
    // Render scripts count as well, although they are chosen by the render events the arrangement
    // makes and not by the project's own two choices.
    EXPECT_TRUE(project.UsesScript(Script(Render, "drums")));
    EXPECT_FALSE(project.UsesScript(Script(Render, "probe")));
    EXPECT_FALSE(project.UsesScript(Script(Structure, "windows")));
    EXPECT_FALSE(project.UsesScript(Script(Arrangement, "window")));
    EXPECT_FALSE(project.UsesScript(nullptr));
}

TEST(Generation, RenderWindowsThroughARenderScript)
{
    // Part 0 covers song bars 0..4, part 1 bars 4..12; the probe renders bars 2..6.
    const Song& song = *NewCurrentProject("windows", 1, "window", 1)->m_Song;
    // The bar numbers expected below follow from this layout, so it is checked first.
    ASSERT_EQ(song.GetPartStartBar(1), 4);
    ASSERT_EQ(song.GetBars(), 12);
    ASSERT_EQ(song.m_RenderParts.size(), 2u);
    const RenderPart& a = *song.m_RenderParts[0];
    const RenderPart& b = *song.m_RenderParts[1];
    EXPECT_EQ(a.m_StartBar, 2);
    EXPECT_EQ(a.m_EndBar, 4);
    EXPECT_EQ(a.GetStartBar(), 2);
    EXPECT_EQ(a.GetEndBar(), 4);
    EXPECT_EQ(b.m_StartBar, 4);
    EXPECT_EQ(b.m_EndBar, 6);
    // The fields count bars from the start of the song, the getters from the start of the part:
    // part 1 begins at bar 4, so 4..6 becomes 0..2. For part 0 both agree, as it begins at bar 0.
    EXPECT_EQ(b.GetStartBar(), 0);
    EXPECT_EQ(b.GetEndBar(), 2);

    // In beat time, with the lead-in bar of 4 beats first: bars 2..4 are beats 12..20,
    // bars 4..6 beats 20..28.
    ASSERT_EQ(song.m_Tracks.size(), 1u);
    const auto& notes = song.m_Tracks[0].m_Notes;
    ASSERT_EQ(notes.size(), 2u);
    // Bar 2 starts at 4 + 2 * 4 = 12 and bar 4 at 4 + 4 * 4 = 20, so the two notes meet exactly
    // where the parts do.
    EXPECT_EQ(TimeText(notes[0].start) + TimeText(notes[0].end), "(12,0)(20,0)");
    EXPECT_EQ(TimeText(notes[1].start) + TimeText(notes[1].end), "(20,0)(28,0)");
    EXPECT_EQ(notes[0].pitch, 60);
}

}  // namespace

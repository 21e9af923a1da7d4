// Re-rolling one stage: the "R" beside a seed of the Part page draws a new seed
// for that stage of that unique part only and regenerates, so everything the
// other stages made stays as it was; "Re-roll arrangement" does the same for the
// arrangement seed.
#include "PageTestSupport.h"

#include "catalogue/ScriptCategory.h"
#include "model/HarmonicEvent.h"
#include "model/Note.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/Track.h"
#include "model/UniquePart.h"
#include "ui/pages/ArrangementPage.h"
#include "ui/pages/PartPage.h"
#include "ui/pianoroll/PianoRollData.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ui_test;
using namespace page_test;

namespace {

// Checks re-rolling through the window's own buttons by comparing snapshots of the song taken
// before and after a click. The three arrays run in parallel: index k names one stage's button,
// its seed field and its stage constant, so their order must stay the same. Helpers flatten seeds,
// harmony and notes into vectors or byte strings that compare with ==. Each test makes a project
// and a window, runs UpdateSong so there is material to compare, then clicks and compares again.
constexpr const char* kButtons[] = {"innerStructureReRollButton", "rhythmReRollButton", "harmonyReRollButton",
                                    "melodyReRollButton", "ornamentationReRollButton"};
constexpr const char* kFields[] = {"innerStructureSeedEdit", "rhythmSeedEdit", "harmonySeedEdit", "melodySeedEdit",
                                   "ornamentationSeedEdit"};
constexpr int kStages[] = {InnerStructure, Rhythm, Harmony, Melody, Ornamentation};

// Looked up anew on each call, because each test makes another project current.
Song& CurrentSong() { return *App::Instance().CurrentProject()->m_Song; }

// Every stage seed of every unique part, in order.
std::vector<int32_t> AllSeeds()
{
    std::vector<int32_t> seeds;
    // Part by part, stages within: stage k of unique part u lands at u * 5 + k, so the melody of
    // the second part is at 5 + 3 = 8.
    for (const UniquePart* u : CurrentSong().m_UniqueParts)
        for (int stage : kStages)
            seeds.push_back(u->StageSeed(stage));
    return seeds;
}

// The harmony of every unique part as bytes: start, basis and chord of each event.
std::string HarmonyBytes()
{
    std::string bytes;
    for (const UniquePart* u : CurrentSong().m_UniqueParts) {
        for (const HarmonicEvent& e : u->m_Harmony) {
            // Field by field rather than the whole struct, whose padding bytes could differ
            // between equal events.
            bytes.append(reinterpret_cast<const char*>(&e.start.m_Bar), sizeof e.start.m_Bar);
            bytes.append(reinterpret_cast<const char*>(&e.start.m_Pos), sizeof e.start.m_Pos);
            bytes.append(reinterpret_cast<const char*>(&e.basis), sizeof e.basis);
            bytes += e.chord;
            // The terminator keeps a chord's text from running into the bytes of the next event.
            bytes += '\0';
        }
        // Marks where a unique part ends, so an event that moved to the neighbouring part changes
        // the result too.
        bytes += '|';
    }
    return bytes;
}

// The notes of `track` that start inside the parts `keep` accepts, as bytes.
template <typename Keep>
std::string NoteBytes(size_t track, Keep keep)
{
    const Song& song = CurrentSong();
    PianoRollData layout;
    // Laid out from the song as it is now, so a call after a regeneration uses the new part
    // bounds.
    layout.Load(&song);
    std::string bytes;
    for (const Note& n : song.m_Tracks[track].m_Notes) {
        // Whole and fractional position add up to one number: 4 and 0.5 give 4.5, comparable with
        // m_StartBeat.
        const double beat = static_cast<double>(n.start.m_Bar) + n.start.m_Pos;
        for (const PianoRollPart& part : layout.Parts()) {
            // The end is exclusive: a note starting exactly on EndBeat() is not counted in that
            // part. Only the start decides, so a note ringing past the end still belongs here.
            if (beat < part.m_StartBeat || beat >= part.EndBeat() || !keep(part.m_UniquePart))
                continue;
            bytes.append(reinterpret_cast<const char*>(&n.start.m_Bar), sizeof n.start.m_Bar);
            bytes.append(reinterpret_cast<const char*>(&n.start.m_Pos), sizeof n.start.m_Pos);
            bytes.append(reinterpret_cast<const char*>(&n.end.m_Bar), sizeof n.end.m_Bar);
            bytes.append(reinterpret_cast<const char*>(&n.end.m_Pos), sizeof n.end.m_Pos);
            bytes.append(reinterpret_cast<const char*>(&n.pitch), sizeof n.pitch);
            bytes.append(reinterpret_cast<const char*>(&n.velocity), sizeof n.velocity);
        }
    }
    return bytes;
}

// Two tabs come before the unique parts, so u = 1 selects tab 3, part B.
void ShowPart(Window& w, int u) { w->Tabs()->setCurrentIndex(2 + u); }

}  // namespace

TEST(ReRollStage, EachButtonChangesOnlyItsOwnSeedAndRegenerates)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    ASSERT_TRUE(w->UpdateSong());
    ShowPart(w, 1);
    auto* page = PageOf<PartPage>(w);
    for (int k = 0; k < PartPage::kRows; ++k) {
        SCOPED_TRACE(kButtons[k]);
        // Read again in each round, since the earlier clicks have already changed their seeds.
        std::vector<int32_t> expected = AllSeeds();
        // UpdateSong above has logged the same line, so the search must start after it.
        const size_t logBefore = LogLines().size();
        Find<QPushButton>(page, kButtons[k])->click();
        const std::vector<int32_t> after = AllSeeds();
        // Holds only while kRows equals the length of kStages.
        const size_t mine = static_cast<size_t>(PartPage::kRows + k);  // unique part B, stage k
        EXPECT_NE(after[mine], expected[mine]);
        EXPECT_EQ(Find<QLineEdit>(page, kFields[k])->text(), QString::number(after[mine]));
        // With the one permitted change copied over, comparing the whole vectors shows that the
        // other seeds stayed.
        expected[mine] = after[mine];
        EXPECT_EQ(after, expected) << "no other seed moves";
        const auto lines = LogLines();
        EXPECT_NE(std::find(lines.begin() + static_cast<long>(logBefore), lines.end(), "UPDATING SONG..."),
                  lines.end());
    }
    EXPECT_TRUE(w->Changed());
}

TEST(ReRollStage, MelodyOfAChangesAsLeadAndNothingOfTheOtherStagesOrParts)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    ASSERT_TRUE(w->UpdateSong());
    const auto ofA = [](int u) { return u == 0; };
    const auto notA = [](int u) { return u != 0; };
    const std::string harmony = HarmonyBytes();
    const std::string leadOfA = NoteBytes(0, ofA);
    std::vector<std::string> others;
    for (size_t t = 0; t < CurrentSong().m_Tracks.size(); ++t)
        others.push_back(NoteBytes(t, notA));
    // Without notes the comparisons below would prove nothing: two empty strings are equal.
    ASSERT_FALSE(leadOfA.empty());
    ASSERT_FALSE(others[0].empty());

    ShowPart(w, 0);
    Find<QPushButton>(PageOf<PartPage>(w), "melodyReRollButton")->click();

    EXPECT_NE(NoteBytes(0, ofA), leadOfA) << "A's lead has other notes";
    EXPECT_EQ(HarmonyBytes(), harmony) << "the harmony of every part stays";
    for (size_t t = 0; t < CurrentSong().m_Tracks.size(); ++t)
        EXPECT_EQ(NoteBytes(t, notA), others[t]) << "track " << t << " outside A";
}

TEST(ReRollStage, ArrangementReRollRegeneratesWithANewArrangementSeedOnly)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    ASSERT_TRUE(w->UpdateSong());
    const std::vector<int32_t> seeds = AllSeeds();
    const std::string harmony = HarmonyBytes();
    const int32_t before = App::Instance().CurrentProject()->m_ArrangementSeed;
    auto* page = PageOf<ArrangementPage>(w);
    const size_t logBefore = LogLines().size();
    Find<QPushButton>(page, "reRollArrangementButton")->click();
    const int32_t after = App::Instance().CurrentProject()->m_ArrangementSeed;
    EXPECT_NE(after, before);
    EXPECT_EQ(Find<QLineEdit>(page, "arrangementSeedEdit")->text(), QString::number(after));
    EXPECT_EQ(AllSeeds(), seeds);
    // Harmony is read per unique part, not per place in the arrangement, so a new order of parts
    // leaves it alone; notes are not compared here.
    EXPECT_EQ(HarmonyBytes(), harmony);
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin() + static_cast<long>(logBefore), lines.end(), "UPDATING SONG..."), lines.end());
    EXPECT_TRUE(w->Changed());
}

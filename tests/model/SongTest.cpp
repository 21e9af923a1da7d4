/*
 * Builds small songs and checks the exact values the song model gives back: bar and beat
 * positions, length in seconds, tempo changes, scales, script use, and the edits that add, copy or
 * remove parts. A part refers to a unique part by index, and the unique part holds the bars and
 * metrum, so many cases change that index or the list behind it and then read the result through
 * the song. Expected values come from small tables worked out by hand, or from replaying the
 * random generator from the same seed. The random state, the current catalogue and the current
 * song source are shared outside the song, so tests set them just before use and clear the last
 * two afterwards.
 */
#include "base/Random.h"
#include "catalogue/ScriptCatalogue.h"
#include "model/AppContext.h"
#include "model/ModelTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace model_test;

namespace {

// GoogleTest builds a new fixture object for each test, so the log member exists before SetUp and
// before the test body starts.
class SongTest : public ::testing::Test {
protected:
    // Scales are looked up by name among those registered, so the tests that expect "minor
    // (doric)" or "minor (harmonic)" to be accepted need this first.
    void SetUp() override { RegisterBuiltInScales(); }
    testing_support::LogInTempFolder m_Log;
};

TEST_F(SongTest, NewPartsTakeTheirDefaultsAndDrawNothing)
{
    Owned<Song> song;
    EXPECT_EQ(song->GetTempo(), 120);
    // Seeding after the song exists limits the check to SetParts: a single draw there would move
    // the state away from 77.
    RandomSeed(77);
    song->SetParts(3);
    EXPECT_EQ(RandomState(), 77u);
    ASSERT_EQ(song->GetParts(), 3);
    for (int i = 0; i < 3; ++i) {
        const Part* p = song->GetPart(i);
        EXPECT_EQ(p->GetUniquePart(), 0);
        EXPECT_EQ(p->GetTempoMod(), 1.0);
        EXPECT_EQ(p->GetTranspose(), 0);
        EXPECT_EQ(p->GetArrHint(), 1);
        EXPECT_EQ(p->GetScale(), "major (natural)");
        EXPECT_EQ(p->m_RefCount.load(), 1);
    }
}

TEST_F(SongTest, PartBarsAreSongBars)
{
    Owned<Song> song;
    MakeSong(*song, {{4, 4}, {2, 3}});
    EXPECT_EQ(song->GetPartStartBar(0), 0);
    // A negative index is answered with bar 0 for both start and end, whereas an index past the
    // last part is an error.
    EXPECT_EQ(song->GetPartStartBar(-5), 0);
    EXPECT_EQ(song->GetPartEndBar(-1), 0);
    // The end bar is exclusive: part 0 covers bars 0 to 3, so its end equals the start of part 1,
    // and 4 + 2 gives the total of 6.
    EXPECT_EQ(song->GetPartEndBar(0), 4);
    EXPECT_EQ(song->GetPartStartBar(1), 4);
    EXPECT_EQ(song->GetPartEndBar(1), 6);
    EXPECT_EQ(song->GetBars(), 6);

    // A part naming no unique part counts no bars.
    song->GetPart(1)->SetUniquePart(9);
    EXPECT_EQ(song->GetBars(), 4);
}

TEST_F(SongTest, BarToBeatGivesTheLeadInBarToTheFirstPart)
{
    Owned<Song> song;
    MakeSong(*song, {{4, 3}, {2, 4}});
    // The first part owns 4 + 1 bars of 3 beats, so bar 5 begins at beat 15. The second part adds
    // 4 beats a bar, giving 19 at bar 6 and 23 at bar 7, where the song ends. Later bars stay at
    // 23, while negative bars run on backwards in the first part's metrum.
    const struct {
        int bar, beat;
    } cases[] = {{0, 0}, {1, 3}, {4, 12}, {5, 15}, {6, 19}, {7, 23}, {100, 23}, {-1, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(song->BarToBeat(c.bar), c.beat) << "bar " << c.bar;
}

// The parts' exact durations at their effective tempi, summed, rounded once: a song of
// many short parts is as long as it plays, and one that plays is never 0 seconds.
TEST_F(SongTest, LengthSumsThePartsExactlyAndRoundsOnce)
{
    // Each of these parts lasts 4 * 60 / (120 * 11.11), about 0.18 seconds. Rounding part by part
    // would turn every one into 0 and lose the whole length.
    const std::vector<PartShape> shortParts(2500, PartShape{1, 4});
    // Seconds are bars * metrum * 60 / (tempo * factor), so 8 bars of 4 at 120 give 32 * 60 / 120
    // = 16; the lead-in bar adds nothing. In the row with two equal parts at tempo 80, each lasts
    // 4.5 seconds, and rounding both up before adding would give 10 instead of 9.
    const struct {
        int tempo;
        std::vector<PartShape> parts;
        std::vector<double> factors;
        int seconds;
    } cases[] = {
        {120, {{8, 4}}, {1.0}, 16},
        {120, {{8, 4}}, {0.75}, 21},                               // 21.33 at 90
        {80, {{2, 3}, {2, 3}}, {1.0, 1.0}, 9},                     // 4.5 twice
        {52, {{13, 4}}, {1.0}, 60},                                // exactly 60
        {120, {{8, 4}}, {0.93}, 17},                               // 32 beats at 111.6 (not cut to 111): 17.2
        {120, {{8, 4}, {8, 4}}, {0.0, 1.0}, 16},                   // an effective tempo of 0 counts no time
        {120, {{8, 4}}, {0.005}, 0},                               // 0.6 beats a minute: no tempo to play at
        {120, {{1, 1}}, {10.0}, 1},                                // 0.05 s: a song that plays lasts a second
        {120, shortParts, std::vector<double>(2500, 11.11), 450},  // 0.18 s each, 450.05 in all
    };
    for (const auto& c : cases) {
        Owned<Song> song;
        MakeSong(*song, c.parts);
        song->m_Tempo = c.tempo;
        for (size_t i = 0; i < c.factors.size(); ++i)
            song->GetPart(static_cast<int>(i))->SetTempoMod(c.factors[i]);
        EXPECT_EQ(song->GetLengthSeconds(), c.seconds) << "tempo " << c.tempo << ", " << c.parts.size() << " parts";
    }
}

TEST_F(SongTest, TempoModsBecomeTimelineBars)
{
    // The stored bar is the given bar plus one, because the timeline has a lead-in bar. A negative
    // position borrows a bar: {3, -0.5} first becomes bar 4 at -0.5, then bar 3 at 4 - 0.5 = 3.5.
    // The amount borrowed is the first part's metrum, so with metrum 3 a position of -1.0 becomes
    // 2.0.
    const struct {
        std::vector<PartShape> parts;
        Time t;
        int bar;
        double pos;
        const char* line;
    } cases[] = {
        {{{4, 4}}, {3, 1.5}, 4, 1.5, "Added tempo mod: 4, 1.500"},
        {{{4, 4}}, {3, -0.5}, 3, 3.5, "Added tempo mod: 3, 3.500"},
        {{{4, 3}, {4, 4}}, {2, -1.0}, 2, 2.0, "Added tempo mod: 2, 2.000"},  // the first part's metrum
        {{}, {3, -0.5}, 3, 3.5, "Added tempo mod: 3, 3.500"},                // no parts: metrum 4
        {{{4, 4}}, {0, 0.0}, 1, 0.0, "Added tempo mod: 1, 0.000"},
    };
    for (const auto& c : cases) {
        Owned<Song> song;
        MakeSong(*song, c.parts);
        song->AddTempoMod(c.t, 0.8);
        ASSERT_EQ(song->m_TempoMods.size(), 1u);
        EXPECT_EQ(song->m_TempoMods[0].m_Bar, c.bar);
        EXPECT_EQ(song->m_TempoMods[0].m_Position, c.pos);
        EXPECT_EQ(song->m_TempoMods[0].m_Factor, 0.8);
        EXPECT_TRUE(m_Log.Has(c.line)) << c.line;
    }
    // Kept in call order, never sorted.
    Owned<Song> song;
    // The later time is added first, so sorting by bar would swap the two entries checked below.
    song->AddTempoMod(CreateTime(5, 0.0), 1.1);
    song->AddTempoMod(CreateTime(1, 0.0), 0.9);
    EXPECT_EQ(song->m_TempoMods[0].m_Bar, 6);
    EXPECT_EQ(song->m_TempoMods[1].m_Bar, 2);
}

TEST_F(SongTest, RemoveUniquePartRenumbersLaterReferences)
{
    Owned<Song> song;
    song->SetUniqueParts(3);
    song->SetParts(3);
    // Index 1 is left unreferenced so that it can be removed, and both references to 2 must drop
    // to 1 to keep naming the same object.
    const int refs[] = {0, 2, 2};
    for (int i = 0; i < 3; ++i)
        song->GetPart(i)->SetUniquePart(refs[i]);
    // The pointers are kept to show that removal moves the surviving objects down the list and
    // does not rebuild them.
    UniquePart* kept0 = song->GetUniquePart(0);
    UniquePart* kept2 = song->GetUniquePart(2);
    EXPECT_TRUE(song->IsUniquePartUsed(2));
    EXPECT_FALSE(song->IsUniquePartUsed(1));

    EXPECT_TRUE(song->RemoveUniquePart(1));
    ASSERT_EQ(song->GetUniqueParts(), 2);
    EXPECT_EQ(song->GetUniquePart(0), kept0);
    EXPECT_EQ(song->GetUniquePart(1), kept2);
    EXPECT_EQ(song->GetPart(0)->GetUniquePart(), 0);
    EXPECT_EQ(song->GetPart(1)->GetUniquePart(), 1);
    EXPECT_EQ(song->GetPart(2)->GetUniquePart(), 1);
}

TEST_F(SongTest, DuplicateAndRemovePart)
{
    Owned<Song> song;
    song->SetUniqueParts(2);
    song->SetParts(2);
    // Both pointers are taken before the edits, so the checks can tell an original part from its
    // copy by address.
    Part* a = song->GetPart(0);
    Part* b = song->GetPart(1);
    a->SetUniquePart(1);
    a->SetTempoMod(0.5);
    a->SetTranspose(7);
    a->SetArrHint(3);
    a->SetScale("minor (doric)");
    a->AddEvent(CreateTime(0, 0.0), CreateTime(0, 1.0), 5);

    // The copy goes directly after its source, which pushes b from index 1 to 2. Settings are
    // carried over, but the event added above is not.
    EXPECT_TRUE(song->DuplicatePart(0));
    ASSERT_EQ(song->GetParts(), 3);
    EXPECT_EQ(song->GetPart(0), a);
    EXPECT_EQ(song->GetPart(2), b);
    const Part* copy = song->GetPart(1);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->GetUniquePart(), 1);
    EXPECT_EQ(copy->GetTempoMod(), 0.5);
    EXPECT_EQ(copy->GetTranspose(), 7);
    EXPECT_EQ(copy->GetArrHint(), 3);
    EXPECT_EQ(copy->GetScale(), "minor (doric)");
    EXPECT_TRUE(copy->m_Events.empty());

    EXPECT_TRUE(song->RemovePart(0));
    ASSERT_EQ(song->GetParts(), 2);
    EXPECT_EQ(song->GetPart(1), b);
}

TEST_F(SongTest, DuplicateAndAddUniquePart)
{
    Owned<Song> song;
    song->SetUniqueParts(2);
    UniquePart* from = song->GetUniquePart(1);
    // A different entry and seed for each stage would expose a copy that mixed up two stages or
    // skipped one.
    ScriptEntry entries[5];
    const int stages[] = {InnerStructure, Rhythm, Harmony, Melody, Ornamentation};
    for (int i = 0; i < 5; ++i) {
        from->SetStageScript(stages[i], &entries[i]);
        from->SetStageSeed(stages[i], 100 + i);
    }
    from->SetMetrum(7);
    song->GetUniquePart(0)->SetMetrum(3);

    // Unlike a duplicated part, the duplicated unique part is appended at the end, so the copy of
    // index 1 is found at index 2.
    EXPECT_TRUE(song->DuplicateUniquePart(1));
    ASSERT_EQ(song->GetUniqueParts(), 3);
    const UniquePart* copy = song->GetUniquePart(2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(copy->StageScript(stages[i]), &entries[i]);
        EXPECT_EQ(copy->StageSeed(stages[i]), 100 + i);
    }
    EXPECT_EQ(copy->GetMetrum(), 7);

    // AddUniquePart: ten draws of construction, then one that picks the metrum's source.
    const int metra[] = {3, 7, 7};
    // The first pass burns the ten construction draws and uses the eleventh as an index into the
    // three existing metra. Seeding again with 4242 makes AddUniquePart see the same numbers. A
    // change in how many draws construction takes shifts which draw picks the metrum, so the ten
    // here must follow it.
    RandomSeed(4242);
    for (int i = 0; i < 10; ++i)
        RandomDraw();
    const int expected = metra[RandomDraw() % 3];
    RandomSeed(4242);
    EXPECT_TRUE(song->AddUniquePart());
    EXPECT_EQ(song->GetUniquePart(3)->GetMetrum(), expected);

    // With no unique part to take a metrum from, the new one gets 4.
    Owned<Song> empty;
    EXPECT_TRUE(empty->AddUniquePart());
    EXPECT_EQ(empty->GetUniquePart(0)->GetMetrum(), 4);
}

TEST_F(SongTest, UsesScriptLooksAtStageAndRenderScripts)
{
    ScriptCatalogue catalogue;
    auto add = [&](int category, const char* name) {
        auto entry = std::make_unique<ScriptEntry>();
        entry->m_Name = name;
        return catalogue.Append(category, std::move(entry));
    };
    ScriptEntry* melody = add(Melody, "tune");
    ScriptEntry* render = add(Render, "piano");
    ScriptEntry* unused = add(Render, "strings");
    // The names "tune" and "piano" are given while the catalogue is current. It is cleared before
    // the UsesScript calls, which therefore have to answer from what the song already holds.
    SetCurrentCatalogue(&catalogue);
    Owned<Song> song;
    song->SetUniqueParts(1);
    song->GetUniquePart(0)->SetScriptMelody("tune");
    song->AddTrack("Piano", 1, 100, 64);
    song->AddRenderEvent("piano", 1, 0, 0, 4, 0, Time{}, 1.0);
    SetCurrentCatalogue(nullptr);

    EXPECT_TRUE(song->UsesScript(melody));
    EXPECT_TRUE(song->UsesScript(render));
    EXPECT_FALSE(song->UsesScript(unused));
    EXPECT_FALSE(song->UsesScript(nullptr));
}

TEST_F(SongTest, UnknownScaleWarnsAndFallsBackToTheFirst)
{
    testing_support::RecordingFrontEnd front;
    Owned<Part> part;
    part->SetScale("minor (harmonic)");
    EXPECT_EQ(part->GetScale(), "minor (harmonic)");
    part->SetScale("dur");  // an older name
    EXPECT_EQ(part->GetScale(), "major (natural)");
    // Moving away from the major scale again makes the next fallback visible; the rejected name
    // replaces the earlier choice instead of leaving it in place.
    part->SetScale("minor (harmonic)");
    part->SetScale("lydian");
    EXPECT_EQ(part->GetScale(), "major (natural)");
    EXPECT_TRUE(m_Log.Has("Warning: requested scale <lydian> not found..."));
    const auto boxes = front.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "Warning");
    EXPECT_EQ(boxes.back().text, "requested scale <lydian> not found...");
}

TEST_F(SongTest, PartComputePitchIgnoresTranspose)
{
    Owned<Part> part;
    part->SetTranspose(5);
    // Degrees count from 1, and each step of 7 is an octave: 8 gives 12 and -6 gives -12, while 0
    // is the seventh degree one octave down, 11 - 12 = -1. Had the transpose of 5 been applied,
    // degree 1 would give 5.
    const struct {
        int degree, semitone;
    } cases[] = {{1, 0}, {2, 2}, {3, 4}, {7, 11}, {8, 12}, {0, -1}, {-6, -12}};
    for (const auto& c : cases)
        EXPECT_EQ(part->ComputePitch(c.degree), c.semitone) << c.degree;
    part->SetScale("minor (natural)");
    EXPECT_EQ(part->ComputePitch(3), 3);
}

// The song source is a plain function without captures, so the test hands it the song through this
// variable.
Song* g_Current = nullptr;
Song* CurrentTestSong() { return g_Current; }

TEST_F(SongTest, EndsSongAsksTheCurrentSong)
{
    Owned<Song> song;
    song->SetUniqueParts(2);
    SetCurrentSongSource(&CurrentTestSong);
    g_Current = nullptr;
    EXPECT_FALSE(song->GetUniquePart(0)->EndsSong());  // no current song
    g_Current = song.get();
    EXPECT_FALSE(song->GetUniquePart(0)->EndsSong());  // no parts
    song->SetParts(2);
    // Part 0 keeps the default unique part 0, so only unique part 1 is named by the last part.
    song->GetPart(1)->SetUniquePart(1);
    EXPECT_FALSE(song->GetUniquePart(0)->EndsSong());
    EXPECT_TRUE(song->GetUniquePart(1)->EndsSong());
    // This unique part has the same index as the one ending the current song, so the index alone
    // must not decide the answer.
    Owned<Song> other;  // a unique part of a song that is not current
    other->SetUniqueParts(2);
    EXPECT_FALSE(other->GetUniquePart(1)->EndsSong());
    // The source and the pointer outlive this test, while the song is released at the end of the
    // scope; clearing both leaves no reference to it behind.
    SetCurrentSongSource(nullptr);
    g_Current = nullptr;
}

TEST_F(SongTest, BadIndicesAndCountsAreReportedAndChangeNothing)
{
    Owned<Song> song;
    song->SetUniqueParts(2);
    song->SetParts(3);
    ModelErrors errors;
    // Each row pairs the exact message with a call that must cause it. The lambdas also check the
    // neutral result: null, 0 or false. With 3 parts and 2 unique parts, indices 3 and 2 are the
    // first ones out of range.
    const struct {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        {"GetPart: index 7 out of range (3 parts)", [&] { EXPECT_EQ(song->GetPart(7), nullptr); }},
        {"GetPart: index -1 out of range (3 parts)", [&] { EXPECT_EQ(song->GetPart(-1), nullptr); }},
        {"GetUniquePart: index 2 out of range (2 unique parts)", [&] { EXPECT_EQ(song->GetUniquePart(2), nullptr); }},
        {"GetPartStartBar: index 3 out of range (3 parts)", [&] { EXPECT_EQ(song->GetPartStartBar(3), 0); }},
        {"GetPartEndBar: index 3 out of range (3 parts)", [&] { EXPECT_EQ(song->GetPartEndBar(3), 0); }},
        {"SetParts: count -1 out of range (0..10000)", [&] { song->SetParts(-1); }},
        {"SetParts: count 10001 out of range (0..10000)", [&] { song->SetParts(10001); }},
        {"SetUniqueParts: count -4 out of range (0..10000)", [&] { song->SetUniqueParts(-4); }},
        {"SetUniqueParts: count 2147483647 out of range (0..10000)", [&] { song->SetUniqueParts(2147483647); }},
        {"RemovePart: index 3 out of range (3 parts)", [&] { EXPECT_FALSE(song->RemovePart(3)); }},
        {"DuplicatePart: index -1 out of range (3 parts)", [&] { EXPECT_FALSE(song->DuplicatePart(-1)); }},
        {"RemoveUniquePart: index 9 out of range (2 unique parts)", [&] { EXPECT_FALSE(song->RemoveUniquePart(9)); }},
        {"DuplicateUniquePart: index 2 out of range (2 unique parts)",
         [&] { EXPECT_FALSE(song->DuplicateUniquePart(2)); }},
    };
    for (const auto& c : cases) {
        const size_t before = errors.Count();
        c.call();
        // One bad call must add exactly one error. The assertion stops the test here otherwise,
        // before the last message is compared.
        ASSERT_EQ(errors.Count(), before + 1) << c.message;
        EXPECT_EQ(errors.Last(), c.message);
        EXPECT_EQ(song->GetParts(), 3);
        EXPECT_EQ(song->GetUniqueParts(), 2);
    }
}

TEST_F(SongTest, AHandleHeldByAScriptOutlivesTheOwnersList)
{
    Owned<Song> song;
    song->SetParts(2);
    Part* held = song->GetPart(1);
    // The count goes from 1 to 2 here, and SetParts(0) gives up the list's share, which leaves 1.
    held->AddRef();  // what a script handle does
    song->SetParts(0);
    EXPECT_EQ(held->m_RefCount.load(), 1);
    held->SetTranspose(3);  // still a live object
    EXPECT_EQ(held->GetTranspose(), 3);
    // This gives back the last reference, so held must not be used after it.
    held->Release();
}

}  // namespace

/*
 * Checks how a song's arrangement becomes notes on tracks. Render events cover ranges of song
 * bars, and BuildRenderParts cuts them into one render part for each song part they overlap. A
 * render part then offers windows onto the part's events and harmony, and turns added notes into
 * MIDI pitch, velocity and shifted time, which CollectNotes files on the tracks as sorted beats.
 * The tests therefore add parts, tracks and render events first, build, and only then read or add
 * notes. The scales, the log and the current catalogue are shared state outside the song.
 */
#include "catalogue/ScriptCatalogue.h"
#include "model/AppContext.h"
#include "model/ModelTestSupport.h"
#include "model/RenderPart.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

using namespace model_test;

namespace {

class RenderModelTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltInScales(); }

    // Song bars of every render part, as (part index, start, end).
    static std::vector<std::array<int, 3>> Ranges(Song& song)
    {
        std::vector<std::array<int, 3>> out;
        for (const RenderPart* r : song.m_RenderParts) {
            // Parts are matched by address; -1 would show a render part whose part is not in the
            // song.
            int part = -1;
            for (int i = 0; i < song.GetParts(); ++i)
                if (song.GetPart(i) == r->m_Part)
                    part = i;
            out.push_back({part, r->m_StartBar, r->m_EndBar});
        }
        return out;
    }

    testing_support::LogInTempFolder m_Log;
};

TEST_F(RenderModelTest, TracksGetTheirChannels)
{
    Owned<Song> song;
    // A track takes its index as channel and skips 9, so t9 at index 9 gets 10. Only the name
    // drums, in any case, gets 9; the trailing space in the last name makes it an ordinary track,
    // index 11 on channel 12.
    const char* names[] = {"Piano", "Drums", "Bass", "dRuMs", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "drums "};
    for (const char* name : names)
        song->AddTrack(name, 5, 100, 64);
    const int channels[] = {0, 9, 2, 9, 4, 5, 6, 7, 8, 10, 11, 12};
    ASSERT_EQ(song->m_Tracks.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(song->m_Tracks[i].m_Channel, channels[i]) << names[i];

    // After the name come program, volume and pan. Volume and pan are capped at 127, while the
    // program is stored as given.
    song->AddTrack("Loud", 0, 300, 128);
    song->AddTrack("Quiet", 129, -5, -1);
    EXPECT_EQ(song->m_Tracks[12].m_Volume, 127);
    EXPECT_EQ(song->m_Tracks[12].m_Pan, 127);
    EXPECT_EQ(song->m_Tracks[12].m_Program, 0);
    EXPECT_EQ(song->m_Tracks[13].m_Volume, -5);  // no lower bound
    EXPECT_EQ(song->m_Tracks[13].m_Pan, -1);
    EXPECT_EQ(song->m_Tracks[13].m_Program, 129);
    EXPECT_TRUE(song->m_Tracks[13].m_Notes.empty());
}

TEST_F(RenderModelTest, RenderEventsAndParameters)
{
    Owned<Song> song;
    // Parameters go to the render event added last, so without one the call can only log an error.
    song->SetParam("style", "arpeggio");
    EXPECT_TRUE(m_Log.Has("Error: can not SetParam before AddRenderEvent"));

    ScriptCatalogue catalogue;
    for (const char* name : {"chords", "arpeggio", "bassline"}) {
        auto entry = std::make_unique<ScriptEntry>();
        entry->m_Name = name;
        catalogue.Append(Render, std::move(entry));
    }
    // The current catalogue is global and this one lives on the stack, so the previous one has to
    // be put back before the test ends.
    ScriptCatalogue* const previous = CurrentCatalogue();
    SetCurrentCatalogue(&catalogue);
    // The misspelled name still finds bassline, entry 2 of the catalogue.
    song->AddRenderEvent("basline", 42, 1, 2, 9, -1, CreateTime(0, -0.25), 0.8);
    SetCurrentCatalogue(nullptr);
    song->AddRenderEvent("chords", 7, 0, 0, 4, 0, Time{}, 1.0);  // no catalogue: no script
    SetCurrentCatalogue(previous);

    ASSERT_EQ(song->m_RenderEvents.size(), 2u);
    const RenderEvent& e = song->m_RenderEvents[0];
    EXPECT_EQ(e.m_Script, catalogue.At(Render, 2));
    EXPECT_EQ(e.m_Seed, 42);
    EXPECT_EQ(e.m_Track, 1);
    EXPECT_EQ(e.m_StartBar, 2);
    EXPECT_EQ(e.m_EndBar, 9);
    EXPECT_EQ(e.m_Octave, -1);
    EXPECT_EQ(e.m_Shift, CreateTime(0, -0.25));
    EXPECT_EQ(e.m_VelocityScale, 0.8);
    EXPECT_EQ(song->m_RenderEvents[1].m_Script, nullptr);

    // All three calls reach the second event only; the first one's parameters are still empty at
    // the end.
    song->SetParam("style", "up");
    song->SetParam("style", "down");  // replaces
    song->SetParam("density", "3");
    const RenderEvent& last = song->m_RenderEvents[1];
    EXPECT_EQ(last.GetParam("style"), "down");
    EXPECT_EQ(last.GetParam("density"), "3");
    EXPECT_EQ(last.GetParam("missing"), "");
    EXPECT_TRUE(e.m_Parameters.empty());
}

TEST_F(RenderModelTest, RenderPartsCoverEveryOverlapOfEventAndPart)
{
    Owned<Song> song;
    MakeSong(*song, {{4, 4}, {8, 4}, {2, 3}});  // song bars 0..4, 4..12, 12..14
    song->AddTrack("Piano", 1, 100, 64);
    song->AddTrack("Bass", 33, 100, 64);
    song->BuildRenderParts();
    EXPECT_TRUE(song->m_RenderParts.empty());  // no render events

    song->AddRenderEvent("x", 1, 0, 2, 6, 0, Time{}, 1.0);    // the first two parts
    song->AddRenderEvent("x", 2, 1, 20, 30, 0, Time{}, 1.0);  // no part
    song->AddRenderEvent("x", 3, 1, 0, 14, 0, Time{}, 1.0);   // all three
    song->AddRenderEvent("x", 4, 5, 0, 14, 0, Time{}, 1.0);   // a track that does not exist
    song->AddRenderEvent("x", 5, 0, 12, 12, 0, Time{}, 1.0);  // an empty range
    song->BuildRenderParts();
    // Listed by render event, then by part, with ends exclusive. The first event's bars 2..6 are
    // cut at bar 4, where part 1 starts, into 2..4 and 4..6.
    const std::vector<std::array<int, 3>> want = {
        {0, 2, 4}, {1, 4, 6}, {0, 0, 4}, {1, 4, 12}, {2, 12, 14},
    };
    EXPECT_EQ(Ranges(*song), want);
    EXPECT_TRUE(m_Log.Has("Render event 3: track 5 does not exist (2 tracks); skipped"));

    // Covers song bars 4..6 of a part that starts at bar 4. The getters count from the part's
    // start, hence 0 and 2, while m_StartBar and m_EndBar count from the song's.
    const RenderPart* second = song->m_RenderParts[1];
    EXPECT_EQ(second->m_PartStart, 4);
    EXPECT_EQ(second->GetStartBar(), 0);
    EXPECT_EQ(second->GetEndBar(), 2);
    // The getters give the song's own track and event, not copies, so addresses are compared.
    EXPECT_EQ(second->GetTrack(), &song->m_Tracks[0]);
    EXPECT_EQ(second->GetRenderEvent(), &song->m_RenderEvents[0]);
    EXPECT_EQ(second->GetUniquePart(), song->GetUniquePart(1));
    EXPECT_EQ(song->m_RenderParts[4]->GetStartBar(), 0);
    EXPECT_EQ(song->m_RenderParts[4]->GetEndBar(), 2);

    // Building again starts from an empty list.
    song->BuildRenderParts();
    EXPECT_EQ(song->m_RenderParts.size(), 5u);
}

TEST_F(RenderModelTest, EventWindowTakesUpbeatsAndLeavesTheLastBeat)
{
    Owned<Song> song;
    MakeSong(*song, {{4, 4}});
    Part* part = song->GetPart(0);
    // A window runs from the last beat before its first bar up to the last beat of its final bar.
    // In 4/4 bars, 0..2 therefore ends before (1, 3.0), and 2..4 takes (1, 3.0) up to but not
    // including (3, 3.0).
    const Time starts[] = {{0, 0.0}, {1, 2.5}, {1, 3.0}, {1, 3.5}, {2, 0.0}, {3, 3.5}};
    // Pitch 10 + i shows which list entry a window returned.
    for (int i = 0; i < 6; ++i)
        part->AddEvent(starts[i], CreateTime(starts[i].m_Bar, starts[i].m_Pos + 0.5), 10 + i);
    song->AddTrack("Piano", 1, 100, 64);
    song->AddRenderEvent("x", 1, 0, 0, 2, 0, Time{}, 1.0);
    song->AddRenderEvent("x", 1, 0, 2, 4, 0, Time{}, 1.0);
    song->BuildRenderParts();
    ASSERT_EQ(song->m_RenderParts.size(), 2u);

    const RenderPart* early = song->m_RenderParts[0];
    const RenderPart* late = song->m_RenderParts[1];
    ASSERT_EQ(early->GetEvents(), 2);
    EXPECT_EQ(early->GetEventStart(0), CreateTime(0, 0.0));
    EXPECT_EQ(early->GetEventStart(1), CreateTime(1, 2.5));
    ASSERT_EQ(late->GetEvents(), 3);  // the last beat of bar 1 is the upbeat of bar 2
    EXPECT_EQ(late->GetEventStart(0), CreateTime(1, 3.0));
    EXPECT_EQ(late->GetEventStart(1), CreateTime(1, 3.5));
    EXPECT_EQ(late->GetEventEnd(1), CreateTime(1, 4.0));
    EXPECT_EQ(late->GetEventPitch(2), 14);  // (3, 3.5) would belong to a window after bar 4
    // A view into the part's own list, not a copy.
    EXPECT_EQ(late->m_FirstEvent, 2);
    // Index 2 of the late window is entry 2 + 2 = 4 of the part's list.
    part->m_Events[4].pitch = 99;
    EXPECT_EQ(late->GetEventPitch(2), 99);

    // Installed after the valid reads, so the count at the end stands for the three bad ones. Each
    // returns a zero value and reports once.
    ModelErrors errors;
    EXPECT_EQ(late->GetEventStart(3), Time{});
    EXPECT_EQ(errors.Last(), "GetEventStart: index 3 out of range (3 events)");
    EXPECT_EQ(late->GetEventPitch(-1), 0);
    EXPECT_EQ(errors.Last(), "GetEventPitch: index -1 out of range (3 events)");
    EXPECT_EQ(late->GetEventEnd(7), Time{});
    EXPECT_EQ(errors.Count(), 3u);
}

TEST_F(RenderModelTest, HarmonicWindowReadsPastItsEndForTheLastEnd)
{
    Owned<Song> song;
    MakeSong(*song, {{4, 3}});
    song->GetPart(0)->SetScale("major (natural)");
    UniquePart* u = song->GetUniquePart(0);
    // Harmony windows go by plain bars, without the upbeat used for events: 0..2 holds the first
    // two entries and 2..4 the last two.
    u->AddHarmonic(CreateTime(0, 0.0), 1, "135");
    u->AddHarmonic(CreateTime(1, 1.0), 5, "1357");
    u->AddHarmonic(CreateTime(2, 0.0), 4, "1+35");
    u->AddHarmonic(CreateTime(3, 2.0), 2, "");
    song->AddTrack("Piano", 1, 100, 64);
    song->AddRenderEvent("x", 1, 0, 0, 2, 0, Time{}, 1.0);
    song->AddRenderEvent("x", 1, 0, 2, 4, 0, Time{}, 1.0);
    song->AddRenderEvent("x", 1, 0, 1, 2, 0, Time{}, 1.0);
    song->BuildRenderParts();
    ASSERT_EQ(song->m_RenderParts.size(), 3u);
    const RenderPart* early = song->m_RenderParts[0];
    const RenderPart* late = song->m_RenderParts[1];

    EXPECT_EQ(early->GetHarmonicEvents(), 2);
    // The total counts the part's whole list, not the window, so the end of a window's last entry
    // can be read from the entry after it.
    EXPECT_EQ(early->m_HarmonicTotal, 4);
    EXPECT_EQ(early->GetHarmonicEventEnd(1), CreateTime(2, 0.0));  // the next, outside the window
    EXPECT_EQ(late->GetHarmonicEvents(), 2);
    EXPECT_EQ(late->m_FirstHarmonic, 2);
    EXPECT_EQ(late->GetHarmonicEventStart(0), CreateTime(2, 0.0));
    EXPECT_EQ(late->GetHarmonicEventEnd(0), CreateTime(3, 2.0));
    EXPECT_EQ(late->GetHarmonicEventEnd(1), CreateTime(3, 3.0));  // the list's last: (bars - 1, metrum)

    // The index returned counts within the window. It is the last entry starting at or before the
    // time; a time before the first entry gives 0, and (5, 0.0) gives the window's last entry, not
    // a later one of the list.
    const struct {
        Time t;
        int index;
    } inForce[] = {{{0, 0.0}, 0}, {{1, 0.5}, 0}, {{1, 1.0}, 1}, {{5, 0.0}, 1}, {{-2, 0.0}, 0}};
    for (const auto& c : inForce)
        EXPECT_EQ(early->GetHarmonic(c.t), c.index) << c.t.m_Bar << "," << c.t.m_Pos;

    EXPECT_EQ(early->GetHarmonicComponents(0), 3);
    EXPECT_EQ(early->GetHarmonicComponents(1), 4);
    // Entry 1 has basis 5 and chord 1357, so component 3 is degree 11: an octave above degree 4,
    // 12 + 5 = 17.
    const struct {
        int i, n, semitone;
    } pitches[] = {{0, 0, 0}, {0, 1, 4}, {0, 2, 7}, {0, 3, 12}, {0, -1, -5}, {1, 3, 17}};
    for (const auto& c : pitches)
        EXPECT_EQ(early->GetHarmonicEventPitch(c.i, c.n), c.semitone) << c.i << " " << c.n;
    // Degree 4 is 5 semitones above the root, and the plus makes it 6.
    EXPECT_EQ(late->GetHarmonicEventPitch(0, 0), 6);  // degree 4 raised
    EXPECT_EQ(late->GetHarmonicEventPitch(0, 1), 9);
    EXPECT_EQ(late->GetHarmonicEventPitch(1, 0), 0);  // no components

    // Entries are chosen by their start. The harmony still in force at (1, 0.0) began in bar 0 and
    // is not part of this window.
    const RenderPart* none = song->m_RenderParts[2];  // bar 1 only: the event at (1, 1.0)
    EXPECT_EQ(none->GetHarmonicEvents(), 1);
    EXPECT_EQ(none->GetHarmonicEventStart(0), CreateTime(1, 1.0));

    ModelErrors errors;
    EXPECT_EQ(early->GetHarmonicEventStart(2), Time{});
    EXPECT_EQ(errors.Last(), "GetHarmonicEventStart: index 2 out of range (2 harmonic events)");
    EXPECT_EQ(early->GetHarmonicEventEnd(-1), Time{});
    EXPECT_EQ(early->GetHarmonicComponents(5), 0);
    EXPECT_EQ(early->GetHarmonicEventPitch(2, 0), 0);
    EXPECT_EQ(errors.Count(), 4u);

    // A window with no harmonic events.
    u->m_Harmony.clear();
    // The windows are worked out while building, so a changed harmony list needs a new build
    // before it is read.
    song->BuildRenderParts();
    EXPECT_EQ(song->m_RenderParts[0]->GetHarmonicEvents(), 0);
    // 0 is also the answer when there is no harmony, so a caller has to look at GetHarmonicEvents
    // before using it as an index.
    EXPECT_EQ(song->m_RenderParts[0]->GetHarmonic(CreateTime(1, 0.0)), 0);
}

TEST_F(RenderModelTest, PitchAndPartReads)
{
    Owned<Song> song;
    MakeSong(*song, {{4, 4}});
    song->m_Tempo = 120;
    Part* part = song->GetPart(0);
    part->SetTempoMod(0.75);
    part->SetArrHint(3);
    song->AddTrack("Piano", 1, 100, 64);
    song->AddRenderEvent("x", 1, 0, 0, 4, 0, Time{}, 1.0);
    song->AddRenderEvent("x", 1, 0, 0, 4, 1, Time{}, 1.0);
    // Reaches only the event added last, the one with octave 1.
    song->SetParam("voicing", "open");
    song->BuildRenderParts();
    const RenderPart* octave0 = song->m_RenderParts[0];
    const RenderPart* octave1 = song->m_RenderParts[1];
    // 120 x 0.75.
    EXPECT_EQ(octave0->GetTempo(), 90);
    EXPECT_EQ(octave0->GetArrHint(), 3);
    EXPECT_EQ(octave0->GetParam("voicing"), "");
    EXPECT_EQ(octave1->GetParam("voicing"), "open");

    // 6 is not in the scale, drops to 5, and one member up is 7.
    const struct {
        int a, k, out;
    } aligns[] = {{1, 0, 0}, {6, 1, 7}, {-1, 0, -1}};
    for (const auto& c : aligns)
        EXPECT_EQ(octave0->AlignPitch(c.a, c.k), c.out) << c.a << " " << c.k;

    // The octaves differ by 12 before folding, yet pitch 80 ends at 104 for both: 128 and 140 come
    // down by whole octaves until they are at most 108.
    const struct {
        int transpose;
        const RenderPart* r;
        int p, midi;
    } computes[] = {
        {0, octave0, 0, 48},   {9, octave0, 0, 45},   {0, octave0, 80, 104},
        {0, octave1, 80, 104}, {0, octave0, -40, 32}, {0, octave1, 0, 60},
    };
    for (const auto& c : computes) {
        // Takes effect without building again, as the transpose is read when the pitch is
        // computed.
        part->SetTranspose(c.transpose);
        EXPECT_EQ(c.r->ComputePitch(c.p), c.midi) << c.transpose << " " << c.p;
    }
}

TEST_F(RenderModelTest, AddNoteFoldsScalesAndShifts)
{
    // Velocity is multiplied by the event's scale, cut to a whole number and held in 0..127: 150
    // becomes 127, -100 becomes 0, 49.5 becomes 49, and a product that is not a number gives 0.
    // Percussion skips transpose, octave and folding, so even key 200 is stored unchanged, but its
    // velocity is still limited.
    const struct {
        int transpose, octave, pitch, velocity;
        double scale;
        bool percussion;
        int storedPitch, storedVelocity;
    } cases[] = {
        {9, 0, 0, 100, 1.0, false, 45, 100},
        {2, -3, 0, 100, 1.0, false, 26, 100},  // base 14 raised to 26
        {0, 6, 0, 100, 1.0, false, 108, 100},  // base 120 lowered to 108
        {0, 0, 0, 100, 1.5, false, 48, 127},
        {0, 0, 0, 100, -1.0, false, 48, 0},
        {0, 0, 0, 99, 0.5, false, 48, 49},  // truncated
        {0, 0, 0, 100, std::nan(""), false, 48, 0},
        {0, 6, 36, 300, 1.0, true, 36, 127},  // a percussion key stays as chosen
        {0, 0, 200, 64, 1.0, true, 200, 64},
    };
    for (const auto& c : cases) {
        // A new song for each case leaves exactly one note to look at.
        Owned<Song> song;
        MakeSong(*song, {{4, 4}});
        song->GetPart(0)->SetTranspose(c.transpose);
        song->AddTrack("Piano", 1, 100, 64);
        song->AddRenderEvent("x", 1, 0, 0, 4, c.octave, CreateTime(1, 0.5), c.scale);
        song->BuildRenderParts();
        RenderPart* r = song->m_RenderParts[0];
        if (c.percussion)
            r->AddPercNote(CreateTime(0, 1.0), CreateTime(2, -0.5), c.pitch, c.velocity);
        else
            r->AddNote(CreateTime(0, 1.0), CreateTime(2, -0.5), c.pitch, c.velocity);
        ASSERT_EQ(r->m_Notes.size(), 1u);
        const Note& n = r->m_Notes[0];
        EXPECT_EQ(n.pitch, c.storedPitch) << c.transpose << " " << c.octave << " " << c.pitch;
        EXPECT_EQ(n.velocity, c.storedVelocity) << c.velocity << " x " << c.scale;
        // The extra bar makes room for a lead-in. The end follows the same sum: (2, -0.5) plus (1,
        // 0.5) plus one bar is (4, 0.0).
        EXPECT_EQ(n.start, CreateTime(2, 1.5));  // shifted by (1, 0.5) and one bar on
        EXPECT_EQ(n.end, CreateTime(4, 0.0));
    }
}

TEST_F(RenderModelTest, CollectNotesFilesSortedBeatTime)
{
    Owned<Song> song;
    MakeSong(*song, {{2, 3}, {2, 4}});  // lead-in bar of 3 beats; part 1 starts at beat 9
    song->AddTrack("Piano", 1, 100, 64);
    song->AddTrack("Bass", 33, 100, 64);
    song->AddRenderEvent("x", 1, 0, 0, 4, 0, Time{}, 1.0);
    // Bars 0..1 touch only the first part, so the bass gets a single render part.
    song->AddRenderEvent("x", 1, 1, 0, 1, 0, Time{}, 1.0);
    song->BuildRenderParts();
    ASSERT_EQ(song->m_RenderParts.size(), 3u);  // piano x 2 parts, bass x the first
    RenderPart* first = song->m_RenderParts[0];
    RenderPart* second = song->m_RenderParts[1];
    RenderPart* bass = song->m_RenderParts[2];
    second->AddNote(CreateTime(0, 0.0), CreateTime(0, 1.0), 0, 100);   // beat 9
    // The lead-in fills beats 0 to 3 and each bar of part 0 takes 3 more, so bar 1 starts at beat
    // 6.
    first->AddNote(CreateTime(1, 2.25), CreateTime(2, 0.0), 2, 100);   // beat 8.25
    first->AddNote(CreateTime(0, -0.5), CreateTime(0, 0.5), 4, 100);   // in the lead-in bar
    // Bar -1 of the second part is the last bar of the first, which starts at beat 6. The position
    // is added as it stands, although 3.5 is longer than that bar, giving 9.5.
    second->AddNote(CreateTime(-1, 3.5), CreateTime(0, 0.0), 5, 100);  // never normalised: beat 6 + 3.5
    bass->AddPercNote(CreateTime(0, 1.0), CreateTime(0, 1.75), 36, 90);
    // So close to the beat that 3 - 1e-17 rounds to 3.0 in a double; taking the whole beat and the
    // fraction separately must not give 2 and 1.0.
    bass->AddPercNote(CreateTime(0, -1e-17), CreateTime(0, 0.0), 37, 90);
    bass->AddPercNote(CreateTime(0, std::nan("")), CreateTime(0, 1.0), 38, 90);

    for (int run = 0; run < 2; ++run) {  // collecting again refills rather than appends
        song->CollectNotes();
        const std::vector<Note>& piano = song->m_Tracks[0].m_Notes;
        ASSERT_EQ(piano.size(), 4u);
        // In collected notes m_Bar holds the whole beat of the song and m_Pos the fraction of a
        // beat. The order is by time, not by the order of adding, and the pitches are 48 plus the
        // value added.
        const struct {
            int beat;
            double fraction;
            int pitch;
        } want[] = {{2, 0.5, 52}, {8, 0.25, 50}, {9, 0.0, 48}, {9, 0.5, 53}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(piano[i].start.m_Bar, want[i].beat) << i;
            EXPECT_EQ(piano[i].start.m_Pos, want[i].fraction) << i;
            EXPECT_EQ(piano[i].pitch, want[i].pitch) << i;
        }
        EXPECT_EQ(piano[1].end.m_Bar, 9);  // part-relative bar 2 of the first part
        EXPECT_EQ(piano[1].end.m_Pos, 0.0);

        const std::vector<Note>& drums = song->m_Tracks[1].m_Notes;
        ASSERT_EQ(drums.size(), 2u);         // the note that is not a number is skipped
        EXPECT_EQ(drums[0].start.m_Bar, 3);  // a hair before beat 3: fraction 1.0 would leave [0, 1)
        EXPECT_EQ(drums[0].start.m_Pos, 0.0);
        EXPECT_EQ(drums[1].start.m_Bar, 4);
        EXPECT_EQ(drums[1].end.m_Pos, 0.75);
        for (const Note& n : drums) {
            EXPECT_GE(n.start.m_Pos, 0.0);
            EXPECT_LT(n.start.m_Pos, 1.0);
        }
    }
    // Both numbers count from 0: the bass render part and the third note added to it.
    EXPECT_TRUE(m_Log.Has("Render part 2: note 2 has a time that is not a number; skipped"));
}

TEST_F(RenderModelTest, ClearingTheArrangementLeavesNoDanglingRenderParts)
{
    Owned<Song> song;
    MakeSong(*song, {{4, 4}});
    song->AddTrack("Piano", 1, 100, 64);
    song->AddRenderEvent("x", 1, 0, 0, 4, 0, Time{}, 1.0);
    song->BuildRenderParts();
    RenderPart* held = song->m_RenderParts[0];
    // This reference keeps the object alive when the song drops its own, so the calls below reach
    // a render part that has lost its arrangement.
    held->AddRef();  // a script handle
    song->ClearArrangement();
    EXPECT_TRUE(song->m_RenderParts.empty());
    // The track and the render event are gone after clearing; reads give null or empty text, and
    // AddNote has to return normally without them.
    EXPECT_EQ(held->GetTrack(), nullptr);
    EXPECT_EQ(held->GetParam("a"), "");
    held->AddNote(CreateTime(0, 0.0), CreateTime(0, 1.0), 0, 100);
    song->SetParts(0);  // the part it covers goes too; the render part keeps it alive
    // Reads through the part that SetParts(0) removed from the song. It still exists because the
    // render part holds a reference to it; 1 is the hint of a part where none was set.
    EXPECT_EQ(held->GetArrHint(), 1);
    // Gives back the reference taken above, so it has to follow the last use of the handle.
    held->Release();
}

}  // namespace

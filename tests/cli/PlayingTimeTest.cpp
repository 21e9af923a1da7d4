// The progress line's total: the time playback really takes, with the lead-in
// bar, the closing bars, the parts' tempo factors and the tempo modifications.
#include "base/Scale.h"
#include "cli/PlayingTime.h"
#include "model/Part.h"
#include "model/Phrase.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// m_Metrum is the number of beats in a bar, and m_Factor multiplies the song's tempo: at tempo 120
// a factor of 0.5 gives 60, so a beat lasts one second instead of half.
struct PartShape {
    int m_Bars;
    int m_Metrum;
    double m_Factor;
};

struct PlayingCase {
    const char* m_What;
    std::vector<PartShape> m_Parts;
    // The lead-in is bar 0, so the first part starts at bar 1. Each entry gives bar, beat and
    // factor: {3, 2.0, 2.0} doubles the tempo from the third beat of bar 3.
    std::vector<TempoMod> m_Mods;  // timeline bars
    double m_Seconds;
};

// One unique part per part, each a single phrase of the given bars.
Song* MakeSong(const PlayingCase& c)
{
    // The caller owns the song and must call Release on it. Counts are set before objects are
    // fetched by index, and the phrase's index before LinkPhrases.
    Song* song = new Song();
    song->m_Tempo = 120;
    const int n = int(c.m_Parts.size());
    song->SetUniqueParts(n);
    song->SetParts(n);
    for (int i = 0; i < n; ++i) {
        UniquePart* u = song->GetUniquePart(i);
        u->SetMetrum(c.m_Parts[i].m_Metrum);
        u->SetUniquePhrases(1);
        u->GetUniquePhrase(0)->SetBars(c.m_Parts[i].m_Bars);
        u->SetSentences(1);
        u->GetSentence(0)->SetPhrases(1);
        u->GetSentence(0)->GetPhrase(0)->SetUniquePhrase(0);
        u->LinkPhrases();
        song->GetPart(i)->SetUniquePart(i);
        song->GetPart(i)->SetTempoMod(c.m_Parts[i].m_Factor);
    }
    song->m_TempoMods = c.m_Mods;
    return song;
}

// The expected sums follow the stretches of equal tempo. Two parts of 2 bars in 4 make 1 + 2 + 2 +
// 2 = 7 bars, or 28 beats of half a second: 14 s. With the tempo halved from bar 2, bars 0 and 1
// take 4 s, bar 2 takes 4 s, and the second part's 4 bars are back at 120 and take 8 s.
TEST(PlayingTimeTest, CountsEveryBarThePlayerPlaysAtItsTempo)
{
    testing_support::LogInTempFolder log;
    RegisterBuiltInScales();
    // At tempo 120 a beat lasts half a second.
    const PlayingCase cases[] = {
        {"one part: lead-in, 2 bars, one closing bar", {{2, 4, 1.0}}, {}, 8.0},
        {"two parts: lead-in + 2, then 2 + two closing bars", {{2, 4, 1.0}, {2, 4, 1.0}}, {}, 14.0},
        {"metrum of each part, lead-in with the first", {{2, 3, 1.0}, {1, 5, 1.0}}, {}, 0.5 * (9 + 15)},
        {"the part's tempo factor", {{2, 4, 1.0}, {2, 4, 0.5}}, {}, 6.0 + 16.0},
        {"a modification halves the rest of the part", {{2, 4, 1.0}}, {{2, 0.0, 0.5}}, 4.0 + 8.0},
        {"a modification inside a bar", {{2, 4, 1.0}}, {{3, 2.0, 2.0}}, 7.0 + 0.5},
        {"the next part starts at its own tempo", {{2, 4, 1.0}, {2, 4, 1.0}}, {{2, 0.0, 0.5}}, 4.0 + 4.0 + 8.0},
        {"a modification at a part's start belongs to that part",
         {{2, 4, 1.0}, {2, 4, 1.0}},
         {{3, 0.0, 2.0}},
         6.0 + 4.0},
        {"a modification after the end is never reached", {{2, 4, 1.0}}, {{9, 0.0, 0.1}}, 8.0},
    };
    for (const PlayingCase& c : cases) {
        Song* song = MakeSong(c);
        // A failed EXPECT lets the loop go on, so the song is still released and the remaining
        // cases still run.
        EXPECT_DOUBLE_EQ(PlayingTime::Seconds(*song), c.m_Seconds) << c.m_What;
        song->Release();
    }
}

TEST(PlayingTimeTest, ASongThatNeverEndsHasNoTotal)
{
    testing_support::LogInTempFolder log;
    RegisterBuiltInScales();
    for (const PlayingCase& c : {PlayingCase{"stopped part", {{2, 4, 1.0}, {2, 4, 0.0}}, {}, 0},
                                 PlayingCase{"stopped by a modification", {{2, 4, 1.0}}, {{1, 0.0, 0.0}}, 0}}) {
        Song* song = MakeSong(c);
        // A factor of 0 stops the tempo, so no total exists. The sign alone carries that answer,
        // and callers must test for it before using the value as a time.
        EXPECT_LT(PlayingTime::Seconds(*song), 0.0) << c.m_What;
        song->Release();
    }
}

TEST(PlayingTimeTest, PlayingSecondsRunFromTheFirstNoteOnToTheLastNoteOff)
{
    testing_support::LogInTempFolder log;
    RegisterBuiltInScales();
    // Beats 4..8 at 120 (2 s), then halved from timeline bar 2: beats 8..10 at 60 (2 s).
    Song* song = MakeSong(PlayingCase{"", {{2, 4, 1.0}}, {{2, 0.0, 0.5}}, 0});
    EXPECT_EQ(PlayingTime::PlayingSeconds(*song), 0.0) << "no notes";
    song->AddTrack("Lead", 1, 100, 64);
    // The notes overlap on purpose. Their own lengths add up to 1 + 3.5 = 4.5 s, while the span
    // from beat 4 to beat 10 is 4 s, so adding up note lengths would fail here.
    song->m_Tracks[0].m_Notes = {{{4, 0.0}, {6, 0.0}, 60, 100}, {{5, 0.0}, {10, 0.0}, 64, 100}};
    EXPECT_DOUBLE_EQ(PlayingTime::PlayingSeconds(*song), 4.0);
    EXPECT_DOUBLE_EQ(PlayingTime::Seconds(*song), 4.0 + 8.0) << "unchanged by the notes";
    song->Release();
}

}  // namespace

// The bar and beat positions a song keeps between structure changes: after
// every kind of edit (parts removed, duplicated, added and re-pointed; unique
// parts added, duplicated and removed; metrum, bars, sentences, phrases and
// links changed), each lookup answers what a walk over the structure as it
// now stands gives, also right after the same lookups were made before the edit.
#include "base/Random.h"
#include "model/ModelTestSupport.h"
#include "model/RenderPart.h"
#include "model/Timeline.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace model_test;

namespace {

// The walks: every phrase's bars through Phrase::GetBars, which keeps nothing.
int64_t WalkedBars(const UniquePart& u)
{
    int64_t bars = 0;
    for (const Sentence* s : u.m_Sentences)
        for (const Phrase* p : s->m_Phrases)
            bars += p->GetBars();
    return bars;
}

struct Walked {
    std::vector<int64_t> start;  // song bar of each part, and the total last
    std::vector<int> metrum;
};

Walked Walk(const Song& song)
{
    Walked w;
    int64_t bar = 0;
    for (const Part* p : song.m_Parts) {
        const int u = p->m_UniquePart;
        const bool valid = u >= 0 && u < static_cast<int>(song.m_UniqueParts.size());
        w.start.push_back(bar);
        w.metrum.push_back(valid ? song.m_UniqueParts[u]->m_Metrum : 4);
        bar += valid ? WalkedBars(*song.m_UniqueParts[u]) : 0;
    }
    w.start.push_back(bar);
    return w;
}

// BarToBeat as a walk: the first part owns the lead-in bar.
int64_t WalkedBeat(const Walked& w, int64_t bar)
{
    int64_t beats = 0;
    for (size_t p = 0; p + 1 < w.start.size(); ++p) {
        const int64_t n = w.start[p + 1] - w.start[p] + (p == 0 ? 1 : 0);
        if (bar < n)
            return beats + bar * w.metrum[p];
        bar -= n;
        beats += n * w.metrum[p];
    }
    return beats;
}

// Every lookup of the song against the walk, and the render parts against the overlaps.
void ExpectLookupsMatchTheStructure(Song& song, const std::string& after)
{
    SCOPED_TRACE("after " + after);
    const Walked w = Walk(song);
    const int parts = song.GetParts();
    ASSERT_EQ(static_cast<int>(w.start.size()), parts + 1);
    EXPECT_EQ(song.GetBars(), w.start.back());
    for (const UniquePart* u : song.m_UniqueParts)
        EXPECT_EQ(u->GetBars(), WalkedBars(*u));
    const Timeline timeline(song);
    for (int i = 0; i < parts; ++i) {
        EXPECT_EQ(song.GetPartStartBar(i), w.start[i]) << "part " << i;
        EXPECT_EQ(song.GetPartEndBar(i), w.start[i + 1]) << "part " << i;
        EXPECT_EQ(timeline.PartStartBeat(i), WalkedBeat(w, i == 0 ? 0 : w.start[i] + 1)) << "part " << i;
        EXPECT_EQ(timeline.Metrum(i), w.metrum[i]) << "part " << i;
    }
    for (int64_t bar = -2; bar <= w.start.back() + 3; ++bar)
        EXPECT_EQ(song.BarToBeat(static_cast<int>(bar)), WalkedBeat(w, bar)) << "bar " << bar;

    // Render events over every window of a few bars: one render part per part that
    // shares a bar with it (a part without bars strictly inside it counts too).
    song.ClearArrangement();
    song.AddTrack("Piano", 1, 100, 64);
    const int total = static_cast<int>(w.start.back());
    std::vector<std::string> expected;
    for (int from = -1; from <= total; ++from)
        for (int to = from; to <= from + 3; ++to) {
            song.AddRenderEvent("", 1, 0, from, to, 0, Time{}, 1.0);
            for (int p = 0; p < parts; ++p)
                if (w.start[p] < to && w.start[p + 1] > from && song.PartUniquePart(p))
                    expected.push_back(std::to_string(song.m_RenderEvents.size() - 1) + ":" + std::to_string(p));
        }
    song.BuildRenderParts();
    std::vector<std::string> made;
    for (const RenderPart* r : song.m_RenderParts) {
        int p = 0;
        while (p < parts && song.m_Parts[p] != r->m_Part)
            ++p;
        made.push_back(std::to_string(r->m_RenderEvent) + ":" + std::to_string(p));
        EXPECT_EQ(r->m_PartStart, w.start[p]);
    }
    EXPECT_EQ(made, expected);
    song.ClearArrangement();
}

TEST(StructureCacheTest, EveryStructureEditIsSeenByTheNextLookup)
{
    testing_support::LogInTempFolder log;
    RegisterBuiltInScales();
    RandomSeed(5);
    Owned<Song> song;
    MakeSong(*song, {{4, 4}, {2, 3}, {0, 5}, {3, 4}});
    BuildStructure(*song->GetUniquePart(0), {{0, 1}, {1}}, {2, 1});  // 2 + 1 + 1 bars
    ExpectLookupsMatchTheStructure(*song, "building");

    const std::pair<const char*, std::function<void(Song&)>> edits[] = {
        {"RemovePart", [](Song& s) { s.RemovePart(1); }},
        {"DuplicatePart", [](Song& s) { s.DuplicatePart(0); }},
        {"Part::SetUniquePart", [](Song& s) { s.GetPart(3)->SetUniquePart(1); }},
        {"SetUniquePart to none", [](Song& s) { s.GetPart(1)->SetUniquePart(17); }},
        {"AddUniquePart",
         [](Song& s) {
             s.AddUniquePart();
             MakeBars(*s.GetUniquePart(s.GetUniqueParts() - 1), 6, 2);
             s.GetPart(0)->SetUniquePart(s.GetUniqueParts() - 1);
         }},
        {"SetMetrum", [](Song& s) { s.GetUniquePart(1)->SetMetrum(7); }},
        {"UniquePhrase::SetBars", [](Song& s) { s.GetUniquePart(0)->GetUniquePhrase(0)->SetBars(5); }},
        {"Phrase::SetUniquePhrase and LinkPhrases",
         [](Song& s) {
             s.GetUniquePart(0)->GetSentence(1)->GetPhrase(0)->SetUniquePhrase(0);
             s.GetUniquePart(0)->LinkPhrases();
         }},
        {"Sentence::SetPhrases",
         [](Song& s) {
             Sentence* sentence = s.GetUniquePart(0)->GetSentence(0);
             sentence->SetPhrases(3);
             for (int p = 0; p < 3; ++p)
                 sentence->GetPhrase(p)->SetUniquePhrase(p % 2);
         }},
        {"UniquePart::SetUniquePhrases", [](Song& s) { s.GetUniquePart(0)->SetUniquePhrases(1); }},
        {"UniquePart::SetSentences", [](Song& s) { s.GetUniquePart(3)->SetSentences(0); }},
        {"ResetStructure", [](Song& s) { s.GetUniquePart(1)->ResetStructure(); }},
        {"DuplicateUniquePart",
         [](Song& s) {
             s.DuplicateUniquePart(2);
             MakeBars(*s.GetUniquePart(s.GetUniqueParts() - 1), 3, 6);
             s.DuplicatePart(2);
             s.GetPart(3)->SetUniquePart(s.GetUniqueParts() - 1);
         }},
        {"RemoveUniquePart",
         [](Song& s) {
             for (int i = 0; i < s.GetParts(); ++i)
                 if (s.GetPart(i)->GetUniquePart() == 1)
                     s.GetPart(i)->SetUniquePart(0);
             ASSERT_FALSE(s.IsUniquePartUsed(1));
             s.RemoveUniquePart(1);
         }},
        {"SetParts", [](Song& s) { s.SetParts(3); }},
        {"SetUniqueParts",
         [](Song& s) {
             s.SetUniqueParts(2);
             MakeBars(*s.GetUniquePart(0), 2, 3);
         }},
    };
    for (const auto& [name, edit] : edits) {
        edit(*song);
        ExpectLookupsMatchTheStructure(*song, name);
    }
}

}  // namespace

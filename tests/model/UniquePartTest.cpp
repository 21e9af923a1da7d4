/*
 * Follows a unique part from its random construction, through sentences and phrases that refer to
 * shared unique phrases by ID, to the flat event list that CollectEvents builds from them. Scripts
 * come from a small catalogue the fixture makes current, and expected random numbers from a
 * separate copy of the generator. The structure is built first, events are then added to unique
 * phrases, and only collecting makes them visible through the part's own event getters. The
 * remaining tests cover wrong IDs and indices, objects held after the part has dropped them, and
 * sizes beyond the range of an int.
 */
#include "base/Random.h"
#include "catalogue/ScriptCatalogue.h"
#include "model/AppContext.h"
#include "model/ModelTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace model_test;

namespace {

// The generator's arithmetic, written out again so the expected draws do not
// come from the code under test.
struct Lcg {
    // Unsigned on purpose: the multiplication has to wrap modulo 2^32, which a signed type does
    // not guarantee.
    uint32_t state;
    int Next()
    {
        state = state * 214013u + 2531011u;
        // Bits 16 to 30 of the state form the result, so a draw lies in 0..32767 and is never
        // negative; the remainders taken from it below are therefore valid indices.
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// Unique parts choose their scripts from the current catalogue while they are constructed, so it
// is filled and made current before a test body runs. Parts keep plain pointers to its entries;
// they are locals of the tests and are gone before the catalogue is.
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBuiltInScales();
        // Scripts per category, indexed by the category number. The differing sizes make a pick
        // from the wrong category likely to show; the draws below are reduced modulo 3, 2, 4, 1
        // and 5 accordingly.
        const int sizes[] = {0, 3, 2, 4, 1, 5, 0, 0};
        for (int c = 0; c < 8; ++c)
            for (int i = 0; i < sizes[c]; ++i) {
                auto entry = std::make_unique<ScriptEntry>();
                // The name is the category's folder and a running number, as in "rhythm 1", which
                // is what the tests that select scripts by name rely on.
                entry->m_Name = std::string(CategoryInfo(c).m_Folder) + " " + std::to_string(i);
                m_Catalogue.Append(c, std::move(entry));
            }
        SetCurrentCatalogue(&m_Catalogue);
    }
    // The current catalogue is a global pointer to a member of this fixture, so it is cleared
    // before that member is destroyed.
    void TearDown() override { SetCurrentCatalogue(nullptr); }

    testing_support::LogInTempFolder m_Log;
    ScriptCatalogue m_Catalogue;
};

using UniquePartTest = CatalogueFixture;

TEST_F(UniquePartTest, ConstructionDrawsTenNumbersInItsOrder)
{
    RandomSeed(2024);
    Owned<UniquePart> u;
    Lcg lcg{2024};
    // A braced list is evaluated from left to right, so picks[0] is certain to be the first draw.
    // Arguments of a function call would give no such guarantee.
    const int picks[] = {lcg.Next(), lcg.Next(), lcg.Next(), lcg.Next(), lcg.Next()};
    EXPECT_EQ(u->m_StructureScript, m_Catalogue.At(InnerStructure, picks[0] % 3));
    EXPECT_EQ(u->m_RhythmScript, m_Catalogue.At(Rhythm, picks[1] % 2));
    EXPECT_EQ(u->m_HarmonyScript, m_Catalogue.At(Harmony, picks[2] % 4));
    // With one melody script the pick can only be 0, yet its draw, picks[3], is still used up;
    // skipping it would shift every number after it.
    EXPECT_EQ(u->m_MelodyScript, m_Catalogue.At(Melody, 0));
    EXPECT_EQ(u->m_OrnamentationScript, m_Catalogue.At(Ornamentation, picks[4] % 5));
    // The five seeds follow the five picks and have an order of their own: harmony, melody,
    // structure, ornamentation, rhythm.
    EXPECT_EQ(u->GetScriptHarmonySeed(), lcg.Next());
    EXPECT_EQ(u->GetScriptMelodySeed(), lcg.Next());
    EXPECT_EQ(u->GetScriptStructureSeed(), lcg.Next());
    EXPECT_EQ(u->GetScriptOrnamentationSeed(), lcg.Next());
    EXPECT_EQ(u->GetScriptRhythmSeed(), lcg.Next());
    // Equal states show that construction drew exactly ten numbers, since one more or one fewer
    // would leave the generator elsewhere.
    EXPECT_EQ(RandomState(), lcg.state);

    EXPECT_EQ(u->GetMetrum(), 4);
    EXPECT_EQ(u->GetSentences(), 0);
    EXPECT_EQ(u->GetUniquePhrases(), 0);
    EXPECT_EQ(u->GetEvents(), 0);
    EXPECT_EQ(u->GetBars(), 0);
    EXPECT_EQ(u->m_RefCount.load(), 1);

    // Without a catalogue (and so with no scripts) the same ten numbers are drawn.
    SetCurrentCatalogue(nullptr);
    RandomSeed(2024);
    Owned<UniquePart> bare;
    EXPECT_EQ(RandomState(), lcg.state);
    EXPECT_EQ(bare->m_StructureScript, nullptr);
    // Without an entry to take a name from, the getter answers with an empty string.
    EXPECT_EQ(bare->GetScriptRhythm(), "");
    EXPECT_EQ(bare->GetScriptRhythmSeed(), u->GetScriptRhythmSeed());
}

TEST_F(UniquePartTest, AFixedSeedGivesAFixedSequenceOfScriptsAndSeeds)
{
    const int counts[] = {0, 3, 2, 4, 1, 5, 0, 0};
    // Three different orders are in play: one for picking scripts, one for drawing seeds and one
    // for sharing. Swapping two stages in any of them changes which number each stage receives.
    const int pickOrder[] = {InnerStructure, Rhythm, Harmony, Melody, Ornamentation};
    const int seedOrder[] = {Harmony, Melody, InnerStructure, Ornamentation, Rhythm};
    const int shareOrder[] = {InnerStructure, Harmony, Rhythm, Melody, Ornamentation};
    struct Expected {
        int script[8];
        int seed[8];
    } expected[4];
    Lcg lcg{987654};
    int shared = 0;
    for (int i = 0; i < 4; ++i) {
        for (int c : pickOrder)
            expected[i].script[c] = lcg.Next() % counts[c];
        for (int c : seedOrder)
            expected[i].seed[c] = lcg.Next();
        // The first unique part has no earlier one to share with, so it uses its ten numbers and
        // no more.
        if (i == 0)
            continue;
        // Each later part makes one draw per stage to decide on sharing: odd keeps its own script,
        // even costs two more draws. For part 2, draws of 6, 9 and 5 mean: 6 is even, so share; 5
        // % 2 = 1 names part 1 as the source; 9 is odd, so the seed is copied along with the
        // script.
        for (int c : shareOrder) {
            if (lcg.Next() % 2 != 0)
                continue;
            // Drawn before k although it is needed after it; the order of these two draws is part
            // of the expected sequence.
            const int r2 = lcg.Next();
            const int k = lcg.Next() % i;
            // Since k is below i, the source is already final and may itself hold a script taken
            // from a still earlier part.
            expected[i].script[c] = expected[k].script[c];
            if (r2 % 2 != 0)
                expected[i].seed[c] = expected[k].seed[c];
            ++shared;
        }
    }
    ASSERT_GT(shared, 0);  // the seed exercises the sharing steps

    for (int run = 0; run < 2; ++run) {  // and the same again
        Owned<Song> song;
        // Seeded after the song exists, so that nothing its construction might draw can shift the
        // sequence SetUniqueParts starts from.
        RandomSeed(987654);
        song->SetUniqueParts(4);
        ASSERT_EQ(song->GetUniqueParts(), 4);
        for (int i = 0; i < 4; ++i) {
            const UniquePart* u = song->GetUniquePart(i);
            for (int c : pickOrder) {
                EXPECT_EQ(u->StageScript(c), m_Catalogue.At(c, expected[i].script[c])) << i << " " << c;
                EXPECT_EQ(u->StageSeed(c), expected[i].seed[c]) << i << " " << c;
            }
        }
        EXPECT_EQ(RandomState(), lcg.state);
    }
}

TEST_F(UniquePartTest, ScriptNamesPerStage)
{
    Owned<UniquePart> u;
    u->SetScriptStructure("inner structure 2");
    u->SetScriptRhythm("rhythm 1");
    u->SetScriptHarmony("harmony 3");
    u->SetScriptMelody("melody 0");
    u->SetScriptOrnamentation("ornamentation 4");
    EXPECT_EQ(u->GetScriptStructure(), "inner structure 2");
    EXPECT_EQ(u->GetScriptRhythm(), "rhythm 1");
    EXPECT_EQ(u->GetScriptHarmony(), "harmony 3");
    EXPECT_EQ(u->GetScriptMelody(), "melody 0");
    EXPECT_EQ(u->GetScriptOrnamentation(), "ornamentation 4");
    // One letter away from "harmony 1" but two characters away from the other harmony names, so
    // the nearest match is unambiguous.
    u->SetScriptHarmony("harmoni 1");  // the closest name
    EXPECT_EQ(u->GetScriptHarmony(), "harmony 1");
    // Five different values, read back only after all are set, reveal a setter that writes to
    // another stage's seed.
    u->SetScriptStructureSeed(1);
    u->SetScriptHarmonySeed(2);
    u->SetScriptRhythmSeed(3);
    u->SetScriptMelodySeed(4);
    u->SetScriptOrnamentationSeed(5);
    EXPECT_EQ(u->GetScriptStructureSeed(), 1);
    EXPECT_EQ(u->GetScriptHarmonySeed(), 2);
    EXPECT_EQ(u->GetScriptRhythmSeed(), 3);
    EXPECT_EQ(u->GetScriptMelodySeed(), 4);
    EXPECT_EQ(u->GetScriptOrnamentationSeed(), 5);
}

TEST_F(UniquePartTest, ThreeSentenceExample)
{
    Owned<UniquePart> u;
    // The first list gives the unique phrase IDs of each sentence, the second the bars of each
    // unique phrase: (2 + 2) + 4 + (2 + 2) = 12 bars.
    BuildStructure(*u, {{0, 1}, {2}, {0, 1}}, {2, 2, 4});
    EXPECT_EQ(u->GetBars(), 12);
    EXPECT_EQ(u->GetSentence(0)->GetBars(), 4);
    EXPECT_EQ(u->GetSentence(1)->GetBars(), 4);
    EXPECT_EQ(u->GetSentence(1)->GetPhrase(0)->GetUniquePhrase(), u->GetUniquePhrase(2));
    // The flags sit on the unique phrase and so are shared by all places that play it. Phrase 0
    // opens the part and both outer sentences, phrase 1 closes them, and phrase 2, alone in its
    // sentence, both starts and ends it without touching either end of the part.
    const struct {
        int id;
        bool startsPart, endsPart, startsSentence, endsSentence;
    } flags[] = {
        {0, true, false, true, false},
        {1, false, true, false, true},
        {2, false, false, true, true},
    };
    for (const auto& f : flags) {
        const UniquePhrase* p = u->GetUniquePhrase(f.id);
        EXPECT_EQ(p->GetID(), f.id);
        EXPECT_EQ(p->StartsPart(), f.startsPart) << f.id;
        EXPECT_EQ(p->EndsPart(), f.endsPart) << f.id;
        EXPECT_EQ(p->StartsSentence(), f.startsSentence) << f.id;
        EXPECT_EQ(p->EndsSentence(), f.endsSentence) << f.id;
        EXPECT_EQ(p->GetMetrum(), 4);
    }
    EXPECT_TRUE(m_Log.Has("   (sentence will have 2 phrases)"));
    EXPECT_TRUE(m_Log.Has("   (sentence will have 1 phrases)"));
}

TEST_F(UniquePartTest, BarsBeforeLinkingResolveTheIdOnDemand)
{
    // LinkPhrases is not called here, so a phrase has to look up its unique phrase by ID when
    // asked. The order is reversed on purpose: 3 bars from unique phrase 1 plus the 2 that unique
    // phrase 0 has by default make 5.
    Owned<UniquePart> u;
    u->SetUniquePhrases(2);
    u->GetUniquePhrase(1)->SetBars(3);
    u->SetSentences(1);
    u->GetSentence(0)->SetPhrases(2);
    u->GetSentence(0)->GetPhrase(0)->SetUniquePhrase(1);
    u->GetSentence(0)->GetPhrase(1)->SetUniquePhrase(0);
    EXPECT_EQ(u->GetSentence(0)->GetPhrase(0)->GetBars(), 3);
    EXPECT_EQ(u->GetBars(), 5);
    EXPECT_EQ(u->GetSentence(0)->GetPhrase(0)->GetUniquePhrase(), u->GetUniquePhrase(1));
}

TEST_F(UniquePartTest, PhraseIdsOutsideTheListAreReportedNotFollowed)
{
    Owned<UniquePart> u;
    ModelErrors errors;
    u->SetUniquePhrases(2);
    u->SetSentences(1);
    Sentence* s = u->GetSentence(0);
    s->SetPhrases(3);
    s->GetPhrase(0)->SetUniquePhrase(0);
    // A phrase stores the ID as given, even one that names nothing; the range is checked when the
    // ID is followed.
    s->GetPhrase(1)->SetUniquePhrase(5);
    s->GetPhrase(2)->SetUniquePhrase(-1);
    u->GetUniquePhrase(0)->AddEvent(CreateTime(0, 0.0), CreateTime(0, 1.0));

    EXPECT_EQ(s->GetPhrase(1)->GetUniquePhrase(), nullptr);
    EXPECT_EQ(errors.Last(), "GetUniquePhrase: unique phrase ID 5 out of range (2 unique phrases)");
    EXPECT_EQ(s->GetPhrase(1)->GetBars(), 0);

    // Counted afresh because the lookups above have already reported errors; LinkPhrases must add
    // one message for each bad ID.
    const size_t before = errors.Count();
    u->LinkPhrases();
    ASSERT_EQ(errors.Count(), before + 2);
    EXPECT_EQ(errors.Messages()[before], "LinkPhrases: sentence 0 phrase 1 names unique phrase 5 (2 unique phrases)");
    EXPECT_EQ(errors.Messages()[before + 1],
              "LinkPhrases: sentence 0 phrase 2 names unique phrase -1 (2 unique phrases)");
    // The valid phrase is linked and flagged; the last phrase names nothing, so nothing ends the part.
    EXPECT_TRUE(u->GetUniquePhrase(0)->StartsPart());
    EXPECT_FALSE(u->GetUniquePhrase(0)->EndsPart());
    EXPECT_FALSE(u->GetUniquePhrase(1)->EndsPart());
    // Phrases that name nothing count as 0 bars: 2 + 0 + 0.
    EXPECT_EQ(u->GetBars(), 2);
    u->CollectEvents();
    EXPECT_EQ(u->GetEvents(), 1);
}

TEST_F(UniquePartTest, AddEventClampsToThePhrase)
{
    // The phrase has two bars of 4. A start may reach back one beat before it, written (-1, 3.0)
    // or (0, -1.0), and earlier starts are moved there. An event is dropped if it starts at or
    // after the last beat, (1, 3.0), or ends before the pick-up beat; a later end is cut to (1,
    // 3.0).
    const struct {
        Time start, end;
        bool kept;
        Time wantStart, wantEnd;
    } cases[] = {
        {{-1, 3.5}, {0, 0.5}, true, {-1, 3.5}, {0, 0.5}},  // a pick-up, unchanged
        {{-3, 1.0}, {0, 1.0}, true, {-1, 3.0}, {0, 1.0}},  // moved to the pick-up beat
        {{0, -2.0}, {0, 1.0}, true, {0, -1.0}, {0, 1.0}},
        {{1, 3.0}, {2, 0.0}, false, {}, {}},  // starts in the last beat
        {{1, 1.0}, {2, 0.0}, true, {1, 1.0}, {1, 3.0}},
        {{1, 1.0}, {1, 3.5}, true, {1, 1.0}, {1, 3.0}},
        {{2, 0.0}, {2, 1.0}, false, {}, {}},
        {{-1, 1.0}, {-1, 2.0}, false, {}, {}},  // ends before the pick-up beat
        {{-1, 3.0}, {-2, 0.0}, false, {}, {}},
        {{0, -1.5}, {0, -1.25}, false, {}, {}},
        {{0, 0.0}, {0, -1.0}, true, {0, 0.0}, {0, -1.0}},  // an end at the limit stays
        {{1, 2.5}, {1, 2.9}, true, {1, 2.5}, {1, 2.9}},
    };
    for (const auto& c : cases) {
        Owned<UniquePart> u;
        BuildStructure(*u, {{0}}, {2});
        UniquePhrase* p = u->GetUniquePhrase(0);
        p->AddEvent(c.start, c.end);
        const std::string label = std::to_string(c.start.m_Bar) + "," + std::to_string(c.start.m_Pos) + " - " +
                                  std::to_string(c.end.m_Bar) + "," + std::to_string(c.end.m_Pos);
        ASSERT_EQ(p->GetEvents(), c.kept ? 1 : 0) << label;
        if (!c.kept)
            continue;
        const Event& e = p->m_Events[0];
        EXPECT_EQ(e.start, c.wantStart) << label;
        EXPECT_EQ(e.end, c.wantEnd) << label;
        EXPECT_EQ(e.pitch, 0);
        EXPECT_EQ(e.velocity, 127);
    }
}

TEST_F(UniquePartTest, CollectEventsShiftsPickUpsBeforeTheirPhrase)
{
    Owned<UniquePart> u;
    // The phrases start at bars 0, 2 and 4. A time in bar -1 is rewritten as a negative position
    // in the phrase's first bar: (-1, 3.5) is 3.5 - 4 = -0.5, which becomes (2, -0.5) for the
    // phrase at bar 2.
    BuildStructure(*u, {{0, 0}, {1}}, {2, 1});
    UniquePhrase* first = u->GetUniquePhrase(0);
    first->AddEvent(CreateTime(-1, 3.5), CreateTime(0, 0.5));
    first->AddEvent(CreateTime(1, 0.0), CreateTime(1, 1.0));
    u->GetUniquePhrase(1)->AddEvent(CreateTime(-1, 3.0), CreateTime(-1, 3.5));
    u->CollectEvents();
    const struct {
        Time start, end;
    } want[] = {
        {{0, -0.5}, {0, 0.5}},                          // the first phrase's pick-up: before the part's first beat
        {{1, 0.0}, {1, 1.0}},  {{2, -0.5}, {2, 0.5}},   // the same unique phrase at offset 2
        {{3, 0.0}, {3, 1.0}},  {{4, -1.0}, {4, -0.5}},  // a pick-up whose end is also before its phrase
    };
    // Two events played twice and one played once.
    ASSERT_EQ(u->GetEvents(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(u->GetEventStart(i), want[i].start) << i;
        EXPECT_EQ(u->GetEventEnd(i), want[i].end) << i;
        EXPECT_EQ(u->GetEventPitch(i), 0);
    }
    // Collecting again rebuilds rather than appends.
    u->CollectEvents();
    EXPECT_EQ(u->GetEvents(), 5);
}

TEST_F(UniquePartTest, ResetStructureKeepsScriptsSeedsAndMetrum)
{
    Owned<UniquePart> u;
    u->SetMetrum(3);
    u->SetScriptMelodySeed(99);
    ScriptEntry* melody = u->m_MelodyScript;
    BuildStructure(*u, {{0}}, {2});
    u->GetUniquePhrase(0)->AddEvent(CreateTime(0, 0.0), CreateTime(0, 1.0));
    u->CollectEvents();
    // Gives the harmony list something to lose, so that finding it empty after the reset means
    // something.
    u->AddHarmonic(CreateTime(0, 0.0), 1, "135");
    u->ResetStructure();
    EXPECT_EQ(u->GetSentences(), 0);
    EXPECT_EQ(u->GetUniquePhrases(), 0);
    EXPECT_EQ(u->GetEvents(), 0);
    EXPECT_TRUE(u->m_Harmony.empty());
    EXPECT_EQ(u->GetMetrum(), 3);
    EXPECT_EQ(u->GetScriptMelodySeed(), 99);
    EXPECT_EQ(u->m_MelodyScript, melody);
}

TEST_F(UniquePartTest, HandlesHeldPastADiscardStaySafe)
{
    Owned<UniquePart> u;
    ModelErrors errors;
    BuildStructure(*u, {{0}}, {2});
    Sentence* sentence = u->GetSentence(0);
    UniquePhrase* unique = u->GetUniquePhrase(0);
    Phrase* phrase = sentence->GetPhrase(0);
    // These references keep the three objects alive once the part lets go of them; each is paired
    // with a Release at the end of the test.
    sentence->AddRef();
    unique->AddRef();
    phrase->AddRef();

    u->SetUniquePhrases(1);  // new unique phrases: the old link is forgotten
    u->GetUniquePhrase(0)->SetBars(5);
    // The phrase still holds ID 0 and finds the new unique phrase through it, hence 5 bars and not
    // the old 2.
    EXPECT_EQ(phrase->GetBars(), 5);
    // A discarded unique phrase has no part to ask, so its metrum is 0 and it refuses new events.
    EXPECT_EQ(unique->GetMetrum(), 0);
    unique->AddEvent(CreateTime(0, 0.0), CreateTime(0, 1.0));
    EXPECT_EQ(unique->GetEvents(), 0);
    EXPECT_EQ(errors.Last(), "AddEvent: the unique phrase no longer belongs to a unique part");

    u->SetSentences(0);
    EXPECT_EQ(sentence->GetBars(), 0);
    // Cut off from its part, the phrase has no list left in which to look up its ID.
    EXPECT_EQ(phrase->GetUniquePhrase(), nullptr);

    phrase->Release();
    sentence->Release();
    unique->Release();
}

TEST_F(UniquePartTest, BadIndicesCountsAndValuesAreReported)
{
    Owned<UniquePart> u;
    BuildStructure(*u, {{0, 0}}, {2});
    u->GetUniquePhrase(0)->AddEvent(CreateTime(0, 0.0), CreateTime(0, 1.0));
    // One event in a phrase that is played twice gives the two events that the messages below
    // count.
    u->CollectEvents();
    ModelErrors errors;
    Sentence* s = u->GetSentence(0);
    UniquePhrase* p = u->GetUniquePhrase(0);
    // Each call goes wrong in one way, often just past a limit, and must leave exactly one
    // message; getters also return a neutral value: null, a default Time or 0.
    const struct {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        {"GetSentence: index 1 out of range (1 sentences)", [&] { EXPECT_EQ(u->GetSentence(1), nullptr); }},
        {"GetUniquePhrase: index -1 out of range (1 unique phrases)",
         [&] { EXPECT_EQ(u->GetUniquePhrase(-1), nullptr); }},
        {"GetPhrase: index 2 out of range (2 phrases)", [&] { EXPECT_EQ(s->GetPhrase(2), nullptr); }},
        {"SetSentences: count -1 out of range (0..1000)", [&] { u->SetSentences(-1); }},
        {"SetUniquePhrases: count 1001 out of range (0..1000)", [&] { u->SetUniquePhrases(1001); }},
        {"SetPhrases: count -3 out of range (0..1000)", [&] { s->SetPhrases(-3); }},
        {"GetEventStart: index 2 out of range (2 events)", [&] { EXPECT_EQ(u->GetEventStart(2), Time{}); }},
        {"GetEventEnd: index -1 out of range (2 events)", [&] { EXPECT_EQ(u->GetEventEnd(-1), Time{}); }},
        {"GetEventPitch: index 9 out of range (2 events)", [&] { EXPECT_EQ(u->GetEventPitch(9), 0); }},
        {"SetEventPitch: index 2 out of range (2 events)", [&] { EXPECT_EQ(u->SetEventPitch(2, 5), 0); }},
        {"GetEventBasis: index 2 out of range (2 events)", [&] { EXPECT_EQ(u->GetEventBasis(2), 0); }},
        {"AlignPitchToHarm: index -5 out of range (2 events)", [&] { EXPECT_EQ(u->AlignPitchToHarm(-5, 3), 0); }},
        {"SetMetrum: metrum 0 out of range (1..64)", [&] { u->SetMetrum(0); }},
        {"SetBars: bar count -2 out of range (0..10000)", [&] { p->SetBars(-2); }},
        {"SetBars: bar count 10001 out of range (0..10000)", [&] { p->SetBars(10001); }},
    };
    for (const auto& c : cases) {
        const size_t before = errors.Count();
        c.call();
        ASSERT_EQ(errors.Count(), before + 1) << c.message;
        EXPECT_EQ(errors.Last(), c.message);
    }
    // Nothing changed.
    EXPECT_EQ(u->GetSentences(), 1);
    EXPECT_EQ(u->GetUniquePhrases(), 1);
    EXPECT_EQ(s->GetPhrases(), 2);
    EXPECT_EQ(u->GetMetrum(), 4);
    EXPECT_EQ(p->GetBars(), 2);
    EXPECT_EQ(u->GetEventPitch(0), 0);
}

TEST_F(UniquePartTest, HugeStructuresSaturateInsteadOfOverflowing)
{
    Owned<Song> song;
    song->SetUniqueParts(1);
    UniquePart* u = song->GetUniquePart(0);
    std::vector<int> ids(1000, 0);
    // One sentence plays the same 10000-bar phrase 1000 times, which is 10 million bars and still
    // fits an int.
    BuildStructure(*u, {ids}, {10000});
    EXPECT_EQ(u->GetBars(), 10000000);
    song->SetParts(300);  // 3e9 bars in all
    // The total stops at the largest int, 2147483647, where plain int arithmetic would overflow;
    // the part ends and the beat count have to stop there too.
    EXPECT_EQ(song->GetBars(), std::numeric_limits<int>::max());
    EXPECT_EQ(song->GetPartEndBar(299), std::numeric_limits<int>::max());
    EXPECT_EQ(song->BarToBeat(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_GT(song->GetLengthSeconds(), 0);

    // Repetition cannot make the collected list grow without bound.
    u->GetUniquePhrase(0)->SetBars(2);
    UniquePhrase* p = u->GetUniquePhrase(0);
    // 1500 events in a phrase played 1000 times would make 1.5 million, past the limit at which
    // collecting stops and logs a message.
    for (int i = 0; i < 1500; ++i)
        p->AddEvent(CreateTime(0, 0.0), CreateTime(0, 1.0));
    u->CollectEvents();
    EXPECT_EQ(u->GetEvents(), UniquePart::kMaxCollectedEvents);
    EXPECT_TRUE(m_Log.Contains("CollectEvents: more than 1000000 events"));
}

}  // namespace

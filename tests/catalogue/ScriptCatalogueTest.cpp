#include "base/Random.h"
#include "catalogue/ScriptCatalogue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<ScriptEntry> Entry(const std::string& name)
{
    auto entry = std::make_unique<ScriptEntry>();
    entry->m_Name = name;
    return entry;
}

void Fill(ScriptCatalogue& catalogue, int category, const std::vector<std::string>& names)
{
    for (const auto& name : names)
        catalogue.Append(category, Entry(name));
}

std::vector<std::string> Names(const ScriptCatalogue& catalogue, int category)
{
    std::vector<std::string> names;
    for (int i = 0; i < catalogue.Count(category); ++i) {
        const ScriptEntry* entry = catalogue.At(category, i);
        EXPECT_EQ(entry->m_Index, i);
        EXPECT_EQ(entry->m_Category, category);
        names.push_back(entry->m_Name);
    }
    return names;
}

}  // namespace

TEST(NameSimilarity, ScoresOfKnownPairs)
{
    struct Case {
        std::string query;
        std::string candidate;
        float expected;
    };
    // Values computed by hand in single precision; EXPECT_FLOAT_EQ allows 4 ulps.
    const Case cases[] = {
        {"simple", "simple", 1.0f},
        {"ABC", "abc", 0.9f},  // case only: 3 * (0.9f / 3)
        {"simple", "Simple", 0.9f / 6 + 5.0f / 6},
        {"simple", "simple2", 6.0f / 7},
        {"", "anything", 0.0f},
        {"xyz", "", 0.0f},
        {"xyz", "abc", 0.0f},
        // "a_b" against "ab": a matches, '_' is skipped to resync on 'b'. L = 3.
        {"a_b", "ab", 2.0f / 3},
        // Skips in the candidate: "ac" vs "abc" resyncs on 'c' after skipping 'b'.
        {"ac", "abc", 2.0f / 3},
        // A long shared tail after a mismatch at the start.
        {"Xmelody", "Ymelody", 6.0f / 7},
        // Below the lower threshold: one match in 101 characters.
        {"a", std::string(101, 'a'), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(NameSimilarity(c.query, c.candidate), c.expected) << c.query << " / " << c.candidate;
}

TEST(NameSimilarity, TieOnResyncPrefersTheSmallerSkipInTheQuery)
{
    // At 'a' / 'b' two pairs lie at distance 1: query 'a' with candidate 'a' (no query skip)
    // and query 'b' with candidate 'b'. The first wins, after which nothing else matches: 1/3.
    // The other choice would have matched "ba" and scored 2/3.
    EXPECT_FLOAT_EQ(NameSimilarity("aba", "bac"), 1.0f / 3);
    // The search runs ahead in both texts: "xbc" against "ybc" skips x and y together.
    EXPECT_FLOAT_EQ(NameSimilarity("xbc", "ybc"), 2.0f / 3);
}

TEST(NameSimilarity, SumIsRoundedToFloatAfterEveryAddition)
{
    // 7 exact matches over L = 7 accumulated in float; a double sum would differ in the last bits.
    float expected = 0.0f;
    for (int i = 0; i < 6; ++i)
        expected = expected + 1.0f / 7.0f;
    EXPECT_EQ(NameSimilarity("simple", "simple2"), expected);
    float caseSum = 0.0f;
    caseSum = caseSum + 0.9f / 6.0f;
    for (int i = 0; i < 5; ++i)
        caseSum = caseSum + 1.0f / 6.0f;
    EXPECT_EQ(NameSimilarity("simple", "Simple"), caseSum);
}

TEST(ScriptCatalogue, FindScriptPicksTheClosestName)
{
    ScriptCatalogue catalogue;
    Fill(catalogue, Melody, {"simple2", "Simple", "other"});
    ASSERT_NE(catalogue.FindScript(Melody, "simple"), nullptr);
    EXPECT_EQ(catalogue.FindScript(Melody, "simple")->m_Name, "Simple");
    EXPECT_EQ(catalogue.FindScript(Melody, "other")->m_Name, "other");
    // Nothing in common: the first of the list.
    EXPECT_EQ(catalogue.FindScript(Melody, "qqq")->m_Name, "simple2");
    // Equal scores: the earliest wins.
    Fill(catalogue, Rhythm, {"ab", "AB", "ab"});
    EXPECT_EQ(catalogue.FindScript(Rhythm, "ab"), catalogue.At(Rhythm, 0));
    EXPECT_EQ(catalogue.FindScript(Rhythm, "aB"), catalogue.At(Rhythm, 0));
    // An empty category, or no category at all.
    EXPECT_EQ(catalogue.FindScript(Harmony, "simple"), nullptr);
    EXPECT_EQ(catalogue.FindScript(8, "simple"), nullptr);
}

TEST(ScriptCatalogue, PickScriptByIndexAndAtRandom)
{
    ScriptCatalogue catalogue;
    Fill(catalogue, Render, {"a", "b", "c", "d"});
    EXPECT_EQ(catalogue.PickScript(Render, 2)->m_Name, "c");
    EXPECT_EQ(catalogue.PickScript(Render, 4), nullptr);

    RandomSeed(1);                                             // draws 41, 18467, 6334
    EXPECT_EQ(catalogue.PickScript(Render, -1)->m_Name, "b");  // 41 % 4
    EXPECT_EQ(catalogue.PickScript(Render, -5)->m_Name, "d");  // 18467 % 4
    EXPECT_EQ(catalogue.PickScript(Render, -1)->m_Name, "c");  // 6334 % 4
}

TEST(ScriptCatalogue, PickScriptDrawsOnceEvenForAnEmptyCategory)
{
    ScriptCatalogue catalogue;
    RandomSeed(1);
    EXPECT_EQ(catalogue.PickScript(Arrangement, -1), nullptr);
    EXPECT_EQ(RandomDraw(), 18467);  // the first draw (41) went to the pick
    RandomSeed(1);
    EXPECT_EQ(catalogue.PickScript(Arrangement, 0), nullptr);
    EXPECT_EQ(RandomDraw(), 41);  // an index >= 0 never draws
}

TEST(ScriptCatalogue, RemoveMovesTheLastEntryIntoTheGap)
{
    ScriptCatalogue catalogue;
    Fill(catalogue, Harmony, {"p0", "p1", "p2", "p3"});
    ScriptEntry* last = catalogue.At(Harmony, 3);
    catalogue.RemoveScript(catalogue.At(Harmony, 1));
    EXPECT_EQ(Names(catalogue, Harmony), (std::vector<std::string>{"p0", "p3", "p2"}));
    EXPECT_EQ(catalogue.At(Harmony, 1), last);  // the same object, not a copy

    catalogue.RemoveScript(catalogue.At(Harmony, 2));  // the last one itself
    EXPECT_EQ(Names(catalogue, Harmony), (std::vector<std::string>{"p0", "p3"}));

    // An entry that is not in the catalogue is left alone.
    ScriptEntry stranger;
    stranger.m_Category = Harmony;
    stranger.m_Index = 0;
    catalogue.RemoveScript(&stranger);
    catalogue.RemoveScript(nullptr);
    EXPECT_EQ(Names(catalogue, Harmony), (std::vector<std::string>{"p0", "p3"}));

    catalogue.Clear();
    EXPECT_EQ(catalogue.Count(Harmony), 0);
}

TEST(ScriptEntry, ShowInfoShowsTheDescriptionUnderTheName)
{
    testing_support::RecordingFrontEnd frontEnd;
    ScriptEntry entry;
    entry.m_Name = "Waltz";
    entry.m_Description = "Three beats, 100% swing";
    entry.ShowInfo(nullptr);
    const auto boxes = frontEnd.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Waltz");
    EXPECT_EQ(boxes[0].text, "Three beats, 100% swing");
    EXPECT_EQ(boxes[0].style, MB_OK);
}

TEST(ScriptCategory, TableRows)
{
    EXPECT_STREQ(CategoryInfo(InnerStructure).m_Folder, "inner structure");
    EXPECT_STREQ(CategoryInfo(Melody).m_RegistrationLine, "Melics Script Reg: %s (%s)");
    EXPECT_STREQ(CategoryInfo(Ornamentation).m_EntryDeclaration, "void Ornament(UniquePart@, Part@)");
    EXPECT_STREQ(CategoryInfo(Render).m_DisplayName, "Render");
}

// What every shipped structure promises a listener, over many seeds: parts
// that all play material that exists, contrast of key or mode, a melody in
// the closing part, a close slower than the opening, and 3/4 time in the
// forms that offer it.
#include "music/LibraryApp.h"

#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"

#include <gtest/gtest.h>

#include <set>

using namespace music_test;

TEST(Structures, EveryFormIsPlayableContrastedAndClosesSlower)
{
    App& app = LibraryApp();
    ScriptEntry* arrangement = app.Scripts().At(Arrangement, 0);
    for (int s = 0; s < app.Scripts().Count(Structure); ++s) {
        ScriptEntry* structure = app.Scripts().At(Structure, s);
        SCOPED_TRACE(structure->m_Name);
        int threeFour = 0;
        for (int seed = 0; seed < 30; ++seed) {
            // A preview runs the structure and the stages below it, which is all this needs.
            Project preview(structure, 500 + seed * 31, arrangement, 1, false);
            const Song& song = *preview.m_Song;
            ASSERT_GT(song.GetParts(), 1);
            std::set<int> used;
            std::set<std::pair<int, std::string>> keys;
            for (const Part* part : song.m_Parts) {
                ASSERT_GE(part->m_UniquePart, 0);
                ASSERT_LT(part->m_UniquePart, song.GetUniqueParts());
                EXPECT_GE(part->m_Transpose, 0);
                EXPECT_LE(part->m_Transpose, 11);
                used.insert(part->m_UniquePart);
                keys.insert({part->m_Transpose, part->GetScale()});
            }
            EXPECT_EQ(static_cast<int>(used.size()), song.GetUniqueParts()) << "a unique part is never played";
            EXPECT_GE(keys.size(), 2u) << "no contrast of key or mode, seed " << seed;
            const Part& first = *song.m_Parts.front();
            const Part& last = *song.m_Parts.back();
            EXPECT_NE(last.m_ArrHint, 0) << "the closing part has no melody, seed " << seed;
            EXPECT_LT(last.m_TempoFactor, first.m_TempoFactor) << "seed " << seed;
            for (const Part* part : song.m_Parts)
                EXPECT_LE(last.m_TempoFactor, part->m_TempoFactor) << "seed " << seed;
            threeFour += song.m_UniqueParts[0]->m_Metrum == 3;
        }
        EXPECT_GT(threeFour, 0) << "never in 3/4";
    }
}

// The runs of one update share a memory account, so that scripts flooding the
// song cannot take the process down; the largest songs the shipped scripts
// make must still fit it whole. The largest is 10,000 parts (the most a song
// may have) of 16 bars (the longest inner structure of the library) in 5/4
// (the widest metrum of its structures): measured here per beat of ordinary
// songs of every arrangement, and scaled up.
#include "music/LibraryApp.h"

#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"
#include "script/ScriptMemoryGuard.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace music_test;

TEST(SongMemory, TheLargestSongsOfTheLibraryFitWhatAnUpdateMayKeep)
{
    App& app = LibraryApp();
    double mostPerBeat = 0;
    for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
        for (int seed : {2, 9}) {
            Project* project = new Project(app.Scripts().At(Structure, seed % app.Scripts().Count(Structure)), seed,
                                           app.Scripts().At(Arrangement, a), seed, true);
            const Song& song = *project->m_Song;
            double beats = 0;
            for (int i = 0; i < static_cast<int>(song.m_Parts.size()); ++i) {
                const UniquePart* unique = song.m_UniqueParts[song.m_Parts[i]->m_UniquePart];
                beats += static_cast<double>(song.GetPartEndBar(i) - song.GetPartStartBar(i)) * unique->m_Metrum;
            }
            ASSERT_GT(beats, 0);
            mostPerBeat = std::max(mostPerBeat, ScriptMemoryGuard::RegenerationKept() / beats);
        }
    }
    const double largest = 10000.0 * 16 * 5 * mostPerBeat;
    EXPECT_LT(largest, static_cast<double>(ScriptMemoryGuard::RegenerationBudget()))
        << "kept per beat " << mostPerBeat << " bytes";
}

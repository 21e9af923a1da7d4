// The accompaniment scripts find what the tune plays at a chord or note by
// halving the part's events where they lie in time order, and look at every
// event otherwise. Both ways must choose alike: the same song rendered again
// with each part's events reversed (the same events, out of order) gives the
// same accompaniment, note for note.
#include "music/LibraryApp.h"

#include "catalogue/ScriptEntry.h"
#include "model/Part.h"
#include "model/RenderEvent.h"
#include "model/RenderPart.h"
#include "model/Song.h"
#include "model/Track.h"
#include "pipeline/Project.h"
#include "pipeline/SongStages.h"
#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace music_test;

namespace {

std::string Describe(const Note& n)
{
    return std::to_string(n.pitch) + " v" + std::to_string(n.velocity) + " at " + std::to_string(n.start.m_Bar) + ":" +
           std::to_string(n.start.m_Pos) + " to " + std::to_string(n.end.m_Bar) + ":" + std::to_string(n.end.m_Pos);
}

}  // namespace

TEST(TuneSearch, ATuneOutOfOrderGivesTheSameAccompaniment)
{
    App& app = LibraryApp();
    for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
        ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
        for (int seed : {3, 11}) {
            SCOPED_TRACE(arrangement->m_Name + ", seed " + std::to_string(seed));
            ScriptEntry* structure = app.Scripts().At(Structure, seed % app.Scripts().Count(Structure));
            Project* project = new Project(structure, seed, arrangement, seed + 1, true);
            Song& song = *project->m_Song;
            const std::vector<Track> before = song.m_Tracks;

            // A part may be reordered where every render window over it holds all its
            // events (a window of a few holds the events between its first and last).
            std::set<const Part*> whole, partial;
            for (const RenderPart* r : song.m_RenderParts) {
                const bool all =
                    r->m_FirstEvent == 0 && r->m_EventCount == static_cast<int>(r->m_Part->m_Events.size());
                (all ? whole : partial).insert(r->m_Part);
            }
            size_t reversed = 0;
            for (Part* part : song.m_Parts)
                if (whole.count(part) && !partial.count(part) && part->m_Events.size() > 1) {
                    std::reverse(part->m_Events.begin(), part->m_Events.end());
                    ++reversed;
                }
            ASSERT_GT(reversed, song.m_Parts.size() / 2);

            BeginScriptRegeneration();
            RenderStage(song);
            song.CollectNotes();
            // The lead and the counter-melody walk the events themselves, in list order.
            std::set<int> walking;
            for (const RenderEvent& e : song.m_RenderEvents)
                if (e.m_Script && (e.m_Script->m_Name == "Lead Melody" || e.m_Script->m_Name == "Counter Melody"))
                    walking.insert(e.m_Track);
            ASSERT_EQ(song.m_Tracks.size(), before.size());
            ASSERT_LT(walking.size(), before.size());
            for (size_t t = 0; t < before.size(); ++t) {
                if (walking.count(static_cast<int>(t)))
                    continue;
                SCOPED_TRACE(before[t].m_Name);
                const std::vector<Note>& was = before[t].m_Notes;
                const std::vector<Note>& now = song.m_Tracks[t].m_Notes;
                ASSERT_GT(was.size(), 0u);
                ASSERT_EQ(now.size(), was.size());
                for (size_t i = 0; i < was.size(); ++i)
                    ASSERT_EQ(Describe(now[i]), Describe(was[i])) << "note " << i;
            }
        }
    }
}

/*
 * Keeps, for each watched entry, the newest save time already tried, and reports a file only when
 * its time is later than both that and the entry's last good build. Saved records nothing, so it
 * reports the same save again until Tried notes it or m_LastWrite catches up. KeepOnly must run
 * before Saved once entries have been removed, because Saved follows their pointers.
 */
#include "script/ScriptWatch.h"

#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptEntry.h"
#include "script/ScriptFile.h"

#include <algorithm>
#include <limits>

void ScriptWatch::Watch(const std::vector<ScriptEntry*>& entries)
{
    // Built aside because m_Watched is still searched for the old tried times.
    std::vector<Watched> watched;
    watched.reserve(entries.size());
    for (ScriptEntry* entry : entries) {
        const auto before =
            std::find_if(m_Watched.begin(), m_Watched.end(), [&](const Watched& w) { return w.m_Entry == entry; });
        watched.push_back({entry, before != m_Watched.end() ? before->m_Tried : std::numeric_limits<int64_t>::min()});
    }
    m_Watched = std::move(watched);
}

void ScriptWatch::KeepOnly(const ScriptCatalogue& catalogue)
{
    // Pointers compared, never followed: a removed entry is gone.
    const auto inCatalogue = [&](const ScriptEntry* entry) {
        for (int category = 0; category < kScriptCategoryCount; ++category)
            for (int i = 0; i < catalogue.Count(category); ++i)
                if (catalogue.At(category, i) == entry)
                    return true;
        return false;
    };
    m_Watched.erase(
        std::remove_if(m_Watched.begin(), m_Watched.end(), [&](const Watched& w) { return !inCatalogue(w.m_Entry); }),
        m_Watched.end());
}

std::vector<ScriptWatch::Save> ScriptWatch::Saved() const
{
    std::vector<Save> saved;
    for (const Watched& w : m_Watched) {
        int64_t time = 0;
        // With a build at 100 and a try at 120, a file at 120 is left out and one at 121 is
        // reported.
        if (ScriptFileTime(w.m_Entry->m_Path, time) && time > w.m_Entry->m_LastWrite && time > w.m_Tried)
            saved.push_back({w.m_Entry, time});
    }
    return saved;
}

void ScriptWatch::Tried(const ScriptEntry* entry, int64_t time)
{
    for (Watched& w : m_Watched)
        if (w.m_Entry == entry)
            w.m_Tried = std::max(w.m_Tried, time);
}

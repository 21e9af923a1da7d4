#include "script/ScriptWatch.h"

#include "catalogue/ScriptEntry.h"
#include "script/ScriptFile.h"

#include <algorithm>
#include <limits>

void ScriptWatch::Watch(const std::vector<ScriptEntry*>& entries)
{
    std::vector<Watched> watched;
    watched.reserve(entries.size());
    for (ScriptEntry* entry : entries) {
        const auto before =
            std::find_if(m_Watched.begin(), m_Watched.end(), [&](const Watched& w) { return w.m_Entry == entry; });
        watched.push_back({entry, before != m_Watched.end() ? before->m_Tried : std::numeric_limits<int64_t>::min()});
    }
    m_Watched = std::move(watched);
}

bool ScriptWatch::IsWatching(const ScriptEntry* entry) const
{
    return std::any_of(m_Watched.begin(), m_Watched.end(), [&](const Watched& w) { return w.m_Entry == entry; });
}

std::vector<ScriptWatch::Save> ScriptWatch::Saved() const
{
    std::vector<Save> saved;
    for (const Watched& w : m_Watched) {
        int64_t time = 0;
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

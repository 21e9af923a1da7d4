/*
 * Keeps the scripts of each category in a list and finds them by name similarity, by position or
 * by random draw. The lists own the entries; callers get borrowed pointers that die with
 * RemoveScript or Clear. Append stamps an entry with its category and position, and RemoveScript
 * relies on those two fields to locate it, so code that reorders a list must update them too.
 */
#include "catalogue/ScriptCatalogue.h"

#include "base/Random.h"

namespace {

bool ValidCategory(int category) { return category >= 0 && category < kScriptCategoryCount; }

}  // namespace

ScriptEntry* ScriptCatalogue::FindScript(int category, const std::string& name) const
{
    if (!ValidCategory(category))
        return nullptr;
    const auto& list = m_Lists[category];
    // Scores lie in 0..1, so starting at -1 lets even a score of 0 win, and a non-empty category
    // gives a result whatever the name. The strict comparison keeps the earlier entry on a tie.
    float bestScore = -1.0f;
    ScriptEntry* best = nullptr;
    for (const auto& entry : list) {
        const float score = NameSimilarity(name, entry->m_Name);
        if (score > bestScore) {
            bestScore = score;
            best = entry.get();
        }
    }
    return best;
}

ScriptEntry* ScriptCatalogue::PickScript(int category, int index) const
{
    if (index < 0) {
        // Always exactly one draw, even for an empty list: callers count on the
        // number of draws to keep the following random sequence unchanged.
        const int draw = RandomDraw();
        if (!ValidCategory(category) || m_Lists[category].empty())
            return nullptr;
        const auto& list = m_Lists[category];
        return list[static_cast<size_t>(draw) % list.size()].get();
    }
    return At(category, index);
}

void ScriptCatalogue::RemoveScript(ScriptEntry* entry)
{
    if (!entry || !ValidCategory(entry->m_Category))
        return;
    auto& list = m_Lists[entry->m_Category];
    const size_t position = entry->m_Index;
    // Only an entry that really is where it says it is; anything else is left alone.
    if (position >= list.size() || list[position].get() != entry)
        return;
    const size_t last = list.size() - 1;
    if (position != last) {
        // This move frees the removed entry, so the caller's pointer is dead from here on. Just
        // one other entry changes its index: removing position 1 of 5 brings the entry at 4 to
        // position 1.
        list[position] = std::move(list[last]);
        list[position]->m_Index = static_cast<uint16_t>(position);
    } else {
        list[position].reset();
    }
    list.pop_back();
}

int ScriptCatalogue::Count(int category) const
{
    return ValidCategory(category) ? static_cast<int>(m_Lists[category].size()) : 0;
}

ScriptEntry* ScriptCatalogue::At(int category, int index) const
{
    if (!ValidCategory(category) || index < 0 || static_cast<size_t>(index) >= m_Lists[category].size())
        return nullptr;
    return m_Lists[category][static_cast<size_t>(index)].get();
}

ScriptEntry* ScriptCatalogue::Append(int category, std::unique_ptr<ScriptEntry> entry)
{
    if (!entry || !ValidCategory(category))
        return nullptr;
    auto& list = m_Lists[category];
    entry->m_Index = static_cast<uint16_t>(list.size());
    entry->m_Category = static_cast<uint16_t>(category);
    list.push_back(std::move(entry));
    return list.back().get();
}

void ScriptCatalogue::Clear()
{
    for (auto& list : m_Lists)
        list.clear();
}

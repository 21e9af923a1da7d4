#pragma once
// The application's eight ordered lists of loaded scripts, one per stage.
// Invariant: the entry at position i of list c has m_Index i and m_Category c.
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"

#include <memory>
#include <string>
#include <vector>

// How similar a query is to a candidate name, 0..1, in single precision.
float NameSimilarity(const std::string& query, const std::string& candidate);

class ScriptCatalogue {
public:
    // The script of the category whose name is most similar; null only for an empty category.
    ScriptEntry* FindScript(int category, const std::string& name) const;
    // The entry at index >= 0; a random entry (one draw modulo the size) for a negative index;
    // null for an empty category (or an index past the end).
    ScriptEntry* PickScript(int category, int index) const;
    // Takes the entry out of its list and frees it; the last entry moves into its place.
    void RemoveScript(ScriptEntry* entry);

    int Count(int category) const;
    ScriptEntry* At(int category, int index) const;  // null outside the list
    // Appends at the end of its list, setting m_Index and m_Category.
    ScriptEntry* Append(int category, std::unique_ptr<ScriptEntry> entry);
    // Frees every entry, category 0 to 7, each list in order.
    void Clear();

    // Loading and rebuilding are the script layer's (ScriptLoader).

private:
    std::vector<std::unique_ptr<ScriptEntry>> m_Lists[kScriptCategoryCount];
};

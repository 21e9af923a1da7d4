#pragma once
// The application's eight ordered lists of loaded scripts, one per stage.
// Invariant: the entry at position i of list c has m_Index i and m_Category c.
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"

#include <angelscript.h>

#include <chrono>
#include <filesystem>
#include <functional>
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

    // Loading and rebuilding. `folder` is a category folder; `progress` receives the
    // status line "Loading %s script: <%s> ..." before each file; `pause` is the wait
    // after each file (the splash screen waits 50 ms so the line can be read).
    void ScanFolder(AngelScript::asIScriptEngine* engine, int category, const std::filesystem::path& folder,
                    const std::function<void(const std::string&)>& progress = {},
                    std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    // Loads and builds one file; on success appends a new entry.
    bool LoadScript(AngelScript::asIScriptEngine* engine, int category, const std::filesystem::path& file);
    // Rebuilds every script whose file has a later last-write time; false when one failed to rebuild.
    bool UpdateScripts(AngelScript::asIScriptEngine* engine);

    // Where the owner of the failed-compile message box is read from when one is shown
    // (App points it at its m_MainWindow); null or pointing at null: no owner.
    void SetOwnerWindow(const WindowHandle* owner) { m_OwnerWindow = owner; }

private:
    std::vector<std::unique_ptr<ScriptEntry>> m_Lists[kScriptCategoryCount];
    const WindowHandle* m_OwnerWindow = nullptr;
};

// The process-wide module counter: every LoadScript takes the next number, whatever its
// outcome, and names its module with it ("0", "1", ...). The reset is for tests that start
// from a fresh engine.
int NextScriptModuleNumber();
void ResetScriptModuleCounter();

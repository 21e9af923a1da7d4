#pragma once
// The eight stages of the pipeline, each with its folder under "scripts",
// its display name, its entry function and the line logged when one of its
// scripts has built.
#include <cstdint>

enum ScriptCategory : uint16_t {
    Structure = 0,
    InnerStructure = 1,
    Rhythm = 2,
    Harmony = 3,
    Melody = 4,
    Ornamentation = 5,
    Arrangement = 6,
    Render = 7,
};

constexpr int kScriptCategoryCount = 8;

struct ScriptCategoryInfo {
    const char* m_Folder;            // folder under "scripts", e.g. "inner structure"
    const char* m_DisplayName;       // e.g. "Inner Structure"
    const char* m_EntryDeclaration;  // e.g. "void GenerateInnerStructure(UniquePart@)"
    const char* m_RegistrationLine;  // e.g. "Inner Structure Script Reg: %s (%s)"
    const char* m_EntryName;         // e.g. "GenerateInnerStructure" (for "Error: %s function not found...")
};

// The table row of a category 0..7 (callers pass a valid category).
const ScriptCategoryInfo& CategoryInfo(int category);

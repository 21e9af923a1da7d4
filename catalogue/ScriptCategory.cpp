#include "catalogue/ScriptCategory.h"

namespace {

// The melody line has always said "Melics"; script authors grep their logs for it.
const ScriptCategoryInfo kCategories[kScriptCategoryCount] = {
    {"structure", "Structure", "void GenerateStructure(Song@)", "Structure Script Reg: %s (%s)", "GenerateStructure"},
    {"inner structure", "Inner Structure", "void GenerateInnerStructure(UniquePart@)",
     "Inner Structure Script Reg: %s (%s)", "GenerateInnerStructure"},
    {"rhythm", "Rhythm", "void GenerateRhythm(UniquePhrase@)", "Rhythm Script Reg: %s (%s)", "GenerateRhythm"},
    {"harmony", "Harmony", "void GenerateHarmony(UniquePart@)", "Harmony Script Reg: %s (%s)", "GenerateHarmony"},
    {"melody", "Melody", "void CreateMelody(UniquePart@)", "Melics Script Reg: %s (%s)", "CreateMelody"},
    {"ornamentation", "Ornamentation", "void Ornament(UniquePart@, Part@)", "Ornamentation Script Reg: %s (%s)",
     "Ornament"},
    {"arrangement", "Arrangement", "void Arrange(Song@)", "Arrangement Script Reg: %s (%s)", "Arrange"},
    {"render", "Render", "void Render(RenderPart@)", "Render Script Reg: %s (%s)", "Render"},
};

}  // namespace

const ScriptCategoryInfo& CategoryInfo(int category)
{
    // A bad category must not read outside the table; fall back to the first row.
    if (category < 0 || category >= kScriptCategoryCount)
        category = 0;
    return kCategories[category];
}

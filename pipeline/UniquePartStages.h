#pragma once
// The five stages of a unique part (inner structure, rhythm, harmony, melody,
// ornamentation), each with its script and its seed, in the order they run: one
// table that the project file, the JSON summary and the load report walk instead
// of naming the five by hand. The model reaches a stage's script and seed by its
// category (UniquePart::StageScript, StageSeed); the project file's record by
// the members below.
#include "catalogue/ScriptCategory.h"
#include "model/ProjectFile.h"

#include <cstdint>
#include <string>

struct UniquePartStage {
    int m_Category;    // a ScriptCategory
    const char* m_Id;  // the stage's name in outputs ("inner_structure", ...)
    std::string ProjectFile::UniquePartRecord::*m_FileScript;
    int32_t ProjectFile::UniquePartRecord::*m_FileSeed;
};

inline constexpr UniquePartStage kUniquePartStages[] = {
    {InnerStructure, "inner_structure", &ProjectFile::UniquePartRecord::m_StructureScript,
     &ProjectFile::UniquePartRecord::m_StructureSeed},
    {Rhythm, "rhythm", &ProjectFile::UniquePartRecord::m_RhythmScript, &ProjectFile::UniquePartRecord::m_RhythmSeed},
    {Harmony, "harmony", &ProjectFile::UniquePartRecord::m_HarmonyScript,
     &ProjectFile::UniquePartRecord::m_HarmonySeed},
    {Melody, "melody", &ProjectFile::UniquePartRecord::m_MelodyScript, &ProjectFile::UniquePartRecord::m_MelodySeed},
    {Ornamentation, "ornamentation", &ProjectFile::UniquePartRecord::m_OrnamentationScript,
     &ProjectFile::UniquePartRecord::m_OrnamentationSeed},
};

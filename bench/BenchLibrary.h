#pragma once
// A program folder of the measuring tools' own under the system's temporary
// folder: stage scripts written here (small, fixed, independent of the
// shipped library, which changes) or copied from the shipped library, and the
// application object on it with the scripts loaded.
#include "app/App.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/AppContext.h"
#include "model/ProjectFile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline std::filesystem::path MakeProgramFolder(const char* what)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kantrix_bench_" + std::string(what) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "scripts");
    return folder;
}

inline void WriteScript(const std::filesystem::path& folder, const std::string& category, const std::string& name,
                        const std::string& text)
{
    const auto dir = folder / "scripts" / category;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".as")) << text;
}

// The application object on `folder`, its scripts loaded.
inline App& StartApp(const std::filesystem::path& folder)
{
    SetProgramFolder(folder);
    Log::Instance().Reopen();
    App& app = App::Instance();
    app.LoadScripts();
    SetCurrentCatalogue(&app.Scripts());
    return app;
}

// A project of `parts` parts (up to the 10,000 a song may have), each with a
// unique part of its own. Scripts of every stage are taken in turn from the
// library, so that the song uses all of them; seeds, metra (3 to 5), keys and
// scales vary from part to part.
inline ProjectFile ManyPartProject(const ScriptCatalogue& scripts, int parts, const std::string& arrangement)
{
    ProjectFile file;
    file.m_Title = "Ten thousand parts";
    file.m_StructureScript = scripts.At(Structure, 0)->m_Name;
    file.m_ArrangementScript = arrangement;
    file.m_ArrangementSeed = 7;
    file.m_Tempo = 120;
    auto pick = [&](int category, int i) { return scripts.At(category, i % scripts.Count(category))->m_Name; };
    static const char* const kScales[] = {"major (natural)", "minor (harmonic)", "minor (doric)"};
    for (int i = 0; i < parts; ++i) {
        ProjectFile::UniquePartRecord u;
        u.m_Metrum = 3 + i % 3;
        u.m_HarmonySeed = 1000 + i;
        u.m_MelodySeed = 2000 + i;
        u.m_StructureSeed = 3000 + i;
        u.m_OrnamentationSeed = 4000 + i;
        u.m_RhythmSeed = 5000 + i;
        u.m_StructureScript = pick(InnerStructure, i);
        u.m_RhythmScript = pick(Rhythm, i);
        u.m_HarmonyScript = pick(Harmony, i);
        u.m_MelodyScript = pick(Melody, i);
        u.m_OrnamentationScript = pick(Ornamentation, i);
        file.m_UniqueParts.push_back(u);
        ProjectFile::PartRecord p;
        p.m_UniquePart = i;
        p.m_ArrHint = i % 4;
        p.m_Transpose = i % 12;
        p.m_Scale = kScales[i % 3];
        file.m_Parts.push_back(p);
    }
    return file;
}

// Peak resident memory of this process so far, in MiB.
inline double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

}  // namespace bench

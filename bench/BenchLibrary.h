#pragma once
// A program folder of the measuring tools' own under the system's temporary
// folder: stage scripts written here (small, fixed, independent of the
// shipped library, which changes) or copied from the shipped library, and the
// application object on it with the scripts loaded.
#include "app/App.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "model/AppContext.h"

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

// Peak resident memory of this process so far, in MiB.
inline double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

}  // namespace bench

#include "FuzzProgramFolder.h"

#include "app/App.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "script/ScriptRunner.h"

#include <unistd.h>
#include <cstdlib>

namespace {

std::filesystem::path MakeFolder()
{
    const auto folder = ExecutableFolder() / ("fuzz-folder-" + std::to_string(::getpid()));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(std::filesystem::path(KANTRIX_SOURCE_DIR) / "scripts", folder / "scripts",
                          std::filesystem::copy_options::recursive);
    return folder;
}

// The folder goes with the process (libFuzzer ends it through exit()).
void RemoveFolder()
{
    std::error_code error;
    std::filesystem::remove_all(FuzzFolder(), error);
}

}  // namespace

const std::filesystem::path& FuzzFolder()
{
    static const std::filesystem::path folder = [] {
        auto made = MakeFolder();
        std::atexit(RemoveFolder);
        return made;
    }();
    return folder;
}

App& FuzzApp()
{
    static App* app = [] {
        SetProgramFolder(FuzzFolder());
        Log::Instance().Reopen();
        App& instance = App::Instance();
        instance.LoadScripts();
        // Inputs that make a script loop are found quickly, and cost little each.
        SetDefaultScriptTimeBudget(1.0);
        return &instance;
    }();
    return *app;
}

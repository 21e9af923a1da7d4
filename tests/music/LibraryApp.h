#pragma once
// The application object on a program folder of the test's own that holds a
// copy of the shipped script library (KANTRIX_SOURCE_DIR/scripts), loaded
// once per process, with a front end that records message boxes.
#include "app/App.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/AppContext.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace music_test {

inline const std::filesystem::path& ShippedScripts()
{
    static const std::filesystem::path path = std::filesystem::path(KANTRIX_SOURCE_DIR) / "scripts";
    return path;
}

inline testing_support::RecordingFrontEnd& Boxes()
{
    static testing_support::RecordingFrontEnd* frontEnd = new testing_support::RecordingFrontEnd;
    return *frontEnd;
}

inline const std::filesystem::path& ProgramFolderCopy()
{
    // Lives until exit, after App (constructed later) has written its last lines.
    static testing_support::TempDir folder;
    return folder.Path();
}

// The App on the program folder copy, with the shipped scripts loaded.
inline App& LibraryApp()
{
    static App* app = [] {
        const auto& folder = ProgramFolderCopy();
        std::filesystem::copy(ShippedScripts(), folder / "scripts", std::filesystem::copy_options::recursive);
        SetProgramFolder(folder);
        Log::Instance().Reopen();
        Boxes();
        App& instance = App::Instance();
        instance.LoadScripts();
        return &instance;
    }();
    SetCurrentCatalogue(&app->Scripts());
    return *app;
}

// The shipped files of one category, by file name.
inline std::vector<std::filesystem::path> ShippedFiles(int category)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedScripts() / CategoryInfo(category).m_Folder))
        if (entry.path().extension() == ".as")
            files.push_back(entry.path());
    return files;
}

}  // namespace music_test

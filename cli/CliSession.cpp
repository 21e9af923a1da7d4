/*
 * Brings up the application object with the front end attached, then loads the script catalogue
 * and works out which scripts failed. Start comes first, since LoadScripts needs the attached
 * front end to capture what is said. A failure is inferred: LoadScripts compares the catalogue
 * size before and after a file, and keeps the captured lines of a file that added nothing.
 */
#include "cli/CliSession.h"

#include "app/App.h"
#include "catalogue/ScriptCategory.h"

CliSession::CliSession(CliFrontEnd& frontEnd) : m_FrontEnd(frontEnd) {}

App& CliSession::GetApp() { return App::Instance(); }

bool CliSession::Start(std::string& error)
{
    // Attached before App::Instance, so that what is said while the application object is built
    // already reaches the front end.
    m_FrontEnd.Attach();
    App& app = App::Instance();
    if (!app.Engine()) {
        error = "Error creating script engine...";
        return false;
    }
    return true;
}

void CliSession::LoadScripts()
{
    App& app = App::Instance();
    auto loaded = [&app] {
        int count = 0;
        for (int category = 0; category < kScriptCategoryCount; ++category)
            count += app.Scripts().Count(category);
        return count;
    };
    // The loader announces each file ("Loading <folder> script: <file> ...") before it
    // loads it; what the engine and the loader say until the next announcement is
    // about that file, and a file that added no entry failed.
    LoadFailure current;
    bool pending = false;
    int countBefore = loaded();
    int boxesBefore = m_FrontEnd.ErrorBoxCount();
    // Settles the file announced before; `pending` is false on the first call, when there is none
    // yet.
    auto finishFile = [&] {
        std::vector<std::string> lines = m_FrontEnd.TakeCapture();
        if (pending && loaded() == countBefore) {
            current.m_Lines = std::move(lines);
            current.m_BoxShown = m_FrontEnd.ErrorBoxCount() != boxesBefore;
            m_Failures.push_back(current);
        }
        pending = false;
        countBefore = loaded();
        boxesBefore = m_FrontEnd.ErrorBoxCount();
    };
    auto progress = [&](const std::string& status) {
        finishFile();
        const std::string prefix = "Loading ";
        const auto folderEnd = status.find(" script: <");
        const auto close = status.rfind('>');
        current = LoadFailure{};
        if (status.rfind(prefix, 0) == 0 && folderEnd != std::string::npos && close != std::string::npos &&
            close > folderEnd) {
            // For "Loading abc script: <x.y> ..." folderEnd is 11, so the folder is the 3
            // characters from 8; the name runs from 11 + 10 = 21 up to the '>' at 24.
            const std::string folder = status.substr(prefix.size(), folderEnd - prefix.size());
            for (int category = 0; category < kScriptCategoryCount; ++category)
                if (folder == CategoryInfo(category).m_Folder)
                    current.m_Category = category;
            const auto open = folderEnd + std::string(" script: <").size();
            current.m_File = status.substr(open, close - open);
        } else {
            current.m_File = status;
        }
        pending = true;
        m_FrontEnd.StartCapture();
    };
    app.LoadScripts(progress, std::chrono::milliseconds(0));
    // No announcement follows the last file, so it is settled here.
    finishFile();
}

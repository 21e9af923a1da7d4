/*
 * Picks a project path out of the program's arguments and loads it as the current project, with a
 * message box on failure. PathFrom only looks at strings; Open does the loading and sets the title
 * after it succeeded.
 */
#include "ui/window/CommandLineProject.h"

#include "app/App.h"
#include "base/FrontEnd.h"
#include "ui/shared/LongTask.h"

#include <QFileInfo>

#include <string>

QString CommandLineProject::PathFrom(const QStringList& arguments)
{
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // An option is skipped alone, without a value after it: for "-x a.ktr" the answer is
        // a.ktr. After "--" a name such as -a.ktr is accepted too.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            continue;
        if (!argument.isEmpty())
            return argument;
    }
    return {};
}

bool CommandLineProject::Open(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The caption and a later Save name the file the same way wherever the program started.
    const std::string file = QFileInfo(path).absoluteFilePath().toStdString();
    Project* loaded = nullptr;
    std::string error;
    LongTask::Run([&] { loaded = App::Instance().LoadProject(file, error); });
    if (!loaded) {
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", error.c_str());
        return false;
    }
    App::Instance().SetTitle(file.c_str());
    return true;
}

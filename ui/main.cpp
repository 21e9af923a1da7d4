// The window's entry point: the Qt application, then the splash (which
// constructs the application object and loads the scripts), the welcome
// dialog (or the project named on the command line) and, when a project is
// open, the main window until it closes.
// The application object is destroyed at process exit, the log after it.
#include "app/App.h"
#include "ui/shared/UiResources.h"
#include "ui/startup/QtMessages.h"
#include "ui/startup/SplashDialog.h"
#include "ui/startup/WelcomeDialog.h"
#include "ui/window/CommandLineProject.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PlaybackMenu.h"
#include "ui/window/QtFrontEnd.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt takes LC_NUMERIC from the environment; numbers in the log, the pages and
    // the files read the same everywhere.
    std::setlocale(LC_NUMERIC, "C");
    LoadUiResources();
    QApplication::setApplicationName(QStringLiteral("Kantrix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.svg")));
    QtMessages::RouteToLog();

    int result = 0;
    {
        QtFrontEnd frontEnd;
        {
            SplashDialog splash;
            splash.exec();
        }
        // Without a script engine no script loads and no song can be made.
        if (!App::Instance().Engine()) {
            ShowMessage(nullptr, MB_OK | MB_ICONERROR, "System Error",
                        "The script engine could not be created. Check log.txt for details...");
            return 1;
        }
        // The remembered device and soundfont, now that the App exists.
        PlaybackMenu::RestoreSettings();
        // `kantrix FILE.ktr` opens that project; one that does not load has been said
        // and the welcome dialog offers the other ways in.
        const QString file = CommandLineProject::PathFrom(QApplication::arguments());
        bool open = !file.isEmpty() && CommandLineProject::Open(file);
        if (!open) {
            WelcomeDialog welcome;
            open = welcome.exec() == 1;
        }
        if (open)
            result = MainWindow::Run(frontEnd);
        // Nothing of the window may be reached by the playback thread after this.
        App::Instance().StopPlaybackThread();
    }
    return result;
}

// kantrix-screenshots: writes a PNG of every dialog of the window and of the
// main window with each tab selected, on a real song of the shipped script
// library in the program folder. Run offscreen by `make screenshots`:
//   kantrix-screenshots OUTPUT_FOLDER
#include "app/App.h"
#include "catalogue/ScriptCategory.h"
#include "pipeline/Project.h"
#include "ui/pianoroll/PianoRollWindow.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/UiResources.h"
#include "ui/startup/NewProjectDialog.h"
#include "ui/startup/NewScriptDialog.h"
#include "ui/startup/SplashDialog.h"
#include "ui/startup/WelcomeDialog.h"
#include "ui/window/MainWindow.h"
#include "ui/window/QtFrontEnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString g_Folder;
int g_Written = 0;

void Save(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    const QString path = g_Folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (widget->grab().save(path)) {
        ++g_Written;
        std::printf("%s\n", path.toLocal8Bit().constData());
    } else {
        std::fprintf(stderr, "kantrix-screenshots: can not write %s\n", path.toLocal8Bit().constData());
    }
}

// Photographs the next modal dialog, then closes it with `close`.
void OnNextModal(const QString& name, std::function<void(QWidget*)> close)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name, close] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QTimer::singleShot(100, modal, [modal, name, close] {
            Save(modal, name);
            close(modal);
        });
    });
    timer->start(20);
}

ScriptEntry* Named(int category, const char* name)
{
    ScriptEntry* entry = App::Instance().Scripts().FindScript(category, name);
    return entry ? entry : App::Instance().Scripts().PickScript(category, 0);
}

QString FileNameOf(const QString& tab)
{
    QString name = tab.toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    LoadUiResources();
    g_Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_Folder);

    QtFrontEnd frontEnd;
    {
        SplashDialog splash;
        splash.show();
        Save(&splash, QStringLiteral("splash_initializing"));
        QTimer::singleShot(1400, &splash, [&splash] { Save(&splash, QStringLiteral("splash_loading")); });
        splash.exec();
    }
    {
        WelcomeDialog welcome;
        welcome.show();
        Save(&welcome, QStringLiteral("welcome"));
    }
    {
        NewProjectDialog dialog(nullptr);
        dialog.show();
        Save(&dialog, QStringLiteral("new_project"));
    }
    {
        NewScriptDialog dialog(nullptr);
        dialog.show();
        Save(&dialog, QStringLiteral("new_script_name"));
    }

    // The page pictures as the pages show them.
    for (const char* picture : {"page_background", "general_background", "part_panel"}) {
        SvgPicture view(QStringLiteral(":/%1.svg").arg(QLatin1String(picture)), nullptr);
        view.resize(503, 393);
        Save(&view, QStringLiteral("picture_") + QLatin1String(picture));
    }

    // A real song of the shipped library.
    new Project(Named(Structure, "Classic Pop Song"), 1234, Named(Arrangement, "Band (Pop)"), 99, true);
    App::Instance().SetTitle("unsaved new project");

    MainWindow window(frontEnd);
    window.show();
    window.UpdateSong();
    for (int tab = 0; tab < window.Tabs()->count(); ++tab) {
        window.Tabs()->setCurrentIndex(tab);
        Save(&window, QString::asprintf("main_%02d_", tab) + FileNameOf(window.Tabs()->tabText(tab)));
    }
    window.Tabs()->setCurrentIndex(0);

    // The piano roll as View > Piano Roll opens it on the real song.
    window.ShowPianoRoll();
    if (QWidget* roll = window.PianoRoll()) {
        roll->resize(1100, 600);
        Save(roll, QStringLiteral("main_piano_roll"));
        roll->close();
    }
    // The File menu with its shortcuts and the recent projects.
    if (auto* file = window.findChild<QMenu*>(QStringLiteral("fileMenu"))) {
        file->popup(window.mapToGlobal(QPoint(0, 0)));
        Save(file, QStringLiteral("main_file_menu"));
        file->hide();
    }

    OnNextModal(QStringLiteral("about_box"), [](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
    window.About();
    OnNextModal(QStringLiteral("save_project_dialog"),
                [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    window.SaveProject();
    // The overwrite question, as the file dialog asks it.
    OnNextModal(QStringLiteral("overwrite_question"), [](QWidget* box) {
        if (auto* question = qobject_cast<QMessageBox*>(box))
            question->button(QMessageBox::No)->click();
    });
    ShowMessage(nullptr, MB_YESNO | MB_ICONQUESTION, "Warning",
                "The specified filename exists. Do you wish to overwrite it?");

    // The unsaved-work question as closing asks it after an edit; Discard lets the window go.
    window.MarkChanged();
    OnNextModal(QStringLiteral("save_changes_question"), [](QWidget* box) {
        if (auto* question = qobject_cast<QMessageBox*>(box))
            question->button(QMessageBox::Discard)->click();
    });
    window.close();
    App::Instance().StopPlaybackThread();
    std::printf("kantrix-screenshots: %d pictures in %s\n", g_Written, g_Folder.toLocal8Bit().constData());
    return g_Written > 0 ? 0 : 1;
}

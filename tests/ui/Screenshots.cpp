// kantrix-screenshots: writes a PNG of every dialog of the window and of the
// main window with each tab selected, on a real song of the shipped script
// library in the program folder. Run offscreen by `make screenshots`:
//   kantrix-screenshots OUTPUT_FOLDER
#include "app/App.h"
#include "base/Log.h"
#include "catalogue/ScriptCategory.h"
#include "model/UniquePartName.h"
#include "pipeline/Project.h"
#include "ui/pages/Grid.h"
#include "ui/pages/OutputPage.h"
#include "ui/pianoroll/PianoRollView.h"
#include "ui/pianoroll/PianoRollWindow.h"
#include "ui/shared/DesktopFile.h"
#include "ui/shared/ListChooser.h"
#include "ui/shared/PopupMenu.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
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

    // A menu of the Struct grid, the current value checked, as a click on a cell opens it.
    window.Tabs()->setCurrentIndex(1);
    if (auto* grid = window.findChild<Grid*>(QStringLiteral("structGrid"))) {
        PopupMenu menu(PopupMenu::Order::AsAdded);
        static const char* const kKeys[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "H"};
        for (int k = 0; k < 12; ++k)
            menu.AddEntry(QString::fromLatin1(kKeys[k]), k == 7);
        QTimer::singleShot(150, [] {
            if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                Save(open, QStringLiteral("struct_key_menu"));
                open->close();
            }
        });
        const QRect cell = grid->CellRect(4, 2);
        const QPoint at = grid->viewport()->mapToGlobal(cell.bottomLeft());
        menu.Track(grid, at.x(), at.y());
    }
    // A unique part cell of a song with many unique parts: the list with its field.
    {
        QStringList entries;
        for (int u = 0; u < 10000; ++u)
            entries << QStringLiteral("Set to %1").arg(QString::fromStdString(UniquePartName(u)));
        ListChooser list(entries, 27);
        QTimer::singleShot(150, [&list] {
            QTest::keyClicks(list.Field(), QStringLiteral("ab"));
            Save(&list, QStringLiteral("struct_unique_part_list"));
            list.hide();
        });
        list.Choose(window.mapToGlobal(QPoint(120, 180)));
    }
    // The Output page after a script that no longer builds.
    if (OutputPage* output = window.Output()) {
        const QString script = QString::fromStdString(Named(Melody, "Motif Sequence")->m_Path);
        output->ClearMessages();
        output->AppendMessage(MessageKind::Information, QStringLiteral("Updating scripts..."));
        output->AppendMessage(MessageKind::Information, QStringLiteral("Changes detected in script: Motif Sequence"));
        output->AppendMessage(MessageKind::BuildFailure,
                              QStringLiteral("script (283, 14) : Error : No matching signatures to 'Pitch(int)'"));
        output->AppendMessage(MessageKind::BuildFailure,
                              QStringLiteral("script (290, 1) : Warning : 'steps' is not used"));
        output->AppendMessage(MessageKind::BuildFailure, QStringLiteral("Build() failed <%1>").arg(script));
        output->AppendMessage(MessageKind::ScriptLog, QStringLiteral(" msg: rhythm of part A: 32 events"));
        output->AppendMessage(MessageKind::RunFault,
                              QStringLiteral("Script <Sparse> stopped by an exception in CreateRhythm, line 40: "
                                             "Index out of bounds"));
        output->AppendMessage(MessageKind::Information, QStringLiteral("Updating scripts... DONE"));
        window.Tabs()->setCurrentIndex(window.Tabs()->count() - 1);
        Save(&window, QStringLiteral("main_output_build_failure"));
        window.Tabs()->setCurrentIndex(0);
    }

    // The piano roll as View > Piano Roll opens it on the real song: fitted to its notes.
    window.ShowPianoRoll();
    if (auto* roll = window.PianoRoll()) {
        roll->resize(1100, 600);
        Save(roll, QStringLiteral("main_piano_roll"));
        roll->View()->ShowWholeSong();
        Save(roll, QStringLiteral("main_piano_roll_whole_song"));
        roll->close();
    }
    // What the window says when the desktop opens no program for a file.
    OnNextModal(QStringLiteral("no_program_for_file"), [](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
    DesktopFile::Open(QString::fromStdString(Log::Instance().Path().string()), [](const QUrl&) { return false; });
    // A tempo past what a project file holds, refused where it is typed.
    if (auto* tempo = window.findChild<QLineEdit*>(QStringLiteral("tempoEdit"))) {
        tempo->setText(QStringLiteral("2000000000"));
        OnNextModal(QStringLiteral("tempo_refused"), [](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
        window.StorePages();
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

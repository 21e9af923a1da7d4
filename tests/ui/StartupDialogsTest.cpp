// The start-up dialogs: the splash's status lines, the new project dialog's
// seeds and live preview, Cancel, the welcome dialog's keys and the
// new-script name dialog's refusal of an empty name.
#include "UiTestSupport.h"

#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "model/Song.h"
#include "script/ScriptLoader.h"
#include "support/TestSupport.h"
#include "ui/startup/NewProjectDialog.h"
#include "ui/startup/NewScriptDialog.h"
#include "ui/startup/SplashDialog.h"
#include "ui/startup/WelcomeDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ui_test;

namespace {

// The preview the dialog must show for these four values, computed without it.
QString ExpectedPreview(ScriptEntry* structure, int structureSeed, ScriptEntry* arrangement, int arrangementSeed)
{
    // A separate project is built from the same values and is gone when the function returns, so
    // the expected text does not come from the dialog.
    Project preview(structure, structureSeed, arrangement, arrangementSeed, false);
    const int length = preview.LengthSeconds();
    // Whole minutes and the rest, without padding: 125 seconds reads "2 mins 5 sec".
    return QString::asprintf("Length: %d mins %d sec at tempo: %d", length / 60, length % 60, preview.m_Song->m_Tempo);
}

// Reads the fields as they stand at the moment of the call, so call it after each change. The
// seeds go through the dialog's own SeedOf, which has a test of its own below.
QString ExpectedPreviewOf(NewProjectDialog& dialog)
{
    return ExpectedPreview(
        dialog.StructureScript(), NewProjectDialog::SeedOf(Find<QLineEdit>(&dialog, "structureSeedEdit")->text()),
        dialog.ArrangementScript(), NewProjectDialog::SeedOf(Find<QLineEdit>(&dialog, "arrangementSeedEdit")->text()));
}

}  // namespace

TEST(NewProjectDialog, CombosListTheCatalogueInOrderAndThePreviewMatches)
{
    TestApp();
    NewProjectDialog dialog(nullptr);
    auto* structure = Find<QComboBox>(&dialog, "structureCombo");
    // An ASSERT, because the loop uses the combo's index to reach into the catalogue and must not
    // run past its end.
    ASSERT_EQ(structure->count(), App::Instance().Scripts().Count(Structure));
    for (int i = 0; i < structure->count(); ++i)
        EXPECT_EQ(structure->itemText(i).toStdString(), App::Instance().Scripts().At(Structure, i)->m_Name);
    EXPECT_EQ(structure->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>(&dialog, "arrangementCombo")->currentIndex(), 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kantrix: New Project"));
    // The preview is there as soon as the dialog is constructed, before it is shown or touched.
    EXPECT_EQ(dialog.PreviewText(), ExpectedPreviewOf(dialog));

    structure->setCurrentIndex(1);
    EXPECT_EQ(dialog.PreviewText(), ExpectedPreviewOf(dialog));
}

TEST(NewProjectDialog, EachRGivesANewSeedAndPreviewAndTypingRecomputes)
{
    TestApp();
    NewProjectDialog dialog(nullptr);
    dialog.show();
    // The object names are put together from this prefix: "structure" leads to structureSeedEdit
    // and structureRandomButton. Both halves of the dialog so pass the same checks.
    for (const char* name : {"structure", "arrangement"}) {
        auto* seed = Find<QLineEdit>(&dialog, (std::string(name) + "SeedEdit").c_str());
        auto* r = Find<QPushButton>(&dialog, (std::string(name) + "RandomButton").c_str());
        for (int click = 0; click < 3; ++click) {
            const QString before = seed->text();
            const int previews = dialog.PreviewCount();
            r->click();
            EXPECT_NE(seed->text(), before) << name << " click " << click;
            // Exactly one more preview per click. The button changes the seed text, and that
            // change must not cause a second computation on top of the button's own.
            EXPECT_EQ(dialog.PreviewCount(), previews + 1);
            EXPECT_EQ(dialog.PreviewText(), ExpectedPreviewOf(dialog));
        }
        const int previews = dialog.PreviewCount();
        seed->setFocus();
        // Moves the cursor to the end without selecting, so that the 7 is appended and does not
        // replace the seed. If the longer number passes 2147483647, SeedOf holds it at that limit
        // for the expected text.
        seed->end(false);
        QTest::keyClick(seed, Qt::Key_7);
        EXPECT_TRUE(seed->text().endsWith(QLatin1Char('7')));
        EXPECT_EQ(dialog.PreviewCount(), previews + 1);
        EXPECT_EQ(dialog.PreviewText(), ExpectedPreviewOf(dialog));
        // Letters do not go in: the field takes digits only.
        const QString digits = seed->text();
        QTest::keyClick(seed, Qt::Key_X);
        // The letter leaves the text exactly as it was after the 7.
        EXPECT_EQ(seed->text(), digits);
    }
}

TEST(NewProjectDialog, SeedTextsAsNumbers)
{
    // An empty field counts as 0, and leading zeros are plain decimal, so "007" is 7. 2147483647
    // is the largest int32_t: one more stays at that value instead of wrapping to a negative seed,
    // and so does the last text, which would not fit into 64 bits either.
    const struct {
        const char* text;
        int32_t seed;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewProjectDialog::SeedOf(QString::fromLatin1(c.text)), c.seed) << c.text;
}

TEST(NewProjectDialog, TypedScriptNameTakesTheClosestScript)
{
    TestApp();
    NewProjectDialog dialog(nullptr);
    auto* structure = Find<QComboBox>(&dialog, "structureCombo");
    // Sets the text without choosing an entry. "two part" is not the name of a script, so
    // StructureScript has to settle on "two parts", and the preview must be computed with that
    // same script.
    structure->setEditText(QStringLiteral("two part"));
    EXPECT_EQ(dialog.StructureScript(), Script(Structure, "two parts"));
    EXPECT_EQ(dialog.PreviewText(), ExpectedPreviewOf(dialog));
}

TEST(NewProjectDialog, CancelFromTheMainWindowChangesNothing)
{
    NewProject();
    Window w = MakeMainWindow();
    Project* project = App::Instance().CurrentProject();
    const QString caption = w->windowTitle();
    // The page pointers are kept, not just their number, so that pages rebuilt with the same
    // content would be noticed.
    std::vector<Page*> pages;
    for (int i = 0; i < w->PageCount(); ++i)
        pages.push_back(w->PageAt(i));
    const int tab = w->Tabs()->currentIndex();

    // Armed before the call, because the window's NewProject does not return until its dialog has
    // been closed.
    OnNextModal([](QWidget* dialog) { Find<QPushButton>(dialog, "cancelButton")->click(); });
    w->NewProject();
    EXPECT_EQ(App::Instance().CurrentProject(), project);
    EXPECT_EQ(w->windowTitle(), caption);
    // Must hold before the loop uses the page number as an index into the saved list.
    ASSERT_EQ(w->PageCount(), static_cast<int>(pages.size()));
    for (int i = 0; i < w->PageCount(); ++i)
        EXPECT_EQ(w->PageAt(i), pages[static_cast<size_t>(i)]);
    EXPECT_EQ(w->Tabs()->currentIndex(), tab);

    // Escape is inert: the dialog stays until a button is pressed.
    OnNextModal([](QWidget* dialog) {
        // A QDialog closes on Escape by default. Here it has to be still visible afterwards, and
        // the click on Cancel then ends it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        Find<QPushButton>(dialog, "cancelButton")->click();
    });
    w->NewProject();
    EXPECT_EQ(App::Instance().CurrentProject(), project);
}

TEST(NewProjectDialog, CreateReplacesTheProject)
{
    NewProject("two parts");
    Window w = MakeMainWindow();
    // Kept for comparison only. Once Create has replaced the project this pointer must not be
    // followed.
    Project* old = App::Instance().CurrentProject();
    OnNextModal([](QWidget* dialog) {
        // Both values differ from the defaults of the test project or are set by hand, so the
        // checks below show that the dialog's own choices reached the project.
        Find<QComboBox>(dialog, "structureCombo")->setCurrentText(QStringLiteral("three parts"));
        Find<QLineEdit>(dialog, "structureSeedEdit")->setText(QStringLiteral("5"));
        Find<QPushButton>(dialog, "createButton")->click();
    });
    w->NewProject();
    Project* project = App::Instance().CurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_NE(project, old);
    EXPECT_EQ(project->m_StructureScript, Script(Structure, "three parts"));
    EXPECT_EQ(project->m_StructureSeed, 5);
    EXPECT_EQ(project->m_Title, "Random Song");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kantrix v1.0 - unsaved new project"));
    EXPECT_EQ(w->Tabs()->count(), 8);
}

TEST(WelcomeDialog, EnterCreatesEscapeDoesNothingExitAnswersZero)
{
    TestApp();
    {
        WelcomeDialog welcome;
        auto* create = Find<QPushButton>(&welcome, "createProjectButton");
        EXPECT_TRUE(create->isDefault());
        EXPECT_EQ(create->font().pixelSize(), 18);
        EXPECT_TRUE(create->font().bold());
        // Shows that the handler really ran, since the return value alone would not tell how the
        // dialog came to end.
        bool asked = false;
        // The handlers are nested in the order of the dialogs: Escape is ignored, Return opens the
        // new project dialog, Cancel there leads back to the welcome dialog, and Exit ends exec
        // with 0.
        OnNextModal([&](QWidget* dialog) {
            asked = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible());
            // Armed before Return is pressed, because that key press opens the next dialog. The
            // welcome dialog is still open at this point and is handed along; the first check
            // inside is that a different dialog came up.
            OnNextModal(
                [&](QWidget* newProject) {
                    EXPECT_EQ(newProject->objectName(), QStringLiteral("newProjectDialog"));
                    Find<QPushButton>(newProject, "cancelButton")->click();
                    // Armed only after Cancel, so that what it meets is the welcome dialog shown
                    // again.
                    OnNextModal([](QWidget* again) { Find<QPushButton>(again, "exitButton")->click(); });
                },
                5000, dialog);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        EXPECT_EQ(welcome.exec(), 0);
        EXPECT_TRUE(asked);
    }
}

TEST(NewScriptDialog, EmptyNameIsRefusedAndAGivenNameReturned)
{
    TestApp();
    QtFrontEnd frontEnd;
    std::vector<std::string> boxes;
    OnNextModal([&](QWidget* dialog) {
        auto* name = Find<QLineEdit>(dialog, "scriptNameEdit");
        EXPECT_EQ(name->text(), QStringLiteral("new script"));
        name->clear();
        // Armed before Ok is clicked, since that click does not return until the message box has
        // been answered.
        OnNextModal(
            [&, dialog, name](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                // A failing ASSERT leaves only this lambda, not the test.
                ASSERT_NE(message, nullptr);
                boxes.push_back(message->windowTitle().toStdString() + "|" + message->text().toStdString());
                message->button(QMessageBox::Ok)->click();
                // Still open: type a name and press Enter on the default button.
                QTimer::singleShot(0, dialog, [dialog, name] {
                    EXPECT_TRUE(dialog->isVisible());
                    name->setText(QStringLiteral("melody B"));
                    // A line edit passes Return on to its dialog, which presses the default button
                    // and so accepts the name.
                    QTest::keyClick(name, Qt::Key_Return);
                });
            },
            5000, dialog);
        Find<QPushButton>(dialog, "okButton")->click();
    });
    QString name;
    EXPECT_TRUE(NewScriptDialog::Ask(nullptr, name));
    EXPECT_EQ(name, QStringLiteral("melody B"));
    // One box only: the second attempt, with a name given, goes through without a message.
    EXPECT_EQ(boxes, std::vector<std::string>{"Kantrix|Please enter a name for the new script"});

    OnNextModal([](QWidget* dialog) { Find<QPushButton>(dialog, "cancelButton")->click(); });
    // A starting value that must survive: Cancel answers false and leaves the caller's string
    // alone.
    QString untouched = QStringLiteral("kept");
    EXPECT_FALSE(NewScriptDialog::Ask(nullptr, untouched));
    EXPECT_EQ(untouched, QStringLiteral("kept"));
}

TEST(SplashDialog, ShowsALinePerFileAndNoneForAnEmptyFolder)
{
    App& app = TestApp();
    testing_support::TempDir dir;
    const auto scripts = dir / "scripts";
    // Each category gets its folder, but only structure and melody get a file. The others are
    // therefore empty rather than absent.
    for (int category = 0; category < kScriptCategoryCount; ++category)
        std::filesystem::create_directories(scripts / CategoryInfo(category).m_Folder);
    std::filesystem::copy_file(ProgramFolder() / "scripts" / "structure" / "two parts.as",
                               scripts / "structure" / "two parts.as");
    std::filesystem::copy_file(ProgramFolder() / "scripts" / "melody" / "walk.as", scripts / "melody" / "walk.as");

    // A catalogue of its own, so the counts below do not include the scripts the application has
    // loaded. It is declared before the splash because the loading function holds it by reference.
    ScriptCatalogue catalogue;
    // The splash is given the loading work as a function and supplies the progress callback and
    // the pause. Categories are scanned by rising index, which puts the structure line ahead of
    // the melody line.
    SplashDialog splash([&](const SplashDialog::Progress& progress, std::chrono::milliseconds pause) {
        for (int category = 0; category < kScriptCategoryCount; ++category)
            ScriptLoader(app.Engine(), catalogue)
                .ScanFolder(category, scripts / CategoryInfo(category).m_Folder, progress, pause);
    });
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Kantrix"));
    // Nobody presses a button here: exec comes back by itself when the loading is over.
    EXPECT_EQ(splash.exec(), 0);
    // Three lines: the fixed first one and one for each of the two files. The empty folders add
    // nothing.
    EXPECT_EQ(splash.StatusLines(),
              (QStringList{"Initializing Kantrix System v1.0 ALPHA ...", "Loading structure script: <two parts.as> ...",
                           "Loading melody script: <walk.as> ..."}));
    EXPECT_EQ(catalogue.Count(Structure), 1);
    EXPECT_EQ(catalogue.Count(Melody), 1);
    EXPECT_EQ(catalogue.Count(Rhythm), 0);
}

TEST(WelcomeDialog, LoadOpensAProjectFileAndStaysOnOneThatIsNot)
{
    // The seed 11 is what tells the saved project from the one made afterwards, and it is checked
    // again at the end.
    NewProject("two parts", 11, "solo", 12);
    const auto good = ProgramFolder() / "welcome.ktr";
    std::string error;
    ASSERT_TRUE(App::Instance().CurrentProject()->Save(good.string(), error)) << error;
    const auto bad = ProgramFolder() / "not a project.ktr";
    testing_support::WriteFile(bad, "this is no project file");
    // Replaces the saved project, so that loading it back is a visible change.
    NewProject("three parts");
    Project* before = App::Instance().CurrentProject();

    QtFrontEnd frontEnd;
    WelcomeDialog welcome;
    std::vector<std::string> boxes;
    // The path runs through four steps: the bad file is chosen, the error box is answered, the
    // welcome dialog is met again, and the good file is chosen.
    OnNextModal([&](QWidget* files) {
        // The unreadable project: a box that names the file, and the welcome dialog again.
        OnNextMessageBox([&](QMessageBox* message) {
            boxes.push_back(message->windowTitle().toStdString());
            EXPECT_NE(message->text().toStdString().find("not a project.ktr"), std::string::npos)
                << message->text().toStdString();
            message->button(QMessageBox::Ok)->click();
            // Armed once the box has been answered. The dialog met next must be the same welcome
            // object, which shows that the failed load did not end its exec.
            OnNextModal(
                [&](QWidget* again) {
                    EXPECT_EQ(again, &welcome);
                    OnNextModal([&](QWidget* files2) { ChooseFile(files2, QString::fromStdString(good.string())); },
                                5000, &welcome);
                    Find<QPushButton>(again, "loadProjectButton")->click();
                },
                5000, message);
        });
        // Comes last in this handler because choosing the file sets off the error box, whose
        // answer has to be ready by then.
        ChooseFile(files, QString::fromStdString(bad.string()));
    });
    // Posted rather than clicked at once, so that it runs inside the event loop of exec and the
    // file dialog opens over a running welcome dialog.
    QTimer::singleShot(0, &welcome, [&] { Find<QPushButton>(&welcome, "loadProjectButton")->click(); });
    // 1 stands for a project being ready, in contrast to the 0 that Exit gives.
    EXPECT_EQ(welcome.exec(), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Error"});
    Project* loaded = App::Instance().CurrentProject();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, before);
    EXPECT_EQ(loaded->m_StructureSeed, 11);
    // The project's name is the full path of the file it was loaded from.
    EXPECT_EQ(App::Instance().ProjectName(), good.string());
}

// Unsaved work: closing the window, Exit, New Project, Load Project and
// Re-Randomize All ask "Save changes to <name>?" when anything changed since
// the last save or load; Save saves (asking for a file when there is none),
// Discard goes on, Cancel keeps the window and the project as they are.
#include "UiTestSupport.h"

#include "ui/pages/Page.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace ui_test;

namespace {

// An edit on the General page, stored as leaving the field would store it.
void EditTitle(Window& w, const QString& title)
{
    Find<QLineEdit>(w->PageAt(0), "titleEdit")->setText(title);
    w->StorePages();
}

struct Seen {
    int boxes = 0;
    QString caption;
    QString text;
};

// Answers the next message box with `button` and records what it asked.
std::shared_ptr<Seen> Answer(QMessageBox::StandardButton button, int timeoutMs = 3000)
{
    auto seen = std::make_shared<Seen>();
    OnNextMessageBox(
        [seen, button](QMessageBox* box) {
            ++seen->boxes;
            seen->caption = box->windowTitle();
            seen->text = box->text();
            if (QAbstractButton* b = box->button(button))
                b->click();
            else
                box->reject();
        },
        timeoutMs);
    return seen;
}

// Lets a message-box watcher of `timeoutMs` run out, so a box that did not come is known.
void LetWatcherExpire(int timeoutMs)
{
    WaitFor([] { return false; }, timeoutMs + 100);
}

}  // namespace

TEST(UnsavedWork, CancelAfterAnEditKeepsTheWindowAndTheProject)
{
    NewProject();
    Window w = MakeMainWindow();
    EditTitle(w, QStringLiteral("Edited"));
    ASSERT_TRUE(w->Changed());
    Project* project = App::Instance().CurrentProject();

    auto seen = Answer(QMessageBox::Cancel);
    w->Exit();
    EXPECT_EQ(seen->boxes, 1);
    EXPECT_EQ(seen->caption, QStringLiteral("Kantrix: Confirmation"));
    EXPECT_EQ(seen->text, QStringLiteral("Save changes to unsaved new project?"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(App::Instance().CurrentProject(), project);

    // The other ways to replace the project ask the same and keep it on Cancel.
    for (const auto& command : std::vector<std::function<void()>>{
             [&] { w->ReRandomizeAll(); }, [&] { w->NewProject(); }, [&] { w->LoadProject(); }, [&] { w->close(); }}) {
        seen = Answer(QMessageBox::Cancel);
        command();
        EXPECT_EQ(seen->boxes, 1);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(App::Instance().CurrentProject(), project);
        EXPECT_EQ(App::Instance().CurrentProject()->m_Title, "Edited");
    }
}

TEST(UnsavedWork, NoQuestionWithoutAnEditOrAfterASave)
{
    NewProject();
    Window w = MakeMainWindow();
    // A new project, nothing edited: it goes without a word.
    auto seen = Answer(QMessageBox::Cancel, 300);
    w->ReRandomizeAll();
    LetWatcherExpire(300);
    EXPECT_EQ(seen->boxes, 0);

    // Edited, then Save from the question: a project never saved asks for its file.
    EditTitle(w, QStringLiteral("To keep"));
    const auto file = ProgramFolder() / "unsaved-work.ktr";
    std::filesystem::remove(file);
    int boxes = 0;
    bool askedForFile = false;
    OnNextMessageBox([&](QMessageBox* box) {
        ++boxes;
        // The file dialog comes from inside the question's Save.
        OnNextModal(
            [&](QWidget* dialog) {
                askedForFile = qobject_cast<QFileDialog*>(dialog) != nullptr;
                ChooseFile(dialog, QString::fromStdString(file.string()));
            },
            5000, box);
        box->button(QMessageBox::Save)->click();
    });
    Project* before = App::Instance().CurrentProject();
    w->ReRandomizeAll();
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(askedForFile);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(App::Instance().CurrentProject(), before) << "saved, then re-randomized";
    EXPECT_EQ(w->ProjectPath(), QString::fromStdString(file.string()));

    // Saved to its file without a dialog now; then closing asks nothing.
    EditTitle(w, QStringLiteral("Saved again"));
    EXPECT_TRUE(w->SaveProject());
    EXPECT_FALSE(w->Changed());
    seen = Answer(QMessageBox::Cancel, 300);
    w->Exit();
    LetWatcherExpire(300);
    EXPECT_EQ(seen->boxes, 0);
    EXPECT_FALSE(w->isVisible());
}

TEST(UnsavedWork, DiscardLetsTheNewProjectDialogCome)
{
    NewProject();
    Window w = MakeMainWindow();
    EditTitle(w, QStringLiteral("Thrown away"));
    auto seen = Answer(QMessageBox::Discard);
    bool dialogCame = false;
    // The new-project dialog follows the question; cancelled, the project stays.
    OnNextModal(
        [&](QWidget* dialog) {
            if (auto* cancel = Find<QPushButton>(dialog, "cancelButton")) {
                dialogCame = true;
                cancel->click();
            }
        },
        5000);
    w->NewProject();
    EXPECT_EQ(seen->boxes, 1);
    EXPECT_TRUE(dialogCame);
}

// The Scripts page: the catalogue tree with its counts and descriptions, the
// editor opened by double-click and menu, Duplicate with its refusals (names
// that exist in any letter case, names that could leave the folder) and
// Remove with its ".removed" copy, its refusals and its catalogue update.
#include "PageTestSupport.h"

#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "support/TestSupport.h"
#include "ui/pages/ScriptsPage.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace ui_test;
using namespace page_test;
namespace fs = std::filesystem;

namespace {

ScriptsPage* ScriptsOf(const Window& w) { return PageOf<ScriptsPage>(w); }

// Looks only at direct children and compares column 0 exactly, letter case included. The first
// match wins.
QTreeWidgetItem* ItemNamed(QTreeWidgetItem* branch, const QString& name)
{
    for (int i = 0; i < branch->childCount(); ++i)
        if (branch->child(i)->text(0) == name)
            return branch->child(i);
    // No child of that name gives nullptr, so a test that expects the item must have it in the
    // tree before calling.
    return nullptr;
}

// Names come in the order of the tree, so a comparison with the result checks order as well as
// membership.
QStringList Children(QTreeWidgetItem* branch)
{
    QStringList names;
    for (int i = 0; i < branch->childCount(); ++i)
        names << branch->child(i)->text(0);
    return names;
}

// The right-click on an item, answered by `choice` in the menu.
std::vector<QStringList> RightClick(const Window& w, QTreeWidgetItem* item, const QString& choice)
{
    // The answer is set up before ShowMenu, because the menus that were shown are read back as
    // soon as that call returns.
    MenuChoices choices({choice});
    QTreeWidget* tree = ScriptsOf(w)->Tree();
    // visualItemRect works in viewport coordinates, so the item is scrolled into view first. Its
    // centre is then a point a user could really click.
    tree->scrollToItem(item);
    ScriptsOf(w)->ShowMenu(tree->visualItemRect(item).center());
    // One inner list per menu, holding its entries. An empty outer list means that no menu opened,
    // which is what the check on a category item relies on.
    return choices.Shown();
}

// Answers the name dialog with `name`.
void TypeName(const QString& name)
{
    // This only arms the answer and returns, so it must be called before the action that opens the
    // dialog. The name is captured by value because the lambda runs after TypeName has ended.
    OnNextModal([name](QWidget* dialog) {
        Find<QLineEdit>(dialog, "scriptNameEdit")->setText(name);
        Find<QPushButton>(dialog, "okButton")->click();
    });
}

// Every file under the program folder.
std::set<std::string> AllFiles()
{
    // Folders are in the set too, since the recursive iterator yields them. Only paths are
    // collected: comparing two sets finds files that were added or removed, not files whose text
    // changed.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(ProgramFolder()))
        files.insert(entry.path().string());
    return files;
}

// Makes every unique part use walk for its melody, so that melodyA is free to go.
void MelodiesByWalk()
{
    // Call this after NewProject, as the song of the current project is read without a null check.
    ScriptEntry* walk = Script(Melody, "walk");
    App::Instance().EditSong([walk] {
        for (UniquePart* u : App::Instance().CurrentProject()->m_Song->m_UniqueParts)
            u->m_MelodyScript = walk;
        return true;
    });
}

}  // namespace

TEST(ScriptsPage, TheTreeShowsEveryCategoryWithItsScripts)
{
    // Added before the window is built so that the tree lists it. Being declared first it is also
    // destroyed last, after the window that shows it.
    ExtraScript melodyA(Melody, "melody", "melodyA.as");
    NewProject();
    Window w = MakeMainWindow();
    EditorRecorder editor;
    QTreeWidget* tree = ScriptsOf(w)->Tree();
    QStringList branches;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        branches << tree->topLevelItem(i)->text(0);
    // The figure in parentheses is the number of scripts in the branch. Melody has 2, walk and the
    // extra melodyA. Comparing whole lists also fixes the order of the categories.
    EXPECT_EQ(branches, (QStringList{"Structure (2)", "Inner Structure (1)", "Rhythm (1)", "Harmony (1)", "Melody (2)",
                                     "Ornamentation (1)", "Arrangement (2)", "Render (1)"}));
    EXPECT_EQ(Children(ScriptsOf(w)->CategoryItem(Melody)), (QStringList{"melodyA", "walk"}));
    EXPECT_EQ(Children(ScriptsOf(w)->CategoryItem(Structure)), (QStringList{"three parts", "two parts"}));

    auto* description = Find<QLabel>(ScriptsOf(w), "scriptDescription");
    // Selecting an item is enough to change the label: the text is read straight away, with no
    // event loop run in between.
    tree->setCurrentItem(ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("melodyA")));
    EXPECT_EQ(description->text(), QStringLiteral("Climbs the scale one step per note"));
    tree->setCurrentItem(ScriptsOf(w)->CategoryItem(Melody));
    EXPECT_EQ(description->text(), QString()) << "a category has no description";

    // A category item has no menu; a script's menu edits it.
    EXPECT_TRUE(RightClick(w, ScriptsOf(w)->CategoryItem(Melody), QString()).empty());
    QTreeWidgetItem* walk = ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("walk"));
    // One inner list, so exactly one menu opened. The same call also picks "Edit this script",
    // which accounts for the first path recorded by the editor.
    EXPECT_EQ(RightClick(w, walk, QStringLiteral("Edit this script")),
              (std::vector<QStringList>{{"Edit this script", "Duplicate", "Remove"}}));
    // The signal is emitted directly, so no mouse position matters. The second one, on the
    // category, must not open anything.
    emit tree->itemDoubleClicked(walk, 0);
    emit tree->itemDoubleClicked(ScriptsOf(w)->CategoryItem(Melody), 0);
    const QString path = QString::fromStdString(Script(Melody, "walk")->m_Path);
    // Two openings of the same file: one from the menu and one from the double-click on walk. A
    // third entry would mean that the category had been opened as well.
    EXPECT_EQ(editor.Opened(), (QStringList{path, path}));
}

TEST(ScriptsPage, DuplicateMakesANewScriptBesideTheOld)
{
    ExtraScript melodyA(Melody, "melody", "melodyA.as");
    NewProject();
    Window w = MakeMainWindow();
    EditorRecorder editor;
    // Taken before the copy is made, so the later check asks for one more entry whatever the
    // catalogue held at the start.
    const int before = App::Instance().Scripts().Count(Melody);

    // Armed before the right-click, since choosing Duplicate opens the name dialog and the call
    // does not come back until that is answered.
    TypeName(QStringLiteral("melodyB"));
    RightClick(w, ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("melodyA")),
               QStringLiteral("Duplicate"));
    const fs::path created = ProgramFolder() / "scripts" / "melody" / "melodyB.as";
    ASSERT_TRUE(fs::exists(created));
    // The copy must equal the source byte for byte, so nothing in the script text is adapted to
    // the new name.
    EXPECT_EQ(testing_support::ReadFile(created),
              testing_support::ReadFile(ProgramFolder() / "scripts" / "melody" / "melodyA.as"));
    EXPECT_EQ(Children(ScriptsOf(w)->CategoryItem(Melody)), (QStringList{"melodyA", "walk", "melodyB"}))
        << "the new script comes last in its branch";
    EXPECT_EQ(ScriptsOf(w)->CategoryItem(Melody)->text(0), QStringLiteral("Melody (3)"));
    ScriptEntry* added = Script(Melody, "melodyB");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(App::Instance().Scripts().Count(Melody), before + 1);
    // Index 2 is the third child, the new one. It must lead to the very entry the catalogue finds
    // by name, not to a second object for the same file.
    EXPECT_EQ(ScriptsPage::ScriptOf(ScriptsOf(w)->CategoryItem(Melody)->child(2)), added);
    // Duplicate also opens the copy in the editor, once, and it is the path of the new file rather
    // than that of melodyA.
    EXPECT_EQ(editor.Opened(), (QStringList{QString::fromStdString(created.string())}));

    // The copy goes again with the test's own script.
    w.window.reset();
    // The window goes first, then the project, and only then the entry, so neither is left holding
    // a pointer to it. Without this cleanup melodyB would stay in the shared catalogue and upset
    // the counts other tests expect.
    App::Instance().SetProject(nullptr);
    App::Instance().Scripts().RemoveScript(added);
    fs::remove(created);
}

TEST(ScriptsPage, DuplicateRefusesTakenNamesAndNamesThatLeaveTheFolder)
{
    NewProject();
    Window w = MakeMainWindow();
    EditorRecorder editor;
    QTreeWidgetItem* walk = ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("walk"));
    // Taken once before the loop, so the comparison at the end covers all the refused names
    // together.
    const std::set<std::string> files = AllFiles();
    struct Case {
        QString name;
        QString message;
    };
    const QString taken = QStringLiteral("A script with such a name already exists in this group");
    const QString unsafe = QStringLiteral(
        "A script name may not contain a path separator ('/' or '\\'), a NUL "
        "character or \"..\", nor start with a dot");
    // "WALK" differs from the existing script only in letter case. "../x" and ".." contain two
    // dots, and ".hidden" starts with one. The NUL name is joined from pieces because a QString
    // made from a plain literal would end at the NUL and hold just "x".
    for (const Case& c : {Case{"walk", taken}, Case{"WALK", taken}, Case{"../x", unsafe}, Case{"..", unsafe},
                          Case{"a/b", unsafe}, Case{"a\\b", unsafe}, Case{".hidden", unsafe},
                          Case{QStringLiteral("x") + QChar(u'\0') + QStringLiteral("y"), unsafe}}) {
        // A new list for each name, so that exactly one box is counted per refusal.
        auto boxes = std::make_shared<std::vector<Box>>();
        // Armed in the order in which they are needed: the name dialog comes first, then the error
        // box that refuses the name.
        TypeName(c.name);
        AnswerBoxes({QMessageBox::Ok}, boxes);
        RightClick(w, walk, QStringLiteral("Duplicate"));
        ASSERT_EQ(boxes->size(), 1u) << c.name.toStdString();
        EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Error"));
        EXPECT_EQ((*boxes)[0].text, c.message) << c.name.toStdString();
    }
    EXPECT_EQ(AllFiles(), files) << "nothing was written anywhere";
    // This is where "../x" would have landed: scripts/melody/../x.as is scripts/x.as.
    EXPECT_FALSE(fs::exists(ProgramFolder() / "scripts" / "x.as"));
    EXPECT_EQ(Children(ScriptsOf(w)->CategoryItem(Melody)), QStringList{"walk"});
    EXPECT_TRUE(editor.Opened().isEmpty());
}

TEST(ScriptsPage, RemoveKeepsACopyAndTakesTheScriptOut)
{
    ExtraScript melodyA(Melody, "melody", "melodyA.as");
    NewProject();
    // A script that the project uses is refused, so the parts are moved to walk before Remove is
    // tried.
    MelodiesByWalk();
    Window w = MakeMainWindow();
    const fs::path file = ProgramFolder() / "scripts" / "melody" / "melodyA.as";
    const fs::path kept = ProgramFolder() / "scripts" / "melody" / "melodyA.as.removed";
    // A copy left by an earlier run would spoil the checks on this file. Removing a file that is
    // not there is no error.
    fs::remove(kept);
    const std::string text = testing_support::ReadFile(file);

    // No keeps it.
    auto boxes = std::make_shared<std::vector<Box>>();
    AnswerBoxes({QMessageBox::No}, boxes);
    RightClick(w, ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("melodyA")), QStringLiteral("Remove"));
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Kantrix: Confirmation"));
    EXPECT_EQ((*boxes)[0].text, QStringLiteral("Do you really want to delete this script?"));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(kept));

    // The same request again, now confirmed: the file must go, its text must live on in the copy,
    // and the tree and the catalogue must both lose the entry.
    AnswerBoxes({QMessageBox::Yes}, boxes);
    RightClick(w, ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("melodyA")), QStringLiteral("Remove"));
    // Done straight after the removal, before a failing ASSERT can end the test and destroy
    // melodyA, because the entry is no longer in the catalogue by now.
    melodyA.Forget();
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(testing_support::ReadFile(kept), text);
    EXPECT_EQ(Children(ScriptsOf(w)->CategoryItem(Melody)), QStringList{"walk"});
    EXPECT_EQ(ScriptsOf(w)->CategoryItem(Melody)->text(0), QStringLiteral("Melody (1)"));
    EXPECT_EQ(Script(Melody, "melodyA"), nullptr);
    EXPECT_EQ(App::Instance().Scripts().Count(Melody), 1);

    // A later script of the same name leaves only its own copy.
    {
        // The block closes the stream, so the whole text is on disk before LoadScript reads it.
        // Binary mode keeps the line ends as written for the comparison below.
        std::ofstream out(file, std::ios::binary);
        out << "// the second melodyA\nvoid CreateMelody(UniquePart@ u) {}\n";
    }
    ASSERT_TRUE(App::Instance().LoadScript(Melody, file));
    // The file was loaded behind the page's back. Rebuilding gives the tree an item for it, which
    // the right-click then looks up.
    w->RebuildPages();
    AnswerBoxes({QMessageBox::Yes}, boxes);
    RightClick(w, ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("melodyA")), QStringLiteral("Remove"));
    EXPECT_FALSE(fs::exists(file));
    // The copy from the first removal is replaced, neither kept nor appended to.
    EXPECT_EQ(testing_support::ReadFile(kept), "// the second melodyA\nvoid CreateMelody(UniquePart@ u) {}\n");
    fs::remove(kept);
}

TEST(ScriptsPage, RemoveRefusesAScriptInUseOrOutsideItsFolder)
{
    // The project is built on "three parts", which puts that structure script in use.
    NewProject("three parts");
    Window w = MakeMainWindow();
    auto boxes = std::make_shared<std::vector<Box>>();
    const fs::path structure = ProgramFolder() / "scripts" / "structure" / "three parts.as";
    // Only an Ok is needed: a script in use is refused before the confirmation question is asked,
    // hence the single box.
    AnswerBoxes({QMessageBox::Ok}, boxes);
    RightClick(w, ItemNamed(ScriptsOf(w)->CategoryItem(Structure), QStringLiteral("three parts")),
               QStringLiteral("Remove"));
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Kantrix: Operation aborted"));
    EXPECT_EQ((*boxes)[0].text, QStringLiteral("Can not delete this script since it is used by current project."));
    EXPECT_TRUE(fs::exists(structure));
    EXPECT_NE(Script(Structure, "three parts"), nullptr);

    // A script whose file lies elsewhere is never copied or deleted by the page.
    const fs::path elsewhere = ProgramFolder() / "elsewhere";
    fs::create_directories(elsewhere);
    // Overwriting lets the copy succeed even if a broken-off run left the file behind.
    fs::copy_file(ProgramFolder() / "scripts" / "melody" / "walk.as", elsewhere / "stray.as",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(App::Instance().LoadScript(Melody, elsewhere / "stray.as"));
    ScriptEntry* stray = Script(Melody, "stray");
    w->RebuildPages();
    // Emptied so that the indexes below count from this removal: box 0 is the confirmation and box
    // 1 the refusal, which here comes after the Yes.
    boxes->clear();
    AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok}, boxes);
    RightClick(w, ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("stray")), QStringLiteral("Remove"));
    ASSERT_EQ(boxes->size(), 2u);
    EXPECT_TRUE((*boxes)[1].text.startsWith(QStringLiteral("Can not delete this script since its file")));
    EXPECT_TRUE(fs::exists(elsewhere / "stray.as"));
    EXPECT_FALSE(fs::exists(elsewhere / "stray.as.removed"));
    // The same pointer as before, so the entry was left alone rather than taken out and loaded
    // again.
    EXPECT_EQ(Script(Melody, "stray"), stray);

    // No ExtraScript looks after stray, so the test takes it out itself, once the window and the
    // project are gone.
    w.window.reset();
    App::Instance().SetProject(nullptr);
    App::Instance().Scripts().RemoveScript(stray);
    fs::remove_all(elsewhere);
}

// The description's accessible name was the fixed word "Description": a screen reader
// never read the text. Its name is the text, its description says what it is.
TEST(ScriptsPage, TheDescriptionIsReadThroughTheAccessibilityInterface)
{
    ExtraScript melodyA(Melody, "melody", "melodyA.as");
    NewProject();
    Window w = MakeMainWindow();
    QTreeWidget* tree = ScriptsOf(w)->Tree();
    auto* description = Find<QLabel>(ScriptsOf(w), "scriptDescription");
    // Fetched once and read again after each selection, so the name has to follow the label as it
    // changes. Qt owns the interface, so the test does not delete it.
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(description);
    ASSERT_NE(label, nullptr);
    tree->setCurrentItem(ItemNamed(ScriptsOf(w)->CategoryItem(Melody), QStringLiteral("melodyA")));
    EXPECT_EQ(label->text(QAccessible::Name), QStringLiteral("Climbs the scale one step per note"));
    EXPECT_EQ(label->text(QAccessible::Description), QStringLiteral("Description of the selected script"));
    tree->setCurrentItem(ScriptsOf(w)->CategoryItem(Melody));
    // With a category selected the name is empty, just like the visible text, and does not fall
    // back to a fixed word.
    EXPECT_EQ(label->text(QAccessible::Name), QString());
}

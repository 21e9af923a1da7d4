/*
 * Shows the script catalogue as a tree in which every script item carries the address of its
 * catalogue entry, and runs edit, duplicate and remove on the item under the mouse. The
 * constructor fills the tree once from the App's catalogue; after that the tree's signals drive
 * everything. Duplicate and Remove each touch three things that must agree: the file on disk, the
 * catalogue, and the tree with its branch counts. They check and refuse first, then change the
 * file, and only then the tree and catalogue. An item does not own its entry, so it has to go
 * before the entry does.
 */
#include "ui/pages/ScriptsPage.h"

#include "app/App.h"
#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptEntry.h"
#include "pipeline/Project.h"
#include "ui/pages/DialogUnits.h"
#include "ui/pages/PageColours.h"
#include "ui/pages/ScriptEditor.h"
#include "ui/shared/PopupMenu.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/WidgetNames.h"
#include "ui/startup/NewScriptDialog.h"

#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A category whose display name is "X" and that holds 3 scripts gives "X (3)".
QString CountText(int category, int count)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(CategoryInfo(category).m_DisplayName)).arg(count);
}

QLabel* MakeHint(QWidget* parent, const QString& text, const char* name, const QRect& where)
{
    auto* label = Named(new QLabel(text, parent), name, text);
    label->setGeometry(where);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(false);
    // The label's palette is copied, changed and set back, so only the text colour differs; with
    // no background fill, the page picture shows through behind the words.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PageColours::ValueText());
    label->setPalette(palette);
    return label;
}

// Both paths are resolved first, links and ".." included, so two spellings of one folder compare
// equal. If either cannot be resolved the answer is false, which makes RemoveScript refuse.
bool SameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code e1, e2;
    const fs::path ca = fs::weakly_canonical(a, e1);
    const fs::path cb = fs::weakly_canonical(b, e2);
    return !e1 && !e2 && ca == cb;
}

// Whether a file of that name is in the folder, in any letter case.
bool NameTaken(const fs::path& folder, const QString& fileName)
{
    std::error_code error;
    // Errors go into the code instead of being thrown. A folder that cannot be read ends the loop
    // at once and gives false; DuplicateScript is then still held back by copy_file, which does
    // not overwrite.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (QString::fromStdString(it->path().filename().string()).compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

ScriptsPage::ScriptsPage(PageHost& host, QWidget* parent) : Page(host, parent)
{
    PageColours::Background(this);
    // Sibling widgets stack in the order they are made, so the picture comes first to lie behind
    // the rest.
    auto* picture = new SvgPicture(QStringLiteral(":/page_background.svg"), this);
    picture->setObjectName(QStringLiteral("scriptsPicture"));
    picture->setGeometry(0, 0, 503, 393);

    m_Tree = Named(new QTreeWidget(this), "scriptTree", QStringLiteral("Scripts"));
    m_Tree->setGeometry(DialogUnits::Rect(11, 6, 313, 148));
    m_Tree->setHeaderHidden(true);
    m_Tree->setColumnCount(1);
    m_Tree->setRootIsDecorated(true);
    m_Tree->setDragEnabled(false);
    m_Tree->setMouseTracking(true);
    m_Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Tree->setExpandsOnDoubleClick(true);
    // With this policy the tree emits customContextMenuRequested on a right-click, which is
    // connected to ShowMenu below.
    m_Tree->setContextMenuPolicy(Qt::CustomContextMenu);

    // A label that shows content: its text is what a screen reader reads as its name (set
    // with every text), its role is said by the description.
    m_Description = new QLabel(this);
    m_Description->setObjectName(QStringLiteral("scriptDescription"));
    m_Description->setAccessibleDescription(QStringLiteral("Description of the selected script"));
    m_Description->setGeometry(DialogUnits::Rect(11, 157, 313, 52));
    m_Description->setWordWrap(true);
    m_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_Description->setMargin(4);
    // The text comes from the script, so anything in it that looks like markup is shown as
    // written.
    m_Description->setTextFormat(Qt::PlainText);
    PageColours::Value(m_Description);

    MakeHint(this, QStringLiteral("( Right-click on tree elements to access script options )"), "scriptsMenuHint",
             DialogUnits::Rect(18, 214, 300, 13));
    MakeHint(this, QStringLiteral("( Scripts are reloaded automatically after editing )"), "scriptsReloadHint",
             DialogUnits::Rect(18, 226, 300, 13));

    const ScriptCatalogue& scripts = App::Instance().Scripts();
    for (int category = 0; category < kScriptCategoryCount; ++category) {
        auto* branch = new QTreeWidgetItem(m_Tree, QStringList{CountText(category, scripts.Count(category))});
        // The slot index is the category number; CategoryItem and ShowCount find the branch by it.
        m_Categories[static_cast<size_t>(category)] = branch;
        // The scripts under their category, sorted by name as the tree sorts.
        std::vector<ScriptEntry*> entries;
        for (int i = 0; i < scripts.Count(category); ++i)
            entries.push_back(scripts.At(category, i));
        // Names that differ only in case keep their catalogue order. The sort happens only here: a
        // copy added later by DuplicateScript stands last in its branch until the page is built
        // again.
        std::stable_sort(entries.begin(), entries.end(), [](const ScriptEntry* a, const ScriptEntry* b) {
            return QString::fromStdString(a->m_Name).compare(QString::fromStdString(b->m_Name), Qt::CaseInsensitive) <
                   0;
        });
        for (ScriptEntry* entry : entries)
            branch->addChild(MakeScriptItem(entry));
    }
    m_Tree->raise();

    // Connected after the tree is filled, so building it does not reach the handlers. A
    // double-click on a category only expands or folds it, since EditScript finds no script there.
    connect(m_Tree, &QTreeWidget::currentItemChanged, this, &ScriptsPage::ShowDescription);
    connect(m_Tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { EditScript(item); });
    connect(m_Tree, &QTreeWidget::customContextMenuRequested, this, &ScriptsPage::ShowMenu);
}

QTreeWidgetItem* ScriptsPage::MakeScriptItem(ScriptEntry* entry)
{
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(entry->m_Name)});
    // The pointer travels as an integer in the item's user data. The item does not own the entry,
    // and the address is good only while the catalogue keeps that entry.
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
    return item;
}

ScriptEntry* ScriptsPage::ScriptOf(const QTreeWidgetItem* item)
{
    // A category item has no user data, so the empty variant converts to 0 and comes out as a null
    // pointer, the same answer as for no item.
    return item ? reinterpret_cast<ScriptEntry*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// The count is passed in, not read from the catalogue, because RemoveScript shows the new number
// before the catalogue has changed.
void ScriptsPage::ShowCount(int category, int count)
{
    m_Categories[static_cast<size_t>(category)]->setText(0, CountText(category, count));
}

// A category item or no current item clears the text. Besides the tree's signal, RemoveScript
// calls this at its end.
void ScriptsPage::ShowDescription()
{
    const ScriptEntry* script = ScriptOf(m_Tree->currentItem());
    const QString text = script ? QString::fromStdString(script->m_Description) : QString();
    m_Description->setText(text);
    m_Description->setAccessibleName(text);
}

// Does not wait for the editor: ScriptEditor::Open starts it detached.
void ScriptsPage::EditScript(const QTreeWidgetItem* item)
{
    if (const ScriptEntry* script = ScriptOf(item))
        ScriptEditor::Open(QString::fromStdString(script->m_Path));
}

void ScriptsPage::ShowMenu(const QPoint& position)
{
    QTreeWidgetItem* item = m_Tree->itemAt(position);
    if (!ScriptOf(item))
        return;  // a category item, or no item: no menu
    // Making the item current also brings up its description, so the text belongs to the script
    // the menu acts on.
    m_Tree->setCurrentItem(item);
    PopupMenu menu;
    menu.AddEntry(QStringLiteral("Remove"));
    menu.AddEntry(QStringLiteral("Duplicate"));
    menu.AddEntry(QStringLiteral("Edit this script"));
    // The position counts from the viewport, not from the tree's outer frame, so the viewport has
    // to map it to the screen.
    const QPoint global = m_Tree->viewport()->mapToGlobal(position);
    const int choice = menu.Track(m_Tree, global.x(), global.y());
    update();
    // Choices count from 1 in the order the entries were added: 1 is Remove, 2 Duplicate, 3 Edit.
    // After RemoveScript the item may be deleted, so it must not be used below this switch.
    switch (choice) {
    case 3: EditScript(item); break;
    case 2: DuplicateScript(item); break;
    case 1: RemoveScript(item); break;
    default: break;
    }
}

QString ScriptsPage::NameRefusal(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter a name for the new script");
    // The test sees the name before ".as" is appended: "intro.v2" passes, while "a..b", ".intro"
    // and "x/y" are refused.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')) ||
        name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.')))
        return QStringLiteral(
            "A script name may not contain a path separator ('/' or '\\'), a NUL character or "
            "\"..\", nor start with a dot");
    return QString();
}

void ScriptsPage::DuplicateScript(QTreeWidgetItem* item)
{
    const ScriptEntry* script = ScriptOf(item);
    if (!script)
        return;
    // Category and path are copied out of the entry before the dialog opens, so the later steps do
    // not depend on it.
    const int category = script->m_Category;
    const fs::path source = script->m_Path;

    QString name;
    if (!NewScriptDialog::Ask(this, name))
        return;
    if (const QString refusal = NameRefusal(name); !refusal.isEmpty()) {
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", refusal.toUtf8().constData());
        return;
    }

    // The copy goes beside the script, into its category folder.
    const QString fileName = name + QStringLiteral(".as");
    const fs::path folder = source.parent_path();
    const fs::path target = folder / fs::path(fileName.toStdString());
    const ScriptCatalogue& scripts = App::Instance().Scripts();
    // Two checks, since disk and catalogue can differ: the first finds a file that was never
    // loaded, the second a loaded script of that name whatever its file is called.
    bool taken = NameTaken(folder, fileName);
    for (int i = 0; i < scripts.Count(category) && !taken; ++i)
        taken = QString::fromStdString(scripts.At(category, i)->m_Name).compare(name, Qt::CaseInsensitive) == 0;
    if (taken) {
        ShowMessage(nullptr, MB_OK, "Error", "A script with such a name already exists in this group");
        return;
    }
    std::error_code error;
    // Without an overwrite option the copy fails if the target exists, so a file that appears
    // after the check above is kept and reported as a taken name.
    if (!fs::copy_file(source, target, fs::copy_options::none, error)) {
        if (error == std::errc::file_exists)
            ShowMessage(nullptr, MB_OK, "Error", "A script with such a name already exists in this group");
        else
            ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "Failed to copy the script to <%s>: %s",
                        target.string().c_str(), error.message().c_str());
        return;
    }

    App& app = App::Instance();
    if (app.LoadScript(category, target)) {
        // Relies on LoadScript placing the new script last in its category: with 4 scripts before,
        // the count is now 5 and the new one is at index 4. When loading fails, tree and count
        // stay as they were, but the file remains.
        ScriptEntry* added = app.Scripts().At(category, app.Scripts().Count(category) - 1);
        CategoryItem(category)->addChild(MakeScriptItem(added));
        ShowCount(category, app.Scripts().Count(category));
    }
    // Also a copy that did not build: the user mends it there.
    ScriptEditor::Open(QString::fromStdString(target.string()));
}

// The order matters: the refusals and the question come first, then the kept copy, then the
// deletion, and last the tree and catalogue. Each early return leaves tree and catalogue
// untouched.
void ScriptsPage::RemoveScript(QTreeWidgetItem* item)
{
    ScriptEntry* script = ScriptOf(item);
    if (!script)
        return;
    const Project* project = App::Instance().CurrentProject();
    if (project && project->UsesScript(script)) {
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Kantrix: Operation aborted",
                    "Can not delete this script since it is used by current project.");
        return;
    }
    if (ShowMessage(nullptr, MB_YESNO | MB_ICONQUESTION, "Kantrix: Confirmation",
                    "Do you really want to delete this script?") != IDYES)
        return;

    const int category = script->m_Category;
    const fs::path file = script->m_Path;
    const fs::path folder = ProgramFolder() / "scripts" / CategoryInfo(category).m_Folder;
    // Only a file of the category folder itself is copied and deleted.
    if (!SameFolder(file.parent_path(), folder) || file.filename() == "." || file.filename() == "..") {
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Kantrix: Operation aborted",
                    "Can not delete this script since its file <%s> is not in the %s script folder.",
                    file.string().c_str(), CategoryInfo(category).m_Folder);
        return;
    }

    // The copy replaces an older one of that name; a link of that name is replaced, never followed.
    fs::path kept = file;
    kept += ".removed";
    std::error_code error;
    // symlink_status looks at the link itself; the overwriting copy below would otherwise write
    // into the file the link points to.
    if (fs::is_symlink(fs::symlink_status(kept, error)))
        fs::remove(kept, error);
    error.clear();
    if (!fs::copy_file(file, kept, fs::copy_options::overwrite_existing, error)) {
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Kantrix: Error",
                    "Failed to keep a copy of the script as <%s>; the script was not removed.", kept.string().c_str());
        return;
    }
    if (!fs::remove(file, error)) {
        ShowMessage(nullptr, MB_OK, "Kantrix: Error", "Failed to remove the scipt. File open?");
        return;
    }
    Log::Write("Removed script: %s (kept as %s)", file.string().c_str(), kept.string().c_str());

    App& app = App::Instance();
    // The catalogue still holds the script here, hence the minus one: with 5 scripts the branch
    // now shows 4.
    ShowCount(category, app.Scripts().Count(category) - 1);
    // Deleting the item takes it out of its branch and can move the current item, which runs
    // ShowDescription. The entry must therefore still exist, so the catalogue drops it only
    // afterwards.
    delete item;
    app.Scripts().RemoveScript(script);
    ShowDescription();
}

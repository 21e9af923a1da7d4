#include "ui/pages/OutputPage.h"

#include "app/App.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "ui/pages/DialogUnits.h"
#include "ui/pages/PageColours.h"
#include "ui/pages/ScriptEditor.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/WidgetNames.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QStyle>

#include <algorithm>
#include <filesystem>

namespace {

MessageKind KindOf(const QListWidgetItem* item)
{
    return static_cast<MessageKind>(item->data(OutputPage::kKindRole).toInt());
}

// The script a line of a failed build names at its end ("Build() failed <...>",
// "AddScriptSection() failed <...>"): a path at an update, a name at a load.
QString NamedSubject(const QString& line)
{
    if (!line.endsWith(QLatin1Char('>')))
        return QString();
    const qsizetype open = line.lastIndexOf(QLatin1Char('<'));
    return open < 0 ? QString() : line.mid(open + 1, line.size() - open - 2);
}

// A subject as a file: an existing script file, the catalogue's script of that name, or
// a file of that name in one of the category folders.
QString ResolveScript(const QString& subject)
{
    if (subject.isEmpty())
        return QString();
    const QFileInfo file(subject);
    if (file.isAbsolute() && file.isFile())
        return file.absoluteFilePath();
    const std::string name = subject.toStdString();
    const ScriptCatalogue& scripts = App::Instance().Scripts();
    for (int category = 0; category < kScriptCategoryCount; ++category)
        for (int i = 0; i < scripts.Count(category); ++i)
            if (scripts.At(category, i)->m_Name == name)
                return QString::fromStdString(scripts.At(category, i)->m_Path);
    // Only a plain name is looked for in the folders: a name never leads out of them.
    if (subject.contains(QLatin1Char('/')) || subject.contains(QLatin1String("..")))
        return QString();
    for (int category = 0; category < kScriptCategoryCount; ++category) {
        const auto path = ProgramFolder() / "scripts" / CategoryInfo(category).m_Folder / (name + ".as");
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return QString::fromStdString(path.string());
    }
    return QString();
}

// How a line names a script file: its path below the program folder where it lies
// there ("scripts/melody/walk.as"), else the full path.
QString ShownFileName(const QString& path)
{
    const QString folder = QString::fromStdString(ProgramFolder().string());
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

// The engine names the section it compiled, which is always "script": "script (283, 14)
// : Error : ...". The line that closes a failed build names the file.
const QString kSection = QStringLiteral("script (");

}  // namespace

OutputPage::OutputPage(PageHost& host, QWidget* parent) : Page(host, parent)
{
    PageColours::Background(this);
    auto* picture = new SvgPicture(QStringLiteral(":/page_background.svg"), this);
    picture->setObjectName(QStringLiteral("outputPicture"));
    picture->setGeometry(0, 0, 503, 393);

    // The list keeps the system colours; it shows partial lines at its bottom edge.
    m_List = Named(new QListWidget(this), "messageList", QStringLiteral("Messages"));
    m_List->setGeometry(DialogUnits::Rect(7, 7, 320, 227));
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every line as high as its mark, so the marks of the failures keep their shape; the
    // lines without one keep the same room, so all texts start in one column.
    m_List->setIconSize(QSize(kIconSize, kIconSize));
    m_List->setUniformItemSizes(true);
    m_List->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_List, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OpenLine(m_List->row(item)); });
}

void OutputPage::AppendMessage(MessageKind kind, const QString& line)
{
    auto* item = new QListWidgetItem(line);
    item->setData(kKindRole, static_cast<int>(kind));
    QStyle* style = QApplication::style();
    item->setSizeHint(QSize(-1, std::max(kIconSize + 2, m_List->fontMetrics().height() + 4)));
    static const QIcon kBlank = [] {
        QPixmap blank(kIconSize, kIconSize);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    item->setIcon(kBlank);
    switch (kind) {
    case MessageKind::BuildFailure:
        item->setIcon(style->standardIcon(QStyle::SP_MessageBoxCritical));
        item->setForeground(QColor(170, 20, 20));
        item->setToolTip(QStringLiteral("Double-click to open the script in the editor"));
        break;
    case MessageKind::RunFault:
        item->setIcon(style->standardIcon(QStyle::SP_MessageBoxWarning));
        item->setForeground(QColor(160, 80, 0));
        break;
    case MessageKind::ScriptLog: item->setForeground(QColor(20, 70, 140)); break;
    case MessageKind::Information: item->setForeground(QColor(90, 90, 90)); break;
    case MessageKind::Engine: break;
    }
    item->setData(Qt::AccessibleTextRole, line);
    m_List->addItem(item);
    if (kind == MessageKind::BuildFailure)
        NameFailedFile();
    m_List->scrollToBottom();
}

void OutputPage::NameFailedFile()
{
    const int last = m_List->count() - 1;
    const QString path = ResolveScript(NamedSubject(m_List->item(last)->text()));
    if (path.isEmpty())
        return;
    // The compile messages of this build came just before the line that closes it.
    const QString shown = ShownFileName(path);
    for (int row = last - 1; row >= 0; --row) {
        QListWidgetItem* item = m_List->item(row);
        if (KindOf(item) != MessageKind::BuildFailure || !NamedSubject(item->text()).isEmpty())
            break;
        if (!item->text().startsWith(kSection))
            continue;
        const QString named = shown + item->text().mid(kSection.size() - 2);
        item->setText(named);
        item->setData(Qt::AccessibleTextRole, named);
        item->setToolTip(QStringLiteral("%1\nDouble-click to open the script in the editor").arg(path));
    }
}

void OutputPage::ClearMessages() { m_List->clear(); }

QString OutputPage::FailedScriptPath(int row) const
{
    const QListWidgetItem* clicked = m_List->item(row);
    if (!clicked || KindOf(clicked) != MessageKind::BuildFailure)
        return QString();
    // The lines of one failed build run together: its subject line closes them.
    int first = row;
    while (first > 0 && KindOf(m_List->item(first - 1)) == MessageKind::BuildFailure)
        --first;
    int last = row;
    while (last + 1 < m_List->count() && KindOf(m_List->item(last + 1)) == MessageKind::BuildFailure)
        ++last;
    for (int i = row; i <= last; ++i)
        if (const QString path = ResolveScript(NamedSubject(m_List->item(i)->text())); !path.isEmpty())
            return path;
    for (int i = row - 1; i >= first; --i)
        if (const QString path = ResolveScript(NamedSubject(m_List->item(i)->text())); !path.isEmpty())
            return path;
    // A missing entry function names no script: the reload said which script changed.
    static const QString kChanged = QStringLiteral("Changes detected in script: ");
    for (int i = first - 1; i >= 0; --i) {
        const QString text = m_List->item(i)->text();
        if (text.startsWith(kChanged))
            return ResolveScript(text.mid(kChanged.size()));
    }
    return QString();
}

void OutputPage::OpenLine(int row)
{
    const QString path = FailedScriptPath(row);
    if (!path.isEmpty())
        ScriptEditor::Open(path);
}

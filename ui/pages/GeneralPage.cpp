/*
 * Edits the project's title, author and notes as plain text fields. LoadPage fills the fields and
 * then remembers what they show; StorePage uses those remembered texts to decide for each field
 * between the project's own text and the field's, cut to length. The project is marked changed
 * only when at least one resulting text differs.
 */
#include "ui/pages/GeneralPage.h"

#include "app/App.h"
#include "base/Log.h"
#include "pipeline/Project.h"
#include "ui/pages/DialogUnits.h"
#include "ui/pages/PageColours.h"
#include "ui/pages/PageHost.h"
#include "ui/pages/PageLabel.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/WidgetNames.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The first kMaxText characters; a character outside the basic plane is never cut in half.
std::string Cut(const QString& text)
{
    QString cut = text.left(GeneralPage::kMaxText);
    // Lengths count UTF-16 units, so the cut may fall inside a surrogate pair; the orphaned first
    // half is dropped, leaving 4998 units. A text that was not shortened is left as it is.
    if (!cut.isEmpty() && cut.back().isHighSurrogate() && cut.size() < text.size())
        cut.chop(1);
    return cut.toStdString();
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const char* name, const QRect& where)
{
    return MakePageLabel(parent, text, QString::fromLatin1(name), text, where);
}

}  // namespace

GeneralPage::GeneralPage(PageHost& host, QWidget* parent) : Page(host, parent)
{
    PageColours::Background(this);
    auto* picture = new SvgPicture(QStringLiteral(":/general_background.svg"), this);
    picture->setObjectName(QStringLiteral("generalPicture"));
    picture->setGeometry(0, 0, 503, 393);

    MakeLabel(this, QStringLiteral("Composition Title"), "titleLabel", DialogUnits::Rect(5, 16, 65, 10));
    m_Title = Named(new QLineEdit(this), "titleEdit", QStringLiteral("Composition Title"));
    m_Title->setGeometry(DialogUnits::LineRect(83, 14, 235, 12));
    MakeLabel(this, QStringLiteral("Author"), "authorLabel", DialogUnits::Rect(5, 34, 65, 10));
    m_Author = Named(new QLineEdit(this), "authorEdit", QStringLiteral("Author"));
    m_Author->setGeometry(DialogUnits::LineRect(83, 31, 235, 12));
    MakeLabel(this, QStringLiteral("Notes"), "notesLabel", DialogUnits::Rect(5, 52, 65, 10));
    m_Notes = Named(new QPlainTextEdit(this), "notesEdit", QStringLiteral("Notes"));
    m_Notes->setGeometry(DialogUnits::Rect(83, 49, 235, 78));
    // Tab moves on to the next field instead of being typed into the notes.
    m_Notes->setTabChangesFocus(true);
    for (QWidget* field :
         {static_cast<QWidget*>(m_Title), static_cast<QWidget*>(m_Author), static_cast<QWidget*>(m_Notes)})
        PageColours::EditField(field);

    LoadPage();
}

void GeneralPage::LoadPage()
{
    const Project* project = App::Instance().CurrentProject();
    if (!project)
        return;
    Log::Write("General INIT: %s", project->m_Title.c_str());
    m_Title->setText(QString::fromStdString(project->m_Title));
    m_Author->setText(QString::fromStdString(project->m_Author));
    m_Notes->setPlainText(QString::fromStdString(project->m_Notes));
    // setText leaves the cursor at the end; moving it to the start makes a long text show its
    // beginning.
    m_Title->setCursorPosition(0);
    m_Author->setCursorPosition(0);
    // Taken from the widgets and not from the project, because StorePage compares them with what
    // the widgets return.
    m_ShownTitle = m_Title->text();
    m_ShownAuthor = m_Author->text();
    m_ShownNotes = m_Notes->toPlainText();
}

void GeneralPage::StorePage()
{
    Project* project = App::Instance().CurrentProject();
    if (!project)
        return;
    // Text equal to its loaded form bypasses Cut, so a stored text longer than kMaxText is not
    // shortened by a store that leaves its field alone.
    auto read = [](const QString& shown, const QString& loaded, const std::string& stored) {
        return shown == loaded ? stored : Cut(shown);
    };
    const std::string title = read(m_Title->text(), m_ShownTitle, project->m_Title);
    const std::string author = read(m_Author->text(), m_ShownAuthor, project->m_Author);
    const std::string notes = read(m_Notes->toPlainText(), m_ShownNotes, project->m_Notes);
    if (title == project->m_Title && author == project->m_Author && notes == project->m_Notes)
        return;
    // The texts are not read by playback: they change in place.
    project->m_Title = title;
    project->m_Author = author;
    project->m_Notes = notes;
    Host().MarkChanged();
}

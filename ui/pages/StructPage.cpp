/*
 * Shows the current project's song as a grid, one column for each part and one row for each field,
 * and turns menu choices into changes of the model. A click on a cell goes to EditCell, which
 * changes one field in place and redraws that cell. The Manage buttons change the lists of parts
 * instead, through PerformStructureChange, which has the host rebuild the pages and so ends this
 * page's life. LoadPage fills everything, while SongRegenerated rewrites only the cell texts as
 * long as the counts still match. Both kinds of change run inside App::EditSong and then mark the
 * project as changed.
 */
#include "ui/pages/StructPage.h"

#include "app/App.h"
#include "base/FrontEnd.h"
#include "base/Random.h"
#include "base/Scale.h"
#include "base/UserRandom.h"
#include "catalogue/ScriptEntry.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "pipeline/Project.h"
#include "ui/pages/DialogUnits.h"
#include "ui/pages/Grid.h"
#include "ui/pages/PageColours.h"
#include "ui/pages/PageHost.h"
#include "ui/pages/PageLabel.h"
#include "ui/pages/PartLetter.h"
#include "ui/shared/PopupMenu.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/WidgetNames.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace {

// Each position is the number stored in a part's m_Transpose, and the next table does the same for
// m_ArrHint. EditCell offers the names in this order and stores choice - 1, so reordering a table
// would change what stored numbers mean. "H" is the German name for the note above A#.
const std::array<const char*, 12> kKeyNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "H"};
const std::array<const char*, 4> kHintNames{"No Melody", "Main Voice", "Alt. Voice", "Chorus"};
const std::array<double, 3> kTempoChoices{0.5, 1.0, 2.0};
// Grid row r shows entry r - 1. The row numbers in the switches of CellText and EditCell follow
// this order and must change with it.
const std::array<const char*, StructPage::kGridRows> kRowNames{"U. Part", "Tempo", "Mode", "Key", "Arr. Hint"};

// The button text ends in U+02C7 (caron), as the classic page drew its drop-down mark.
const QString kManage = QStringLiteral("Manage \u02C7");

// Null when no project is open or the project has no song; the callers here test for it before
// they touch the model.
Song* CurrentSong()
{
    Project* project = App::Instance().CurrentProject();
    return project ? project->m_Song : nullptr;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const char* name, const QRect& where,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    return MakePageLabel(parent, text, QString::fromLatin1(name), text, where, alignment);
}

QLineEdit* MakeValue(QWidget* parent, const char* name, const QString& label, const QRect& where)
{
    auto* field = Named(new QLineEdit(parent), name, label);
    field->setReadOnly(true);
    field->setGeometry(where);
    PageColours::Value(field);
    return field;
}

// The text goes through "%s", so a percent sign in it would not be read as a format.
void Refuse(const char* text) { ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Kantrix: Operation Aborted", "%s", text); }

// Only a Yes counts as consent. The icon flag is joined to the button flag; ManageParts passes 0
// for no icon.
bool ConfirmDelete(unsigned icon)
{
    return ShowMessage(nullptr, MB_YESNO | icon, "Kantrix: Delete Unique Part?",
                       "Do you really want to delete this part from the project?") == IDYES;
}

}  // namespace

StructPage::StructPage(PageHost& host, QWidget* parent) : Page(host, parent)
{
    PageColours::Background(this);
    auto* picture = new SvgPicture(QStringLiteral(":/page_background.svg"), this);
    picture->setObjectName(QStringLiteral("structPicture"));
    picture->setGeometry(0, 0, 503, 393);

    MakeLabel(this, QStringLiteral("Initial Structure"), "initialStructureLabel", DialogUnits::Rect(10, 12, 63, 10));
    m_Structure = MakeValue(this, "initialStructureField", QStringLiteral("Initial Structure"),
                            DialogUnits::LineRect(83, 10, 245, 12));
    MakeLabel(this, QStringLiteral("Unique Parts"), "uniquePartsLabel", DialogUnits::Rect(17, 28, 56, 10));
    m_UniqueParts =
        MakeValue(this, "uniquePartsField", QStringLiteral("Unique Parts"), DialogUnits::LineRect(83, 27, 143, 12));
    m_ManageUniqueParts = Named(new QPushButton(kManage, this), "manageUniquePartsButton", kManage);
    m_ManageUniqueParts->setAccessibleDescription(QStringLiteral("Manage unique parts"));
    m_ManageUniqueParts->setGeometry(DialogUnits::LineRect(231, 27, 46, 12));
    MakeLabel(this, QStringLiteral("Total Parts"), "totalPartsLabel", DialogUnits::Rect(17, 44, 56, 10));
    m_Parts = MakeValue(this, "totalPartsField", QStringLiteral("Total Parts"), DialogUnits::LineRect(83, 44, 143, 12));
    m_ManageParts = Named(new QPushButton(kManage, this), "managePartsButton", kManage);
    m_ManageParts->setAccessibleDescription(QStringLiteral("Manage parts"));
    m_ManageParts->setGeometry(DialogUnits::LineRect(231, 44, 46, 12));

    // The grid's viewport is 480 x 205 pixels at (9, 107); its one-pixel frame lies around it.
    m_Grid = Named(new Grid(this), "structGrid", QStringLiteral("Parts"));
    // One pixel of frame on each side: 9 - 1 = 8 and 107 - 1 = 106 for the corner, 480 + 2 = 482
    // and 205 + 2 = 207 for the size.
    m_Grid->setGeometry(8, 106, 482, 207);
    MakeLabel(this, QStringLiteral("( Click on grid elements to change part instance structure parameters )"),
              "structHintLabel", DialogUnits::Rect(18, 229, 300, 10), Qt::AlignCenter);

    // The Manage actions rebuild this page: they run after the button has finished its click.
    connect(m_ManageUniqueParts, &QPushButton::clicked, this, &StructPage::ManageUniqueParts, Qt::QueuedConnection);
    connect(m_ManageParts, &QPushButton::clicked, this, &StructPage::ManageParts, Qt::QueuedConnection);
    // EditCell does not rebuild the page, so unlike the two above it can run directly within the
    // click.
    connect(m_Grid, &Grid::Clicked, this, &StructPage::EditCell);

    // Comes last, since it writes into the fields and the grid made above.
    LoadPage();
}

// Rows count from 1, as in the grid, where row 0 is the header; a row outside 1 to 5 gives an
// empty text.
QString StructPage::CellText(const Part& part, int row)
{
    switch (row) {
    case 1: return PartLetter(part.m_UniquePart);
    // Two decimals are shown but the stored factor is not rounded: 1.1 appears as 1.10.
    case 2: return QString::asprintf("%1.2f", part.m_TempoFactor);
    case 3: return part.m_Scale ? QString::fromUtf8(part.m_Scale->m_Name) : QString();
    case 4:
        // A script may store any number; only the twelve keys have names.
        return part.m_Transpose >= 0 && part.m_Transpose < 12 ? QString::fromLatin1(kKeyNames[part.m_Transpose])
                                                              : QString::number(part.m_Transpose);
    case 5:
        // The same fallback as for the key: hint 2 shows "Alt. Voice", hint 7 shows "7".
        return part.m_ArrHint >= 0 && part.m_ArrHint < 4 ? QString::fromLatin1(kHintNames[part.m_ArrHint])
                                                         : QString::number(part.m_ArrHint);
    default: return QString();
    }
}

// Shares the width beside the 60-pixel label column, with at least 60 pixels for each part; the
// last column takes what is left of 420. With 4 parts each gets 424 / 4 = 106, and the last 420 -
// 318 = 102. With 10 parts 42 is raised to 60, the last finds no room left and stays at 60, and
// the grid grows wider than its 480-pixel viewport. `columns` must not be 0; FillGrid calls this
// only from its loop over existing parts.
int StructPage::PartColumnWidth(int column, int columns, int widthSoFar)
{
    int width = 424 / columns > 60 ? 424 / columns : 60;
    if (column == columns && 422 - widthSoFar > 10)
        width = 420 - widthSoFar;
    return width;
}

void StructPage::LoadPage()
{
    const Project* project = App::Instance().CurrentProject();
    const Song* song = project ? project->m_Song : nullptr;
    // Without a song the fields and the grid keep what they showed.
    if (!song)
        return;
    const QString script =
        project->m_StructureScript ? QString::fromStdString(project->m_StructureScript->m_Name) : QString();
    m_Structure->setText(QStringLiteral("' %1 '  with seed  ' %2 '").arg(script).arg(project->m_StructureSeed));
    // Setting the text leaves the cursor at its end; moving it to the front shows the start of a
    // text too long for the field.
    m_Structure->setCursorPosition(0);
    m_UniqueParts->setText(QString::number(song->m_UniqueParts.size()));
    m_Parts->setText(QString::number(song->m_Parts.size()));
    FillGrid(*song);
}

void StructPage::SongRegenerated()
{
    const Song* song = CurrentSong();
    if (!song)
        return;
    const int parts = static_cast<int>(song->m_Parts.size());
    // The counts last shown serve as the memory of the old structure: the grid's columns for the
    // parts, the field's text for the unique parts. If either differs the page is filled anew;
    // otherwise only texts are replaced, and column widths stay.
    if (parts != m_Grid->DataColumns() || QString::number(song->m_UniqueParts.size()) != m_UniqueParts->text()) {
        LoadPage();
        return;
    }
    for (int i = 1; i <= parts; ++i)
        for (int row = 1; row <= kGridRows; ++row)
            m_Grid->SetCellText(row, i, CellText(*song->m_Parts[i - 1], row));
}

void StructPage::FillGrid(const Song& song)
{
    const int parts = static_cast<int>(song.m_Parts.size());
    // The size is set before any cell is written. Row 0 and column 0 hold the headings, so part i
    // of the song, counted from 1, is column i.
    m_Grid->SetGridSize(kGridRows, parts);
    m_Grid->SetCursorColour(QColor(128, 64, 32));
    for (int row = 1; row <= kGridRows; ++row)
        m_Grid->SetCellText(row, 0, QString::fromLatin1(kRowNames[row - 1]));
    m_Grid->SetColumnWidth(0, 60);
    // Adds up the part columns only, without the label column, as PartColumnWidth expects.
    int sum = 0;
    for (int i = 1; i <= parts; ++i) {
        m_Grid->SetCellText(0, i, QString::number(i));
        const int width = PartColumnWidth(i, parts, sum);
        sum += width;
        m_Grid->SetColumnWidth(i, width);
        for (int row = 1; row <= kGridRows; ++row)
            m_Grid->SetCellText(row, i, CellText(*song.m_Parts[i - 1], row));
    }
    m_Grid->SetHeaderRowHeight(20);
    m_Grid->SetRowHeight(30);
    m_Grid->clearSelection();
}

void StructPage::EditCell(int row, int column)
{
    Song* song = CurrentSong();
    // Clicks on the header row or label column end here, as do cells beyond the last part, so
    // column - 1 below is a valid index.
    if (!song || column < 1 || column > static_cast<int>(song->m_Parts.size()) || row < 1 || row > kGridRows)
        return;
    Part& part = *song->m_Parts[column - 1];
    const int uniqueParts = static_cast<int>(song->m_UniqueParts.size());

    // Each menu lists its values top to bottom in their order and checks the current one.
    PopupMenu menu(PopupMenu::Order::AsAdded);
    switch (row) {
    case 1:
        for (int u = 0; u < uniqueParts; ++u)
            menu.AddEntry(QStringLiteral("Set to %1").arg(PartLetter(u)), u == part.m_UniquePart);
        break;
    case 2:
        // The values 0.5, 1.0 and 2.0 are exact in binary, so comparing with == finds them
        // reliably. A factor such as 1.1 leaves all three unchecked.
        for (double value : kTempoChoices)
            menu.AddEntry(QStringLiteral("Set to %1").arg(value, 0, 'f', 1), part.m_TempoFactor == value);
        menu.AddEntry(QStringLiteral("Sub 0.1"));
        menu.AddEntry(QStringLiteral("Add 0.1"));
        break;
    case 3:
        // Scales are compared by address, so the mark depends on the part pointing at one of the
        // objects ScaleAt returns; a part without a scale has none checked.
        for (int s = 0; s < ScaleCount(); ++s)
            menu.AddEntry(QString::fromUtf8(ScaleAt(s)->m_Name), ScaleAt(s) == part.m_Scale);
        break;
    case 4:
        for (int k = 0; k < static_cast<int>(kKeyNames.size()); ++k)
            menu.AddEntry(QString::fromLatin1(kKeyNames[static_cast<size_t>(k)]), k == part.m_Transpose);
        break;
    case 5:
        for (int h = 0; h < static_cast<int>(kHintNames.size()); ++h)
            menu.AddEntry(QStringLiteral("%1 - %2").arg(h).arg(QString::fromLatin1(kHintNames[static_cast<size_t>(h)])),
                          h == part.m_ArrHint);
        break;
    }
    // Entries count from 1 in the order added. A number outside the ranges tested below leaves the
    // field's value alone, apart from the limits on the tempo factor.
    const int choice = menu.Track(m_Grid);

    // The new values; the tempo factor is held to its range even when the menu was dismissed.
    int uniquePart = part.m_UniquePart;
    double factor = part.m_TempoFactor;
    const Scale* scale = part.m_Scale;
    int transpose = part.m_Transpose;
    int hint = part.m_ArrHint;
    switch (row) {
    case 1:
        if (choice >= 1 && choice <= uniqueParts)
            uniquePart = choice - 1;
        break;
    case 2:
        // Entries 1 to 3 are the fixed factors, 4 subtracts and 5 adds. From 2.0, entry 5 gives
        // 2.1; from 0.1, entry 4 gives about 0, which is raised to 0.1 below.
        if (choice >= 1 && choice <= static_cast<int>(kTempoChoices.size()))
            factor = kTempoChoices[static_cast<size_t>(choice - 1)];
        else if (choice == static_cast<int>(kTempoChoices.size()) + 1)
            factor -= 0.1;
        else if (choice == static_cast<int>(kTempoChoices.size()) + 2)
            factor += 0.1;
        if (!(factor >= kMinTempoFactor))  // NaN too
            factor = kMinTempoFactor;
        if (factor > kMaxTempoFactor)
            factor = kMaxTempoFactor;
        // An unchanged factor is not tested, so merely opening and closing the menu brings up no
        // message about a factor already stored.
        if (factor != part.m_TempoFactor) {
            // A part's tempo is the song's times its factor: one playback, the MIDI file
            // and the project file cannot hold is refused here, where it is chosen.
            const double bpm = song->m_Tempo * factor;
            // Written as a negation so that a NaN is refused as well. A song at 120 with factor
            // 0.5 plays at 60 and passes; one at 5 with factor 0.1 would play at 0.5, below the 1
            // the message names.
            if (!(bpm >= kMinTempo && bpm <= kMaxTempo)) {
                ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Kantrix: Operation Aborted",
                            "Bad tempo factor: at tempo factor %.2f part %d would play at %.3f beats per minute; "
                            "Kantrix plays tempos from 1 to 60000000 beats per minute. The tempo factor stays at "
                            "%.3g.",
                            factor, column, bpm, part.m_TempoFactor);
                // With the old factor back, the comparison below finds no difference, so nothing
                // is written and the project is not marked.
                factor = part.m_TempoFactor;
            }
        }
        break;
    case 3:
        if (choice >= 1 && choice <= ScaleCount())
            scale = ScaleAt(choice - 1);
        break;
    case 4:
        if (choice >= 1 && choice <= static_cast<int>(kKeyNames.size()))
            transpose = choice - 1;
        break;
    case 5:
        if (choice >= 1 && choice <= static_cast<int>(kHintNames.size()))
            hint = choice - 1;
        break;
    }
    // Choosing the value already set ends here, so playback is not stopped and the project is not
    // marked for nothing.
    const bool same = uniquePart == part.m_UniquePart && factor == part.m_TempoFactor && scale == part.m_Scale &&
                      transpose == part.m_Transpose && hint == part.m_ArrHint;
    if (!same) {
        // The playback thread reads these fields while it plays: the change waits for its end.
        App::Instance().EditSong([&] {
            part.m_UniquePart = uniquePart;
            part.m_TempoFactor = factor;
            part.m_Scale = scale;
            part.m_Transpose = transpose;
            part.m_ArrHint = hint;
            return true;
        });
        // Marks the project only. Unlike a structure change, editing a field neither rebuilds the
        // pages nor asks the host to update the song.
        Host().MarkChanged();
    }
    // One cell is enough, since each row edits one field. It is redrawn from the part itself, so a
    // refused factor shows the old value.
    m_Grid->SetCellText(row, column, CellText(part, row));
}

void StructPage::PerformStructureChange(const std::function<bool(Song&)>& change)
{
    // The host is fetched into a local first, because RebuildPages destroys this page. After that
    // call no member may be used, and UpdateSong goes through the local.
    PageHost& host = Host();
    // The song is looked up inside the edit, so the change works on the song current at that
    // moment. If there is none, or the change returns false, the page and the project's state stay
    // as they are.
    const bool made = App::Instance().EditSong([&] {
        Song* song = CurrentSong();
        return song && change(*song);
    });
    if (!made)
        return;
    host.MarkChanged();
    // This page is destroyed here and made again on the new structure.
    host.RebuildPages();
    host.UpdateSong();
}

void StructPage::ManageUniqueParts()
{
    const Song* song = CurrentSong();
    if (!song)
        return;
    const int uniqueParts = static_cast<int>(song->m_UniqueParts.size());
    // Top to bottom: duplicate A..., delete A..., a new random one.
    PopupMenu menu(PopupMenu::Order::AsAdded);
    for (int u = 0; u < uniqueParts; ++u)
        menu.AddEntry(QStringLiteral("Duplicate Part %1").arg(PartLetter(u)));
    menu.AddSeparator();
    for (int u = 0; u < uniqueParts; ++u)
        menu.AddEntry(QStringLiteral("Delete Part %1").arg(PartLetter(u)));
    menu.AddSeparator();
    menu.AddEntry(QStringLiteral("New Random Unique Part"));
    // Separators take no number. With 3 unique parts, 1 to 3 duplicate, 4 to 6 delete and 7 makes
    // a new one.
    const int choice = menu.Track(m_ManageUniqueParts);

    if (choice == 2 * uniqueParts + 1) {
        PerformStructureChange([](Song& s) {
            // Its scripts and seeds are drawn through the shared generator, which the last
            // regeneration left at the end of a stage's stream: a fresh start makes them new.
            RandomSeed(UserRandomValue());
            return s.AddUniquePart();
        });
    } else if (choice >= uniqueParts + 1 && choice <= 2 * uniqueParts) {
        // Back to an index from 0: with 3 unique parts, choice 5 gives 5 - 3 - 1 = 1, the second
        // one.
        const int u = choice - uniqueParts - 1;
        // Parts refer to a unique part by its index, so one still in use is refused before the
        // question is even asked.
        if (song->IsUniquePartUsed(u)) {
            Refuse("You can not delete this part since it is used by the project");
            return;
        }
        if (!ConfirmDelete(MB_ICONQUESTION))
            return;
        PerformStructureChange([u](Song& s) { return s.RemoveUniquePart(u); });
    } else if (choice >= 1 && choice <= uniqueParts) {
        const int u = choice - 1;
        // The index is captured by value, so the change does not depend on this method's
        // variables. Nothing may follow that uses the page, which may be gone by then.
        PerformStructureChange([u](Song& s) { return s.DuplicateUniquePart(u); });
    }
}

void StructPage::ManageParts()
{
    const Song* song = CurrentSong();
    if (!song)
        return;
    const int parts = static_cast<int>(song->m_Parts.size());
    // Top to bottom: duplicate 1..., delete 1...
    PopupMenu menu(PopupMenu::Order::AsAdded);
    for (int i = 1; i <= parts; ++i)
        menu.AddEntry(QStringLiteral("Duplicate Part %1").arg(i));
    menu.AddSeparator();
    for (int i = 1; i <= parts; ++i)
        menu.AddEntry(QStringLiteral("Delete Part %1").arg(i));
    // With 4 parts, 1 to 4 duplicate and 5 to 8 delete. The labels count parts from 1, while the
    // calls below pass an index from 0.
    const int choice = menu.Track(m_ManageParts);

    if (choice >= parts + 1 && choice <= 2 * parts) {
        // The last part cannot be deleted, so this menu does not leave a song without parts.
        if (parts <= 1) {
            Refuse("You can not delete this part since there must be at least one part in the project");
            return;
        }
        if (!ConfirmDelete(0))
            return;
        // With 4 parts, choice 6, "Delete Part 2", gives 6 - 4 - 1 = 1, the second part.
        const int i = choice - parts - 1;
        PerformStructureChange([i](Song& s) { return s.RemovePart(i); });
    } else if (choice >= 1 && choice <= parts) {
        const int i = choice - 1;
        PerformStructureChange([i](Song& s) { return s.DuplicatePart(i); });
    }
}

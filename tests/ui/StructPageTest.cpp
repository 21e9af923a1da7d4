// The Struct page on a song of fixture scripts: its fields and grid, the
// column-width rule, the popups of each row with the tempo held to 0.1..4.0,
// and the two Manage menus with their refusals, confirmations and rebuilds,
// also while a song plays.
#include "PageTestSupport.h"

#include "base/Scale.h"
#include "catalogue/ScriptCategory.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "ui/pages/ArrangementPage.h"
#include "ui/pages/Grid.h"
#include "ui/pages/StructPage.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ui_test;
using namespace page_test;

namespace {

// Goes through the current project at each call, so it yields the right song after NewProject, a
// load or a directly made Project; a reference kept across one of those would still name the old
// song.
Song& CurrentSong() { return *App::Instance().CurrentProject()->m_Song; }

// Tests look the page up again after a rebuild instead of keeping the pointer from before it.
StructPage* StructOf(const Window& w) { return PageOf<StructPage>(w); }

// Tab texts from left to right: General and Struct come first, then one tab for each unique part,
// so unique part i sits at index 2 + i.
QStringList TabTexts(const Window& w)
{
    QStringList texts;
    for (int i = 0; i < w->Tabs()->count(); ++i)
        texts << w->Tabs()->tabText(i);
    return texts;
}

// Row 0 of the grid holds the part numbers, so reading starts at row 1. Entry 0 is the unique
// part's letter, followed by tempo, mode, key and hint. Parts count from 0 in the song but from 1
// in the grid: m_Parts[1] is column 2.
QStringList Column(const Window& w, int column)
{
    QStringList texts;
    for (int row = 1; row <= StructPage::kGridRows; ++row)
        texts << StructOf(w)->PartGrid()->CellText(row, column);
    return texts;
}

// Skips column 0, which holds the row's header; entry 0 belongs to part 1.
QStringList Row(const Window& w, int row)
{
    QStringList texts;
    Grid* grid = StructOf(w)->PartGrid();
    for (int column = 1; column <= grid->DataColumns(); ++column)
        texts << grid->CellText(row, column);
    return texts;
}

// Replaces the song's parts by `count` new ones and shows the page again.
void SetPartCount(Window& w, int count)
{
    App::Instance().EditSong([count] {
        CurrentSong().SetParts(count);
        return true;
    });
    // The number of parts decides the number of grid columns, so the pages are built anew; a Grid
    // pointer taken before this call must not be used after it.
    w->RebuildPages();
}

// Presses a Manage button; its action runs once the click is over.
void PressManage(const Window& w, const char* button)
{
    Find<QPushButton>(StructOf(w), button)->click();
    // Delivers the pending action before returning, so callers can check song, boxes and tabs at
    // once. The answers for menus and boxes must therefore be set up before PressManage is called.
    QApplication::processEvents();
}

// Matches whole lines, not substrings. The log also holds earlier runs, so a test compares the
// counts before and after an action rather than expecting a fixed number.
int CountLines(const std::string& line)
{
    const auto lines = LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(StructPage, ShowsTheStructureAndOneColumnPerPart)
{
    NewProject("three parts", 1);
    Window w = MakeMainWindow();
    StructPage* page = StructOf(w);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Find<QLineEdit>(page, "initialStructureField")->text(),
              QStringLiteral("' three parts '  with seed  ' 1 '"));
    EXPECT_TRUE(Find<QLineEdit>(page, "initialStructureField")->isReadOnly());
    EXPECT_EQ(Find<QLineEdit>(page, "uniquePartsField")->text(), QStringLiteral("3"));
    // The fixture lays out A B C A: three unique parts, one of them used twice, make four parts in
    // total.
    EXPECT_EQ(Find<QLineEdit>(page, "totalPartsField")->text(), QStringLiteral("4"));
    EXPECT_EQ(Find<QPushButton>(page, "manageUniquePartsButton")->text(), QStringLiteral("Manage \u02C7"));

    Grid* grid = page->PartGrid();
    // The data counts leave out the header row and column, yet cell indexes include them, hence
    // the loops from 1. Asserted because the loops below rely on these cells being there.
    ASSERT_EQ(grid->DataRows(), 5);
    ASSERT_EQ(grid->DataColumns(), 4);
    QStringList headers;
    for (int row = 1; row <= 5; ++row)
        headers << grid->CellText(row, 0);
    EXPECT_EQ(headers, (QStringList{"U. Part", "Tempo", "Mode", "Key", "Arr. Hint"}));
    QStringList numbers;
    for (int column = 1; column <= 4; ++column)
        numbers << grid->CellText(0, column);
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Row(w, 1), (QStringList{"A", "B", "C", "A"}));

    // Every cell is the model's value as the grid writes it.
    App::Instance().EditSong([] {
        // Each value differs from a plain default, so a cell that was not refreshed would show.
        // Transpose 11 is the last of the twelve key names counted from C = 0, written H, and hint
        // 3 is Chorus.
        Part& p = *CurrentSong().m_Parts[1];
        p.m_TempoFactor = 1.5;
        p.m_Scale = ScaleAt(ScaleCount() - 1);
        p.m_Transpose = 11;
        p.m_ArrHint = 3;
        return true;
    });
    // The edit above went to the song and not through the grid, so the page is loaded again before
    // its cells are read.
    page->LoadPage();
    EXPECT_EQ(Column(w, 2),
              (QStringList{"B", "1.50", QString::fromUtf8(ScaleAt(ScaleCount() - 1)->m_Name), "H", "Chorus"}));
    EXPECT_EQ(grid->RowHeight(0), 20);
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(grid->RowHeight(row), 30);
}

TEST(StructPage, ColumnWidthsFollowThePartCount)
{
    NewProject();
    Window w = MakeMainWindow();
    struct Case {
        int parts;
        std::vector<int> widths;
    };
    // Up to seven parts the columns share 420 pixels: 141 + 141 + 138 for three, 7 * 60 for seven.
    // The eighth does not squeeze the others below 60, so the columns then take 480. The header
    // column's 60 comes on top of this.
    const std::vector<Case> cases{
        {1, {420}},
        {3, {141, 141, 138}},
        {7, std::vector<int>(7, 60)},
        {8, std::vector<int>(8, 60)},
    };
    for (const Case& c : cases) {
        SetPartCount(w, c.parts);
        // Fetched inside the loop because SetPartCount has just rebuilt the pages.
        Grid* grid = StructOf(w)->PartGrid();
        std::vector<int> widths;
        for (int column = 1; column <= grid->DataColumns(); ++column)
            widths.push_back(grid->ColumnWidth(column));
        EXPECT_EQ(widths, c.widths) << c.parts << " parts";
        EXPECT_EQ(grid->ColumnWidth(0), 60);
    }
}

TEST(StructPage, EachRowOffersItsValuesAndTheTempoStaysWithinItsRange)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    // One click on a cell of part 1, with the menu entry to choose and the text the cell must show
    // afterwards. Rows are 1 unique part, 2 tempo, 3 mode, 4 key, 5 hint.
    struct Case {
        int row;
        // Written to the song before each click, also in the cases of other rows, where it has no
        // bearing on the expected text.
        double factorBefore;
        QString choice;  // "" dismisses the menu
        QString cell;
    };
    // The steps are held at both ends: 0.1 - 0.1 gives 0 and is raised to 0.10, 3.95 + 0.1 gives
    // 4.05 and is cut to 4.00. The cases run on the same part, so what one row chose stays until a
    // later case on that row replaces it.
    const std::vector<Case> cases{
        {2, 0.1, "Sub 0.1", "0.10"},
        {2, 3.95, "Add 0.1", "4.00"},
        {2, 5.0, "", "4.00"},  // held to the range even when nothing was chosen
        {2, 0.05, "", "0.10"},
        {2, 1.0, "Add 0.1", "1.10"},
        {2, 1.0, "Set to 0.5", "0.50"},
        {2, 0.5, "Set to 2.0", "2.00"},
        {1, 1.0, "Set to C", "C"},
        {4, 1.0, "H", "H"},
        {4, 1.0, "C#", "C#"},
        {5, 1.0, "3 - Chorus", "Chorus"},
        {5, 1.0, "0 - No Melody", "No Melody"},
        {3, 1.0, QString::fromUtf8(ScaleAt(1)->m_Name), QString::fromUtf8(ScaleAt(1)->m_Name)},
    };
    for (const Case& c : cases) {
        App::Instance().EditSong([&c] {
            CurrentSong().m_Parts[0]->m_TempoFactor = c.factorBefore;
            return true;
        });
        StructOf(w)->LoadPage();
        // Must exist before the click, which opens the menu; made anew in each pass so that it
        // answers for one case alone.
        MenuChoices choices({c.choice});
        StructOf(w)->PartGrid()->Click(c.row, 1);
        EXPECT_EQ(StructOf(w)->PartGrid()->CellText(c.row, 1), c.cell) << c.row << " " << c.choice.toStdString();
        // The cell is rewritten from the model.
        EXPECT_EQ(StructPage::CellText(*CurrentSong().m_Parts[0], c.row), c.cell);
    }
    // What the last case of each row left in the song: C is unique part 2, C# replaced H as
    // transpose 1, and hint 0 replaced 3.
    EXPECT_EQ(CurrentSong().m_Parts[0]->m_UniquePart, 2);
    EXPECT_EQ(CurrentSong().m_Parts[0]->m_Transpose, 1);
    EXPECT_EQ(CurrentSong().m_Parts[0]->m_ArrHint, 0);
    EXPECT_EQ(CurrentSong().m_Parts[0]->m_Scale, ScaleAt(1));

    // The menus as shown, top to bottom in the order of their values, the current
    // value checked; dismissed, they change nothing.
    App::Instance().EditSong([] {
        Part& second = *CurrentSong().m_Parts[1];
        second.m_TempoFactor = 1.0;
        second.m_Transpose = 7;
        second.m_ArrHint = 2;
        second.m_Scale = ScaleAt(2);
        return true;
    });
    StructOf(w)->LoadPage();
    const QStringList before = Column(w, 2);
    // One dismissal for each of the five rows; Shown and Checked then list the menus in the order
    // of the clicks, so entry 0 belongs to row 1.
    MenuChoices shown({"", "", "", "", ""});
    for (int row = 1; row <= 5; ++row)
        StructOf(w)->PartGrid()->Click(row, 2);
    ASSERT_EQ(shown.Shown().size(), 5u);
    EXPECT_EQ(shown.Shown()[0], (QStringList{"Set to A", "Set to B", "Set to C"}));
    EXPECT_EQ(shown.Shown()[1], (QStringList{"Set to 0.5", "Set to 1.0", "Set to 2.0", "Sub 0.1", "Add 0.1"}));
    EXPECT_EQ(shown.Shown()[2].size(), ScaleCount());
    EXPECT_EQ(shown.Shown()[2].front(), QString::fromUtf8(ScaleAt(0)->m_Name));
    EXPECT_EQ(shown.Shown()[3], (QStringList{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "H"}));
    EXPECT_EQ(shown.Shown()[4], (QStringList{"0 - No Melody", "1 - Main Voice", "2 - Alt. Voice", "3 - Chorus"}));
    // One mark for each menu. Transpose 7 is G when counting from C = 0, and a factor of exactly
    // 1.0 marks its Set entry, not one of the two steps.
    EXPECT_EQ(shown.Checked(), (QStringList{QStringLiteral("Set to B"), QStringLiteral("Set to 1.0"),
                                            QString::fromUtf8(ScaleAt(2)->m_Name), QStringLiteral("G"),
                                            QStringLiteral("2 - Alt. Voice")}));
    EXPECT_EQ(Column(w, 2), before);

    // A factor that none of the entries sets checks none.
    MenuChoices factor({""});
    App::Instance().EditSong([] {
        CurrentSong().m_Parts[1]->m_TempoFactor = 1.3;
        return true;
    });
    // There is no LoadPage after the edit, so the click itself has to find the 1.3 in the song;
    // going by the former 1.0 would mark an entry.
    StructOf(w)->PartGrid()->Click(2, 2);
    // A list with one empty text means one menu without a mark; an empty list would mean that no
    // menu was shown.
    EXPECT_EQ(factor.Checked(), QStringList{QString()});
}

TEST(StructPage, AUsedUniquePartIsKeptUntilNoPartUsesIt)
{
    NewProject("three parts");  // A B C A
    Window w = MakeMainWindow();
    // Shared with AnswerBoxes, which records each box it answers here, so the test can read
    // caption, text and icon after the action has ended.
    auto boxes = std::make_shared<std::vector<Box>>();

    MenuChoices refused({"Delete Part B"});
    AnswerBoxes({QMessageBox::Ok}, boxes);
    PressManage(w, "manageUniquePartsButton");
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Kantrix: Operation Aborted"));
    EXPECT_EQ((*boxes)[0].text, QStringLiteral("You can not delete this part since it is used by the project"));
    EXPECT_EQ((*boxes)[0].icon, QMessageBox::Critical);
    EXPECT_EQ(CurrentSong().m_UniqueParts.size(), 3u);
    ASSERT_EQ(refused.Shown().size(), 1u);
    // The empty texts are the separators between the groups. Part B is offered for deletion
    // although it is in use; the refusal comes only after the choice.
    EXPECT_EQ(refused.Shown()[0],
              (QStringList{"Duplicate Part A", "Duplicate Part B", "Duplicate Part C", "", "Delete Part A",
                           "Delete Part B", "Delete Part C", "", "New Random Unique Part"}));

    {
        // Part 2 was the one user of B. Moving it to A leaves B unused, so the next attempt gets a
        // question instead of a refusal. The inner scope ends this set of choices before the next
        // one is made.
        MenuChoices toA({"Set to A"});
        StructOf(w)->PartGrid()->Click(1, 2);
    }
    EXPECT_EQ(Row(w, 1), (QStringList{"A", "A", "C", "A"}));

    // No keeps it; Yes deletes it and C moves up to B.
    boxes->clear();
    {
        MenuChoices no({"Delete Part B"});
        AnswerBoxes({QMessageBox::No}, boxes);
        PressManage(w, "manageUniquePartsButton");
    }
    EXPECT_EQ(CurrentSong().m_UniqueParts.size(), 3u);
    MenuChoices yes({"Delete Part B"});
    AnswerBoxes({QMessageBox::Yes}, boxes);
    PressManage(w, "manageUniquePartsButton");
    // The list was cleared before the No, so entry 0 is that question and entry 1 the one answered
    // with Yes.
    ASSERT_EQ(boxes->size(), 2u);
    EXPECT_EQ((*boxes)[1].caption, QStringLiteral("Kantrix: Delete Unique Part?"));
    EXPECT_EQ((*boxes)[1].text, QStringLiteral("Do you really want to delete this part from the project?"));
    EXPECT_EQ((*boxes)[1].icon, QMessageBox::Question);
    EXPECT_EQ(CurrentSong().m_UniqueParts.size(), 2u);
    // Part 3 still plays the same unique part. That one moved from index 2 to 1, so the part's
    // number had to move with it and its letter now reads B.
    EXPECT_EQ(Row(w, 1), (QStringList{"A", "A", "B", "A"}));
    EXPECT_EQ(TabTexts(w), (QStringList{"General", "Struct", "Part A", "Part B", "Arrangement", "Scripts", "Output"}));
    EXPECT_EQ(w->Tabs()->currentIndex(), 1) << "the rebuilt pages show the Struct page";
}

TEST(StructPage, TheOnlyPartIsNeverDeleted)
{
    NewProject();
    Window w = MakeMainWindow();
    SetPartCount(w, 1);
    auto boxes = std::make_shared<std::vector<Box>>();
    // This menu numbers the parts by position, while the unique parts go by letter. Its delete
    // entry is there even for a single part, and choosing it brings the refusal.
    MenuChoices choices({"Delete Part 1"});
    AnswerBoxes({QMessageBox::Ok}, boxes);
    PressManage(w, "managePartsButton");
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Kantrix: Operation Aborted"));
    EXPECT_EQ((*boxes)[0].text,
              QStringLiteral("You can not delete this part since there must be at least one part in the project"));
    EXPECT_EQ(CurrentSong().m_Parts.size(), 1u);
    EXPECT_EQ(choices.Shown()[0], (QStringList{"Duplicate Part 1", "", "Delete Part 1"}));
}

TEST(StructPage, PartsAreDuplicatedInPlaceAndDeletedAfterAYes)
{
    NewProject("three parts");  // A B C A
    Window w = MakeMainWindow();
    // Gives part 2 values of its own, so that its copy can be told from its neighbours by the
    // column texts alone.
    App::Instance().EditSong([] {
        Part& second = *CurrentSong().m_Parts[1];
        second.m_TempoFactor = 2.0;
        second.m_Transpose = 4;
        second.m_Scale = ScaleAt(ScaleCount() - 1);
        second.m_ArrHint = 2;
        return true;
    });
    StructOf(w)->LoadPage();
    // Texts copied out before the action, so they stay valid when the pages are rebuilt.
    const QStringList second = Column(w, 2);
    const QStringList third = Column(w, 3);

    MenuChoices duplicate({"Duplicate Part 2"});
    PressManage(w, "managePartsButton");
    ASSERT_EQ(CurrentSong().m_Parts.size(), 5u);
    EXPECT_EQ(Column(w, 2), second);
    EXPECT_EQ(Column(w, 3), second) << "the copy follows the part it copies";
    // The copy is put in at position 3, and the former part 3 moves on to 4 instead of being
    // overwritten.
    EXPECT_EQ(Column(w, 4), third);
    EXPECT_EQ(Find<QLineEdit>(StructOf(w), "totalPartsField")->text(), QStringLiteral("5"));
    // The menu was built before the copy was made, so it lists four parts although the song now
    // has five.
    EXPECT_EQ(duplicate.Shown()[0],
              (QStringList{"Duplicate Part 1", "Duplicate Part 2", "Duplicate Part 3", "Duplicate Part 4", "",
                           "Delete Part 1", "Delete Part 2", "Delete Part 3", "Delete Part 4"}));

    auto boxes = std::make_shared<std::vector<Box>>();
    MenuChoices remove({"Delete Part 1"});
    AnswerBoxes({QMessageBox::Yes}, boxes);
    PressManage(w, "managePartsButton");
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Kantrix: Delete Unique Part?"));
    EXPECT_EQ(CurrentSong().m_Parts.size(), 4u);
    // With part 1 gone the others move down by one, which brings the former part 2 to column 1.
    EXPECT_EQ(Column(w, 1), second);
}

TEST(StructPage, UniquePartsAreAddedAndDuplicatedWithTheirTabs)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    {
        MenuChoices add({"New Random Unique Part"});
        PressManage(w, "manageUniquePartsButton");
    }
    // The fourth unique part has index 3, so its tab is 2 + 3 = 5, ahead of Arrangement.
    EXPECT_EQ(w->Tabs()->tabText(5), QStringLiteral("Part D"));
    EXPECT_EQ(CurrentSong().m_UniqueParts.size(), 4u);

    MenuChoices duplicate({"Duplicate Part B"});
    PressManage(w, "manageUniquePartsButton");
    ASSERT_EQ(CurrentSong().m_UniqueParts.size(), 5u);
    // Unlike a copied part, a copied unique part goes to the end: B's copy becomes E, at index 4
    // and tab 6. The indexes that parts hold in m_UniquePart thus stay right.
    EXPECT_EQ(w->Tabs()->tabText(6), QStringLiteral("Part E"));
    const UniquePart& b = *CurrentSong().m_UniqueParts[1];
    const UniquePart& e = *CurrentSong().m_UniqueParts[4];
    EXPECT_EQ(e.m_RhythmScript, b.m_RhythmScript);
    EXPECT_EQ(e.m_RhythmSeed, b.m_RhythmSeed);
    EXPECT_EQ(e.m_MelodySeed, b.m_MelodySeed);
    EXPECT_EQ(e.m_Metrum, b.m_Metrum);
}

TEST(StructPage, AManageActionDuringPlaybackEndsItAndRegenerates)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    Find<QPushButton>(w.window.get(), "playButton")->click();
    ASSERT_TRUE(App::Instance().IsPlaying());
    // IsPlaying is already true after the click, but the position may report playing only later.
    // Waiting for it makes the action meet playback that is really under way.
    ASSERT_TRUE(WaitFor([] { return App::Instance().CurrentPlayPosition().m_Playing; }));
    const int runsBefore = CountLines("Running scripts...");

    MenuChoices add({"New Random Unique Part"});
    PressManage(w, "manageUniquePartsButton");
    // The action has to end playback itself; nothing in the test presses Stop.
    EXPECT_FALSE(App::Instance().IsPlaying());
    EXPECT_EQ(Find<QPushButton>(w.window.get(), "playButton")->text(), QStringLiteral("Play"));
    EXPECT_EQ(CountLines("Running scripts..."), runsBefore + 1) << "the song was regenerated once";
    EXPECT_EQ(CurrentSong().m_UniqueParts.size(), 4u);
    EXPECT_FALSE(CurrentSong().m_Tracks.empty());
    EXPECT_EQ(w->Tabs()->tabText(5), QStringLiteral("Part D"));

    // A cell edit while playing also waits for playback to end.
    Find<QPushButton>(w.window.get(), "playButton")->click();
    ASSERT_TRUE(App::Instance().IsPlaying());
    MenuChoices key({"G"});
    StructOf(w)->PartGrid()->Click(4, 1);
    EXPECT_FALSE(App::Instance().IsPlaying());
    EXPECT_EQ(CurrentSong().m_Parts[0]->m_Transpose, 7);
}

TEST(StructPage, ManyUniquePartsEachHaveTheirTabAndLetter)
{
    NewProject("three parts");
    constexpr int kUniqueParts = 120;  // past the classic window's 95
    App::Instance().EditSong([] {
        CurrentSong().SetUniqueParts(kUniqueParts);
        // Marks the last unique part, so that the metrum field can show which part the page
        // displays.
        CurrentSong().m_UniqueParts[kUniqueParts - 1]->m_Metrum = 7;
        return true;
    });
    Window w = MakeMainWindow();
    // The five other tabs are General, Struct, Arrangement, Scripts and Output.
    ASSERT_EQ(w->Tabs()->count(), kUniqueParts + 5);
    EXPECT_TRUE(w->Tabs()->usesScrollButtons());
    EXPECT_EQ(w->Tabs()->tabText(kUniqueParts + 2), QStringLiteral("Arrangement"));

    w->Tabs()->setCurrentIndex(2 + kUniqueParts - 1);
    EXPECT_EQ(g_CurrentPart, kUniqueParts - 1);
    // Read from the page at index 2 although tab 121 is current: it must show the values of the
    // part whose tab is chosen, here the 7 set above.
    EXPECT_EQ(Find<QLineEdit>(w->PageAt(2), "metrumEdit")->text(), QStringLiteral("7"));

    MenuChoices shown({""});
    StructOf(w)->PartGrid()->Click(1, 1);
    ASSERT_EQ(shown.Shown().size(), 1u);
    const QStringList& entries = shown.Shown()[0];
    EXPECT_EQ(entries.size(), kUniqueParts);
    EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()).size(), kUniqueParts) << "every letter is distinct";
    EXPECT_EQ(entries.front(), QStringLiteral("Set to A"));
    // Past Z the names run on with two letters, in the tabs as in the grid and its menu.
    EXPECT_EQ(entries[25], QStringLiteral("Set to Z"));
    EXPECT_EQ(entries[26], QStringLiteral("Set to AA"));
    // Index 119: less the 26 single letters that is 93 = 3 * 26 + 15, so the fourth letter D
    // followed by the sixteenth, P.
    EXPECT_EQ(entries.back(), QStringLiteral("Set to DP"));
    EXPECT_EQ(w->Tabs()->tabText(2 + 26), QStringLiteral("Part AA"));
    EXPECT_EQ(w->Tabs()->tabText(2 + kUniqueParts - 1), QStringLiteral("Part DP"));
    {
        MenuChoices choose({"Set to AB"});
        StructOf(w)->PartGrid()->Click(1, 1);
    }
    // AA is index 26, so AB is 27.
    EXPECT_EQ(CurrentSong().m_Parts[0]->m_UniquePart, 27);
    EXPECT_EQ(StructOf(w)->PartGrid()->CellText(1, 1), QStringLiteral("AB"));
}

// The arrangement script sets tempo factors as the song is regenerated: the grid
// shows the factors the song plays with after an Update (it kept the old ones), and
// after New and Load.
TEST(StructPage, TheGridShowsTheTempoFactorsOfTheLastRegeneration)
{
    // Declared ahead of the project so that the script is there for every later run, load and new
    // project of this test.
    ExtraScript ritardando(Arrangement, "arrangement", "ritardando.as");
    NewProject("three parts", 1, "duo", 2);
    Window w = MakeMainWindow();
    // The part count is also the grid column of the last part, since columns start at 1; in
    // m_Parts the same part is last - 1.
    const int last = static_cast<int>(CurrentSong().m_Parts.size());
    EXPECT_EQ(StructOf(w)->PartGrid()->CellText(2, last), QStringLiteral("1.00"));

    // Another arrangement, then Update: the factor it set is shown at once.
    auto* combo = Find<QComboBox>(PageOf<ArrangementPage>(w), "arrangementCombo");
    combo->setCurrentIndex(combo->findText(QStringLiteral("ritardando")));
    StructOf(w)->PartGrid()->horizontalScrollBar()->setValue(7);
    ASSERT_TRUE(w->UpdateSong());
    ASSERT_NEAR(CurrentSong().m_Parts[last - 1]->m_TempoFactor, 0.75, 1e-6);
    EXPECT_EQ(StructOf(w)->PartGrid()->CellText(2, last), QStringLiteral("0.75"));
    // The script slows the last part alone, so the first must keep its factor.
    EXPECT_EQ(StructOf(w)->PartGrid()->CellText(2, 1), QStringLiteral("1.00"));

    // Loaded and new projects show theirs.
    const auto path = ProgramFolder() / "ritardando.ktr";
    std::string error;
    ASSERT_TRUE(App::Instance().CurrentProject()->Save(path.string(), error)) << error;
    // The song has changed since it was made, and a question about saving would otherwise get in
    // the way of opening the file.
    w->SetAskToSave(false);
    ASSERT_TRUE(w->OpenProjectFile(QString::fromStdString(path.string()), false));
    EXPECT_EQ(StructOf(w)->PartGrid()->CellText(2, last), QStringLiteral("0.75"));
    new Project(Script(Structure, "three parts"), 1, Script(Arrangement, "ritardando"), 5, true);
    // The project was made without the window's help, so the pages have to be rebuilt to show it.
    w->RebuildPages();
    EXPECT_EQ(StructOf(w)->PartGrid()->CellText(2, last), QStringLiteral("0.75"));
}

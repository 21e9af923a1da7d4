// The Output page: lines marked by their kind, emptied at every script
// reload, and a double-click on a line of a failed build opening that script.
#include "PageTestSupport.h"

#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "ui/pages/OutputPage.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui_test;
using namespace page_test;

namespace {

void DoubleClick(QListWidget* list, int row)
{
    list->scrollToItem(list->item(row));
    const QRect where = list->visualItemRect(list->item(row));
    // A double-click as the window system delivers it: a click, then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where.center());
}

}  // namespace

TEST(OutputPage, LinesAreMarkedByKindAndEachReloadStartsAfresh)
{
    NewProject();
    Window w = MakeMainWindow();
    OutputPage* page = w->Output();
    QListWidget* list = page->List();
    page->AppendMessage(MessageKind::Engine, QStringLiteral("engine"));
    page->AppendMessage(MessageKind::BuildFailure, QStringLiteral("script (1, 1) : Error : broken"));
    page->AppendMessage(MessageKind::RunFault, QStringLiteral("stopped"));
    page->AppendMessage(MessageKind::ScriptLog, QStringLiteral(" msg: hello"));
    ASSERT_EQ(list->count(), 4);
    // A plain line keeps the room of a mark (all texts start in one column) but shows none.
    EXPECT_EQ(list->item(0)->icon().pixmap(OutputPage::kIconSize).toImage().pixelColor(8, 8).alpha(), 0);
    EXPECT_FALSE(list->item(1)->icon().isNull()) << "a build failure carries its mark";
    EXPECT_FALSE(list->item(2)->icon().isNull()) << "so does a run fault";
    EXPECT_NE(list->item(1)->foreground().color(), list->item(0)->foreground().color());
    EXPECT_NE(list->item(3)->foreground().color(), list->item(1)->foreground().color());
    EXPECT_EQ(list->item(1)->data(OutputPage::kKindRole).toInt(), static_cast<int>(MessageKind::BuildFailure));

    // Every update empties the list first.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(w->UpdateSong());
        ASSERT_GE(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Updating scripts..."));
        EXPECT_EQ(list->item(list->count() - 1)->text(), QStringLiteral("Updating scripts... DONE"));
    }
}

TEST(OutputPage, ADoubleClickOnAFailedBuildOpensItsScript)
{
    NewProject();
    Window w = MakeMainWindow();
    EditorRecorder editor;
    QListWidget* list = w->Output()->List();
    w->Output()->ClearMessages();
    const QString beats = QString::fromStdString(Script(Rhythm, "beats")->m_Path);
    const QString walk = QString::fromStdString(Script(Melody, "walk")->m_Path);
    // The lines a reload writes for a script that no longer builds, and for one whose
    // entry function went missing.
    w->Output()->AppendMessage(MessageKind::Information, QStringLiteral("Changes detected in script: beats"));
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("script (3, 5) : Error : Expected ';'"));
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("Build() failed <%1>").arg(beats));
    w->Output()->AppendMessage(MessageKind::Information, QStringLiteral("Changes detected in script: walk"));
    w->Output()->AppendMessage(MessageKind::Information, QStringLiteral("Melics Script Reg: %1 (x)").arg(walk));
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("Error: CreateMelody function not found..."));
    // At a load the failed script is named, not its path.
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("script (1, 1) : Error : broken"));
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("Build() failed <walk>"));
    w->Output()->AppendMessage(MessageKind::Engine, QStringLiteral("Build() failed <beats>"));
    w->Output()->show();
    w->Tabs()->setCurrentIndex(w->Tabs()->count() - 1);
    QApplication::processEvents();

    DoubleClick(list, 1);
    DoubleClick(list, 2);
    DoubleClick(list, 5);
    DoubleClick(list, 0);  // not a failure: nothing opens
    DoubleClick(list, 8);
    EXPECT_EQ(editor.Opened(), (QStringList{beats, beats, walk}));
    EXPECT_EQ(w->Output()->FailedScriptPath(6), walk);
}

// Build errors read "script (283, 14) : Error : ..." (the engine's section name) and
// their marks were squeezed into lines lower than the icon.
TEST(OutputPage, AFailedBuildsLinesNameTheFileAndTheirMarksKeepTheirShape)
{
    NewProject();
    Window w = MakeMainWindow();
    QListWidget* list = w->Output()->List();
    w->Output()->ClearMessages();
    const QString beats = QString::fromStdString(Script(Rhythm, "beats")->m_Path);
    w->Output()->AppendMessage(MessageKind::Information, QStringLiteral("Updating scripts..."));
    w->Output()->AppendMessage(MessageKind::Information, QStringLiteral("Changes detected in script: beats"));
    w->Output()->AppendMessage(MessageKind::BuildFailure,
                               QStringLiteral("script (283, 14) : Error : No matching signatures"));
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("script (290, 1) : Warning : Unused"));
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("Build() failed <%1>").arg(beats));
    // A failure at the first load names the script, not its path: found all the same.
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("script (1, 1) : Error : broken"));
    w->Output()->AppendMessage(MessageKind::BuildFailure, QStringLiteral("Build() failed <walk>"));
    w->Tabs()->setCurrentIndex(w->Tabs()->count() - 1);
    QApplication::processEvents();

    EXPECT_EQ(list->item(2)->text(),
              QStringLiteral("scripts/rhythm/beats.as (283, 14) : Error : No matching signatures"));
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("scripts/rhythm/beats.as (290, 1) : Warning : Unused"));
    EXPECT_EQ(list->item(2)->data(Qt::AccessibleTextRole).toString(), list->item(2)->text());
    EXPECT_TRUE(list->item(2)->toolTip().contains(beats));
    EXPECT_EQ(list->item(5)->text(), QStringLiteral("scripts/melody/walk.as (1, 1) : Error : broken"));
    EXPECT_EQ(w->Output()->FailedScriptPath(2), beats) << "the renamed line still leads to its script";

    EXPECT_EQ(list->iconSize(), QSize(OutputPage::kIconSize, OutputPage::kIconSize));
    for (int row : {0, 2, 4})
        EXPECT_GE(list->visualItemRect(list->item(row)).height(), OutputPage::kIconSize) << row;
}

// The main window on a project of three unique parts: its tabs, its play
// controls and the commands that run while a song plays.
#include "UiTestSupport.h"

#include "catalogue/ScriptCategory.h"
#include "model/Song.h"
#include "ui/window/PlaybackPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace ui_test;

namespace {

QStringList TabTexts(QTabBar* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

}  // namespace

TEST(MainWindow, ThreeUniquePartsMakeEightTabsInOrder)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    EXPECT_EQ(TabTexts(w->Tabs()), (QStringList{"General", "Struct", "Part A", "Part B", "Part C", "Arrangement",
                                                 "Scripts", "Output"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kantrix v1.0 - unsaved new project"));
}

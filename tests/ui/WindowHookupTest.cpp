// The pieces the main window hooks in: the View and Playback menus, the audio
// export in the File menu and the Quick Tools, and the piano roll following
// every regeneration and every change of project.
#include "PianoRollTestSupport.h"
#include "UiTestSupport.h"

#include "catalogue/ScriptCategory.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "ui/pianoroll/PianoRollView.h"
#include "ui/pianoroll/PianoRollWindow.h"
#include "ui/window/PlaybackMenu.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace ui_test;

namespace {

// Titles come in menu bar order without mnemonic markers: "&File" gives "File". text() returns a
// copy, so the action keeps its marker.
QStringList MenuTitles(MainWindow* window)
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles << action->text().remove(QLatin1Char('&'));
    return titles;
}

// Separators are left out. Unlike in MenuTitles(), a '&' stays in the text, so an entry with a
// mnemonic would not match its plain name.
QStringList ActionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

using Pitches = std::vector<std::vector<int>>;

// Every track's pitches, sorted: what the current song holds and what the roll copied.
Pitches SongPitches()
{
    Pitches pitches;
    for (const Track& track : App::Instance().CurrentProject()->m_Song->m_Tracks) {
        // A track without notes still adds an empty list, which keeps the track positions
        // comparable with those of RollPitches().
        pitches.emplace_back();
        for (const Note& note : track.m_Notes)
            pitches.back().push_back(note.pitch);
        // Sorting makes the order of notes within a track irrelevant but keeps duplicates: 64, 60,
        // 60 becomes 60, 60, 64. Times and lengths are not compared.
        std::sort(pitches.back().begin(), pitches.back().end());
    }
    return pitches;
}

// Reads the roll's own data in the same shape as SongPitches(), so the two compare directly with
// ==.
Pitches RollPitches(const PianoRollWindow& roll)
{
    Pitches pitches;
    for (const PianoRollTrack& track : roll.View()->Data().Tracks()) {
        pitches.emplace_back();
        for (const PianoRollNote& note : track.m_Notes)
            pitches.back().push_back(note.m_Pitch);
        std::sort(pitches.back().begin(), pitches.back().end());
    }
    return pitches;
}

}  // namespace

TEST(WindowHookups, MenusOfferThePianoRollPlaybackAndAudioExport)
{
    NewProject();
    Window w = MakeMainWindow();
    const QStringList titles = MenuTitles(w.window.get());
    // Compares the whole list, so an added, missing or reordered menu fails here, while the checks
    // on the entries below only ask that one is present.
    EXPECT_EQ(titles, (QStringList{"File", "View", "Playback", "Help"}));
    EXPECT_NE(w->findChild<PlaybackMenu*>(), nullptr);
    auto* view = w->findChild<QMenu*>(QStringLiteral("viewMenu"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ActionTexts(view).contains(QStringLiteral("Piano Roll")));
    auto* file = w->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(ActionTexts(file).contains(QStringLiteral("Export audio...")));
}

TEST(WindowHookups, QuickToolsButtonsFitTheGroupWithoutOverlap)
{
    NewProject();
    Window w = MakeMainWindow();
    auto* tools = Find<QGroupBox>(w.window.get(), "quickToolsGroup");
    ASSERT_NE(tools, nullptr);
    const QList<QPushButton*> buttons = tools->findChildren<QPushButton*>();
    QStringList texts;
    for (QPushButton* b : buttons)
        texts << b->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Export to audio")));
    // Fixes the count, so the loops below can not pass on an empty list and a fifth button has to
    // be considered here.
    ASSERT_EQ(buttons.size(), 4);
    // In the group's own coordinates, as is the geometry() of buttons placed directly in it.
    const QRect inside = tools->contentsRect();
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_TRUE(inside.contains(buttons[i]->geometry())) << buttons[i]->text().toStdString();
        // Below the group's title.
        EXPECT_GE(buttons[i]->y(), tools->fontMetrics().height());
        // Starting at i + 1 compares each pair once, six pairs for four buttons. Buttons that
        // merely touch pass: x 0 to 49 beside x 50 to 99 do not intersect.
        for (int j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i]->geometry().intersects(buttons[j]->geometry()))
                << buttons[i]->text().toStdString() << " / " << buttons[j]->text().toStdString();
    }
}

TEST(WindowHookups, PianoRollFollowsRegenerationAndProjectChanges)
{
    NewProject("three parts", 1);
    Window w = MakeMainWindow();
    // Generates the song first, so that the roll has something to copy when it opens.
    ASSERT_TRUE(w->UpdateSong());
    EXPECT_EQ(w->PianoRoll(), nullptr) << "made on first use only";
    w->findChild<QAction*>(QStringLiteral("pianoRollAction"))->trigger();
    PianoRollWindow* roll = w->PianoRoll();
    ASSERT_NE(roll, nullptr);
    EXPECT_TRUE(roll->isVisible());
    EXPECT_EQ(RollPitches(*roll), SongPitches());
    // A copy of the pitches, kept to prove below that the regenerated song differs.
    const Pitches first = SongPitches();

    // Regeneration with other seeds: the roll shows the new notes.
    Project* project = App::Instance().CurrentProject();
    // Shifts all five stage seeds of each unique part, so the change does not hang on a single
    // stage.
    for (UniquePart* part : project->m_Song->m_UniqueParts)
        for (int stage : {InnerStructure, Rhythm, Harmony, Melody, Ornamentation})
            part->SetStageSeed(stage, part->StageSeed(stage) + 977);
    ASSERT_TRUE(w->UpdateSong());
    // Without this, the next comparison would also pass for a roll that never refreshed, since
    // both sides would still hold the old notes.
    ASSERT_NE(SongPitches(), first) << "the fixture's new seeds make other notes";
    EXPECT_EQ(RollPitches(*roll), SongPitches());

    // A project of another structure replaces this one.
    NewProject("two parts", 5);
    // The test helper replaced the project without going through the window, so the window has to
    // be told before the roll is compared.
    w->RebuildPages();
    EXPECT_EQ(RollPitches(*roll), SongPitches());
    // No answer is armed for the unsaved-work question, so this relies on the new project counting
    // as unchanged.
    w->ReRandomizeAll();
    EXPECT_EQ(RollPitches(*roll), SongPitches());
}

TEST(WindowHookups, ThePianoRollsTransportPlaysAndStopsTheSong)
{
    NewProject("three parts", 1);
    Window w = MakeMainWindow();
    w->ShowPianoRoll();
    PianoRollWindow* roll = w->PianoRoll();
    ASSERT_NE(roll, nullptr);
    roll->PlayButton()->click();
    // The playing state and the main window's button are checked straight after the click, with no
    // events processed in between; the roll's own button is given time to follow.
    EXPECT_TRUE(App::Instance().IsPlaying());
    EXPECT_EQ(Find<QPushButton>(w.window.get(), "playButton")->text(), QStringLiteral("Stop"));
    // If this fails the test returns with the song still playing; the Window destructor stops it.
    ASSERT_TRUE(WaitFor([&] { return roll->PlayButton()->text() == QStringLiteral("Stop"); }));
    // The same button now stops the song.
    roll->PlayButton()->click();
    EXPECT_FALSE(App::Instance().IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return roll->PlayButton()->text() == QStringLiteral("Play"); }));
    // Read only after the button shows "Play" again, when the roll has caught up with the stop;
    // the position must be back at the start.
    EXPECT_EQ(roll->PositionLabel()->text(), QStringLiteral("00:00:00"));
}

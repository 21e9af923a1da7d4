// The piano roll window: its legend shows and hides tracks, its buttons zoom,
// every control can be found by name, and a real song from the shipped
// scripts is drawn as the song holds it (and pictured when screenshots are asked for).
#include "PianoRollTestSupport.h"
#include "music/LibraryApp.h"
#include "output/OutputSong.h"
#include "pipeline/Project.h"
#include "ui/pianoroll/PianoRollView.h"
#include "ui/pianoroll/PianoRollWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using pianoroll_test::NotesInSight;

// `make screenshots` (or anyone) sets KANTRIX_SCREENSHOTS to a folder for the pictures.
void SaveScreenshot(QWidget& widget, const QString& name)
{
    const char* folder = std::getenv("KANTRIX_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

TEST(PianoRollWindow, LegendTogglesTracksAndButtonsZoom)
{
    OutputSong song({{4, 4}, {4, 4}});
    for (const char* name : {"Lead", "Bass", "Drums"})
        song.AddTrack(name);
    for (int i = 0; i < 24; ++i)
        song.AddNote(i % 3, 4 + i, 5 + i, 40 + i);

    PianoRollWindow window;
    window.SetSong(song.get());
    window.show();
    QApplication::processEvents();
    PianoRollView* view = window.View();
    view->ShowWholeSong();
    view->viewport()->repaint();
    ASSERT_EQ(view->LastPaintNoteCount(), 24);

    const char* names[] = {"Lead", "Bass", "Drums"};
    for (int t = 0; t < 3; ++t) {
        QCheckBox* toggle = window.findChild<QCheckBox*>(QStringLiteral("pianoRollTrack%1").arg(t));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->text(), names[t]);
        EXPECT_TRUE(toggle->isChecked());
    }
    window.TrackToggle(1)->click();
    EXPECT_FALSE(view->IsTrackVisible(1));
    view->viewport()->repaint();
    EXPECT_EQ(view->LastPaintNoteCount(), 16);
    window.TrackToggle(1)->click();
    EXPECT_TRUE(view->IsTrackVisible(1));

    const double pixels = view->PixelsPerBeat();
    window.findChild<QToolButton*>(QStringLiteral("zoomTimeInButton"))->click();
    EXPECT_DOUBLE_EQ(view->PixelsPerBeat(), pixels * 1.5);
    window.findChild<QToolButton*>(QStringLiteral("zoomTimeOutButton"))->click();
    EXPECT_DOUBLE_EQ(view->PixelsPerBeat(), pixels);
    const int rows = view->RowHeight();
    window.findChild<QToolButton*>(QStringLiteral("zoomPitchInButton"))->click();
    EXPECT_GT(view->RowHeight(), rows);
    window.findChild<QToolButton*>(QStringLiteral("zoomPitchOutButton"))->click();
    EXPECT_EQ(view->RowHeight(), rows);
    QToolButton* follow = window.findChild<QToolButton*>(QStringLiteral("followPlayheadButton"));
    follow->click();
    EXPECT_FALSE(view->FollowsPlayhead());

    // A regeneration with another track list rebuilds the legend.
    song.AddTrack("Strings");
    song.AddNote(3, 8, 12, 70);
    window.Refresh();
    ASSERT_NE(window.TrackToggle(3), nullptr);
    EXPECT_EQ(window.TrackToggle(3)->text(), "Strings");

    // Screen readers and outside tests find every control by its name.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QScrollBar*>(w) && w != view)
            continue;
        if (!w->isVisibleTo(&window))
            continue;
        EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
}

TEST(PianoRollWindow, DrawsARealSongAsItIs)
{
    App& app = music_test::LibraryApp();
    ScriptEntry* structure = app.Scripts().FindScript(Structure, "Classic Pop Song");
    ScriptEntry* arrangement = app.Scripts().FindScript(Arrangement, "Band (Pop)");
    ASSERT_NE(structure, nullptr);
    ASSERT_NE(arrangement, nullptr);
    Project* project = new Project(structure, 4242, arrangement, 77, true);
    const Song& song = *project->m_Song;
    ASSERT_GT(pianoroll_test::NoteCount(song), 100u);

    PianoRollWindow window;
    window.resize(1200, 640);
    window.ShowCurrentSong();
    window.show();
    QApplication::processEvents();
    PianoRollView* view = window.View();
    EXPECT_EQ(view->TrackCount(), static_cast<int>(song.m_Tracks.size()));

    view->ShowWholeSong();
    view->viewport()->repaint();
    EXPECT_EQ(view->LastPaintNoteCount(), NotesInSight(song, *view));
    SaveScreenshot(window, QStringLiteral("piano_roll_whole_song.png"));

    view->SetPixelsPerBeat(28);
    view->SetRowHeight(7);
    view->ScrollToBeat(song.m_Parts.size() > 1 ? view->Data().Parts()[1].m_StartBeat - 6 : 0);
    view->ScrollToPitch((view->Data().MinPitch() + view->Data().MaxPitch()) / 2);
    view->viewport()->repaint();
    const int inSight = NotesInSight(song, *view);
    EXPECT_EQ(view->LastPaintNoteCount(), inSight);
    EXPECT_GT(inSight, 0);
    EXPECT_LT(static_cast<size_t>(inSight), pianoroll_test::NoteCount(song));
    SaveScreenshot(window, QStringLiteral("piano_roll.png"));

    // The project goes: the window lets go of its song and shows none.
    app.SetProject(nullptr);
    window.ShowCurrentSong();
    EXPECT_EQ(view->TrackCount(), 0);
    EXPECT_EQ(window.TrackToggle(0), nullptr);
}

}  // namespace

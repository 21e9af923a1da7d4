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
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using pianoroll_test::NotesInSight;

// `make screenshots` (or anyone) sets KANTRIX_SCREENSHOTS to a folder for the pictures.
void SaveScreenshot(QWidget& widget, const QString& name)
{
    const char* folder = std::getenv("KANTRIX_SCREENSHOTS");
    // getenv() gives null for an unset variable. An empty value is treated the same, so an
    // ordinary run writes no files.
    if (!folder || !*folder)
        return;
    // mkpath() also creates missing parent folders. Without it, save() into a folder that does not
    // exist would write nothing.
    QDir().mkpath(QString::fromLocal8Bit(folder));
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

TEST(PianoRollWindow, LegendTogglesTracksAndButtonsZoom)
{
    OutputSong song({{4, 4}, {4, 4}});
    for (const char* name : {"Lead", "Bass", "Drums"})
        song.AddTrack(name);
    // The 24 notes go round the three tracks in turn, so each track gets exactly 8, one beat long
    // and starting one beat apart from beat 4.
    for (int i = 0; i < 24; ++i)
        song.AddNote(i % 3, 4 + i, 5 + i, 40 + i);

    PianoRollWindow window;
    window.SetSong(song.get());
    window.show();
    QApplication::processEvents();
    PianoRollView* view = window.View();
    view->ShowWholeSong();
    // repaint() paints before it returns, unlike update(), which only queues a paint. The count
    // read next therefore belongs to the state just set.
    view->viewport()->repaint();
    ASSERT_EQ(view->LastPaintNoteCount(), 24);

    const char* names[] = {"Lead", "Bass", "Drums"};
    for (int t = 0; t < 3; ++t) {
        // Toggles are named by track index from 0. findChild() gives null when no child has that
        // name and type, hence the assert before the pointer is used.
        QCheckBox* toggle = window.findChild<QCheckBox*>(QStringLiteral("pianoRollTrack%1").arg(t));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->text(), names[t]);
        EXPECT_TRUE(toggle->isChecked());
    }
    window.TrackToggle(1)->click();
    EXPECT_FALSE(view->IsTrackVisible(1));
    view->viewport()->repaint();
    // Hiding Bass takes away its 8 notes: 24 - 8 = 16.
    EXPECT_EQ(view->LastPaintNoteCount(), 16);
    window.TrackToggle(1)->click();
    EXPECT_TRUE(view->IsTrackVisible(1));

    const double pixels = view->PixelsPerBeat();
    window.findChild<QToolButton*>(QStringLiteral("zoomTimeInButton"))->click();
    // One step multiplies the scale by 1.5 and the step out divides it again. The exact factor
    // holds only while the result stays below the view's zoom limit, which the whole-song scale
    // leaves room for here.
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
    // The new track has index 3, after the three added at the start.
    song.AddNote(3, 8, 12, 70);
    // SetSong() is not called again, so Refresh() has to pick up the change from the song the
    // window already holds. Toggles are looked up afresh afterwards, since the legend has been
    // rebuilt.
    window.Refresh();
    ASSERT_NE(window.TrackToggle(3), nullptr);
    EXPECT_EQ(window.TrackToggle(3)->text(), "Strings");

    // Screen readers and outside tests find every control by its name.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Keeps buttons (check boxes and tool buttons included), scroll bars and the view itself;
        // labels and plain containers are passed over.
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QScrollBar*>(w) && w != view)
            continue;
        // isVisibleTo() leaves out controls hidden inside the window, such as a scroll bar with
        // nothing to scroll.
        if (!w->isVisibleTo(&window))
            continue;
        // A widget without an object name can only be reported by its class.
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
    // The window is never handed this project: ShowCurrentSong() finds it as the current one.
    // `song` refers into the project, so nothing may read it once SetProject(nullptr) has been
    // called below.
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
    // The check above counts only inside the view's own range, so it would also pass if that range
    // were too small. This one compares with a count that ignores the view.
    EXPECT_EQ(static_cast<size_t>(view->LastPaintNoteCount()), pianoroll_test::NoteCount(song)) << "all of it";
    EXPECT_LE(view->VisibleLowPitch(), view->Data().MinPitch());
    EXPECT_GE(view->VisibleHighPitch(), view->Data().MaxPitch());
    SaveScreenshot(window, QStringLiteral("piano_roll_whole_song.png"));

    view->SetPixelsPerBeat(28);
    view->SetRowHeight(7);
    // Starting 6 beats before the second part brings the part boundary into the picture, 6 * 28 =
    // 168 pixels in. A song with a single part has no Parts()[1], so it starts at 0.
    view->ScrollToBeat(song.m_Parts.size() > 1 ? view->Data().Parts()[1].m_StartBeat - 6 : 0);
    view->ScrollToPitch((view->Data().MinPitch() + view->Data().MaxPitch()) / 2);
    view->viewport()->repaint();
    const int inSight = NotesInSight(song, *view);
    EXPECT_EQ(view->LastPaintNoteCount(), inSight);
    // Some notes in sight and some left out: otherwise the equality above could hold for an empty
    // or a complete picture.
    EXPECT_GT(inSight, 0);
    EXPECT_LT(static_cast<size_t>(inSight), pianoroll_test::NoteCount(song));
    SaveScreenshot(window, QStringLiteral("piano_roll.png"));

    // The project goes: the window lets go of its song and shows none.
    app.SetProject(nullptr);
    window.ShowCurrentSong();
    EXPECT_EQ(view->TrackCount(), 0);
    // TrackToggle() gives null for an index without a toggle, so null at 0 means the legend is
    // empty.
    EXPECT_EQ(window.TrackToggle(0), nullptr);
}

}  // namespace

// The piano roll opened scrolled to the lowest octaves, the melody's top cut off: it
// opens with every pitch of the song in sight, from the song's start.
TEST(PianoRollWindow, OpensFittedToTheNotes)
{
    OutputSong song({{8, 4}, {8, 4}});
    song.AddTrack("Lead");
    song.AddTrack("Bass");
    // 5 and 19 share no factor, so 32 steps reach every offset from 0 to 18 and Lead covers 72 to
    // 90. Bass covers 28 to 34, which makes 63 rows to fit from lowest to highest.
    for (int i = 0; i < 32; ++i) {
        song.AddNote(0, 4 + 2 * i, 5 + 2 * i, 72 + (i * 5) % 19);  // up to G6
        song.AddNote(1, 4 + 2 * i, 6 + 2 * i, 28 + i % 7);         // from E1
    }
    PianoRollWindow window;
    window.resize(1100, 620);
    window.SetSong(song.get());  // before it is shown, as View > Piano Roll does
    window.show();
    // The viewport gets its final size only when the show and resize events have run, so the
    // visible range is read after them.
    QApplication::processEvents();
    PianoRollView* view = window.View();
    EXPECT_LE(view->VisibleLowPitch(), view->Data().MinPitch());
    EXPECT_GE(view->VisibleHighPitch(), view->Data().MaxPitch());
    EXPECT_LE(view->VisibleStartBeat(), view->Data().LeadInBeats());
    view->viewport()->repaint();
    EXPECT_EQ(view->LastPaintNoteCount(), NotesInSight(*song.get(), *view));
    // There are 64 notes in all; more than a quarter of them must be in sight on opening.
    EXPECT_GT(view->LastPaintNoteCount(), 16);
    SaveScreenshot(window, QStringLiteral("piano_roll_opened.png"));

    // Zoomed and scrolled by the user, a regeneration keeps the view where it is.
    view->SetRowHeight(20);
    view->ScrollToPitch(40);
    // Rows of 20 pixels let at most 31 fit in a 620 pixel window, fewer than the 63 the song
    // spans. Fitting the notes again would therefore change the top row, and this value would show
    // it.
    const int high = view->VisibleHighPitch();
    window.Refresh();
    EXPECT_EQ(view->VisibleHighPitch(), high);
}

// "Whole song" on a 10,000-part song showed about 4,100 of 100,944 bars under a ruler
// of numbers written over each other.
TEST(PianoRollWindow, TheWholeSongFitsAtAnyLengthUnderAReadableRuler)
{
    std::vector<PartShape> shapes;
    // 10,000 parts of 10 bars make 100,000 bars. Every third part has 3 beats to the bar, so the
    // lengths are uneven: 3,334 * 30 + 6,666 * 40 = 366,660 beats.
    for (int p = 0; p < 10000; ++p)
        shapes.push_back({10, p % 3 == 0 ? 3 : 4});
    OutputSong song(shapes);
    song.AddTrack("Lead");
    double beat = 4;
    for (int p = 0; p < 10000; ++p) {
        // One note on the first beat of each part, so the number of notes painted is also the
        // number of parts reached.
        song.AddNote(0, beat, beat + 1, 60 + p % 12);
        beat += 10.0 * shapes[static_cast<size_t>(p)].metrum;
    }
    PianoRollWindow window;
    window.resize(1100, 620);
    window.SetSong(song.get());
    window.show();
    QApplication::processEvents();
    PianoRollView* view = window.View();
    window.findChild<QToolButton*>(QStringLiteral("wholeSongButton"))->click();
    EXPECT_LE(view->VisibleStartBeat(), view->Data().FirstBeat() + 1e-9);
    EXPECT_GE(view->VisibleEndBeat(), view->Data().EndBeat());
    view->viewport()->repaint();
    // About nine notes share each pixel column at this width, yet each must still be counted.
    EXPECT_EQ(view->LastPaintNoteCount(), 10000) << "every note of every bar is in sight";

    const auto& labels = view->LastPaintBarLabels();
    // With fewer than two labels the spacing loop below would check nothing, and front() and
    // back() need at least one.
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(labels.front().m_Bar, 1);
    // The limit is bar 80,000 of 100,000.
    EXPECT_GT(labels.back().m_Bar, 100000 * 8 / 10) << "numbered to near the end";
    for (size_t i = 1; i < labels.size(); ++i) {
        EXPECT_GE(labels[i].m_X - labels[i - 1].m_X, view->BarLabelWidth()) << "no number over another";
        EXPECT_GT(labels[i].m_Bar, labels[i - 1].m_Bar);
    }
    SaveScreenshot(window, QStringLiteral("piano_roll_whole_long_song.png"));
}

// A transport in the piano roll: Play/Stop and the position, Space there too.
TEST(PianoRollWindow, ItsTransportPlaysAndStopsAndShowsThePosition)
{
    OutputSong song({{4, 4}});
    song.AddTrack("Lead");
    song.AddNote(0, 4, 5, 60);
    PianoRollWindow window;
    PlayPosition position;
    // The lambda reads the local by reference, so the test moves the transport by writing its
    // fields and polling, without the shared mailbox.
    window.View()->SetPositionSource([&position] { return position; });
    window.SetSong(song.get());
    window.show();
    QApplication::processEvents();
    int requests = 0;
    // The window only asks for play or stop. Nothing here answers the request, so the test sets
    // the playing state itself further down.
    QObject::connect(&window, &PianoRollWindow::PlayStopRequested, [&requests] { ++requests; });

    EXPECT_EQ(window.PlayButton()->text(), QStringLiteral("Play"));
    EXPECT_EQ(window.PositionLabel()->text(), QStringLiteral("00:00:00"));
    window.PlayButton()->click();
    EXPECT_EQ(requests, 1);
    window.activateWindow();
    // Keyboard focus and shortcuts depend on the window being active, which the window system may
    // grant only after a delay.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.View()->setFocus();
    QTest::keyClick(window.View(), Qt::Key_Space);
    // Exactly one more request: a key handled by both the view and the window would make it 3.
    EXPECT_EQ(requests, 2) << "Space in the piano roll";

    position.m_Playing = true;
    // Part, bar and beat count from 0 and are shown from 1 with two digits, so 2, 1, 0 reads
    // 03:02:01. The song has only one part: the label shows the position as given and does not
    // check it against the song.
    position.m_Part = 2;
    position.m_Bar = 1;
    position.m_Beat = 0;
    position.m_Beats = 13.5;
    window.View()->PollPlayPosition();
    EXPECT_EQ(window.PositionLabel()->text(), QStringLiteral("03:02:01"));
    EXPECT_EQ(window.PositionLabel()->accessibleName(), QStringLiteral("03:02:01"));
    EXPECT_EQ(window.PlayButton()->text(), QStringLiteral("Stop"));
    position.m_Playing = false;
    window.View()->PollPlayPosition();
    // The part and bar fields still hold 2 and 1; the label returns to zero because m_Playing is
    // false.
    EXPECT_EQ(window.PositionLabel()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(window.PlayButton()->text(), QStringLiteral("Play"));
}

// The piano roll view: it draws exactly the notes in sight (time range, pitch
// rows, shown tracks), hidden tracks leave no pixel, zoom changes what is in
// sight, and the playhead follows the position mailbox.
#include "PianoRollTestSupport.h"
#include "output/OutputSong.h"
#include "output/PlayPosition.h"
#include "ui/pianoroll/PianoRollView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using pianoroll_test::NotesInSight;

// Three tracks over two parts (8 bars of 4, 4 bars of 3): notes spread over
// time and pitch so that any view leaves some out.
std::unique_ptr<OutputSong> SpreadSong()
{
    auto song = std::make_unique<OutputSong>(std::vector<PartShape>{{8, 4}, {4, 3}});
    for (int t = 0; t < 3; ++t)
        (*song).AddTrack("Track " + std::to_string(t));
    for (int i = 0; i < 120; ++i) {
        const int track = i % 3;
        const double start = 0.5 * i + 0.25 * track;
        (*song).AddNote(track, start, start + 0.5 + (i % 4), 30 + (i * 7) % 70, 40 + i % 80);
    }
    return song;
}

QImage Render(PianoRollView& view)
{
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view.PaintRoll(painter, image.size());
    return image;
}

// Pixels of exactly the colour track t's loudest notes fill with.
int PixelsOf(const QImage& image, int track)
{
    const QRgb wanted = PianoRollView::TrackColour(track).rgb();
    int count = 0;
    for (int y = PianoRollView::kRulerHeight; y < image.height(); ++y)
        for (int x = PianoRollView::kKeysWidth; x < image.width(); ++x)
            count += image.pixel(x, y) == wanted;
    return count;
}

class PianoRollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Song = SpreadSong();
        m_View.resize(700, 420);
        m_View.SetPositionSource([this] { return m_Position; });
        m_View.SetSong(m_Song->get());
        m_View.show();
        QApplication::processEvents();
    }

    void Repaint() { m_View.viewport()->repaint(); }

    std::unique_ptr<OutputSong> m_Song;
    PianoRollView m_View;
    PlayPosition m_Position;
};

TEST_F(PianoRollViewTest, DrawsExactlyTheNotesInSight)
{
    const int total = 120;
    struct View {
        double pixelsPerBeat;
        int rowHeight;
        double leftBeat;
        int middlePitch;
    };
    const View views[] = {
        {24, 8, 0, 60},      // the start, middle pitches
        {24, 8, 20, 40},     // scrolled in time and down
        {60, 12, 33.3, 80},  // zoomed in, high rows
        {2, 3, 0, 64},       // everything at once
    };
    for (const View& v : views) {
        SCOPED_TRACE(testing::Message() << v.pixelsPerBeat << " px/beat from beat " << v.leftBeat);
        m_View.SetPixelsPerBeat(v.pixelsPerBeat);
        m_View.SetRowHeight(v.rowHeight);
        m_View.ScrollToBeat(v.leftBeat);
        m_View.ScrollToPitch(v.middlePitch);
        Repaint();
        const int expected = NotesInSight(**m_Song, m_View);
        EXPECT_EQ(m_View.LastPaintNoteCount(), expected);
        if (v.pixelsPerBeat == 2)
            EXPECT_EQ(expected, total);
        else
            EXPECT_LT(expected, total);  // the view really leaves notes out
        EXPECT_GT(expected, 0);
    }
}

TEST_F(PianoRollViewTest, HiddenTracksDrawNothing)
{
    m_View.ShowWholeSong();
    Repaint();
    ASSERT_EQ(m_View.LastPaintNoteCount(), 120);
    m_View.SetRowHeight(10);
    m_View.ScrollToPitch(60);
    QImage shown = Render(m_View);
    ASSERT_GT(PixelsOf(shown, 1), 0);

    m_View.SetTrackVisible(1, false);
    Repaint();
    EXPECT_EQ(m_View.LastPaintNoteCount(), NotesInSight(**m_Song, m_View));
    QImage hidden = Render(m_View);
    EXPECT_EQ(PixelsOf(hidden, 1), 0);
    EXPECT_GT(PixelsOf(hidden, 0), 0);

    for (int t = 0; t < 3; ++t)
        m_View.SetTrackVisible(t, false);
    Repaint();
    EXPECT_EQ(m_View.LastPaintNoteCount(), 0);

    // A regenerated song keeps a hidden track hidden (by its name).
    m_View.SetTrackVisible(0, true);
    m_View.Refresh();
    EXPECT_TRUE(m_View.IsTrackVisible(0));
    EXPECT_FALSE(m_View.IsTrackVisible(1));
}

TEST_F(PianoRollViewTest, ZoomChangesTheVisibleRange)
{
    m_View.SetPixelsPerBeat(20);
    m_View.SetRowHeight(8);
    const double span = m_View.VisibleEndBeat() - m_View.VisibleStartBeat();
    const int rows = m_View.VisibleHighPitch() - m_View.VisibleLowPitch();

    m_View.ZoomTimeIn();
    EXPECT_NEAR(m_View.VisibleEndBeat() - m_View.VisibleStartBeat(), span / 1.5, 0.05);
    m_View.ZoomTimeOut();
    EXPECT_NEAR(m_View.VisibleEndBeat() - m_View.VisibleStartBeat(), span, 0.05);
    m_View.ZoomPitchIn();
    EXPECT_LT(m_View.VisibleHighPitch() - m_View.VisibleLowPitch(), rows);

    // Ctrl+wheel zooms time around the mouse, Ctrl+Shift+wheel the rows; the beat
    // under the mouse stays there.
    const QPointF at(300, 200);
    const double beatAt = m_View.VisibleStartBeat() + (at.x() - PianoRollView::kKeysWidth) / m_View.PixelsPerBeat();
    QWheelEvent up(at, m_View.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_View.viewport(), &up);
    EXPECT_NEAR(m_View.PixelsPerBeat(), 25.0, 1e-9);
    EXPECT_NEAR(m_View.VisibleStartBeat() + (at.x() - PianoRollView::kKeysWidth) / m_View.PixelsPerBeat(), beatAt,
                1.0 / m_View.PixelsPerBeat());
    const int rowHeight = m_View.RowHeight();
    QWheelEvent down(at, m_View.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::ControlModifier | Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_View.viewport(), &down);
    EXPECT_EQ(m_View.RowHeight(), rowHeight - 1);

    // The zoom stays inside its limits.
    for (int i = 0; i < 60; ++i)
        m_View.ZoomTimeIn();
    EXPECT_LE(m_View.PixelsPerBeat(), PianoRollView::kMaxPixelsPerBeat);
    for (int i = 0; i < 60; ++i)
        m_View.ZoomPitchOut();
    EXPECT_EQ(m_View.RowHeight(), PianoRollView::kMinRowHeight);
}

TEST_F(PianoRollViewTest, PlayheadFollowsThePositionSource)
{
    m_View.SetPixelsPerBeat(20);
    m_View.ScrollToBeat(0);
    m_View.PollPlayPosition();
    EXPECT_FALSE(m_View.PlayheadShown());

    for (double beat : {6.5, 10.25, 17.0}) {
        m_Position = PlayPosition{0, 1, 2, beat, true};
        m_View.PollPlayPosition();
        EXPECT_TRUE(m_View.PlayheadShown());
        EXPECT_DOUBLE_EQ(m_View.PlayheadBeat(), beat);
        const QImage image = Render(m_View);
        const int x = static_cast<int>(std::floor(m_View.BeatToX(beat)));
        EXPECT_EQ(image.pixel(x, image.height() - 3), QColor(220, 30, 40).rgb()) << "at beat " << beat;
    }

    // Past the right edge the view pages along so the playhead stays in sight.
    m_Position.m_Beats = m_View.VisibleEndBeat() + 8;
    m_View.PollPlayPosition();
    EXPECT_GE(m_View.PlayheadBeat(), m_View.VisibleStartBeat());
    EXPECT_LT(m_View.PlayheadBeat(), m_View.VisibleEndBeat());

    m_Position.m_Playing = false;
    m_View.PollPlayPosition();
    EXPECT_FALSE(m_View.PlayheadShown());
}

TEST_F(PianoRollViewTest, ClicksSetNothing)
{
    // Display only: a click on the ruler or the notes moves neither the view nor a
    // play position, playing or stopped.
    m_View.SetPixelsPerBeat(20);
    m_View.ScrollToBeat(8);
    for (bool playing : {false, true}) {
        m_Position = PlayPosition{0, 0, 0, 9.0, playing};
        m_View.PollPlayPosition();
        const double start = m_View.VisibleStartBeat();
        for (QPoint at : {QPoint(300, 8), QPoint(300, 28), QPoint(400, 200)}) {
            QTest::mouseClick(m_View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(m_View.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        m_View.PollPlayPosition();
        EXPECT_DOUBLE_EQ(m_View.VisibleStartBeat(), start);
        EXPECT_DOUBLE_EQ(m_View.PlayheadBeat(), 9.0);
        EXPECT_EQ(m_View.PlayheadShown(), playing);
    }
}

TEST(PianoRollMailbox, DefaultSourceReadsTheCoresMailboxOnItsTimer)
{
    OutputSong song({{8, 4}});
    song.AddTrack("Piano");
    song.AddNote(0, 4, 5, 60);
    PianoRollView view;
    view.resize(600, 300);
    view.SetSong(song.get());
    view.show();

    PlayPositionMailbox::Instance().Publish(PlayPosition{0, 0, 1, 5.0, true});
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.PlayheadShown() && view.PlayheadBeat() == 5.0; }, 2000));
    PlayPositionMailbox::Instance().Publish(PlayPosition{0, 1, 3, 11.5, true});
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.PlayheadBeat() == 11.5; }, 2000));
    PlayPositionMailbox::Instance().Publish(PlayPosition{});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.PlayheadShown(); }, 2000));
}

TEST(PianoRollData, TimeWindowHoldsEveryOverlappingNoteEvenBehindALongOne)
{
    // A long note that starts first and sounds into the window must not be missed
    // (a search by start alone would), nor short ones that ended before it.
    OutputSong song({{16, 4}});
    song.AddTrack("Pad");
    song.AddNote(0, 0, 40, 50);  // the whole song
    for (int i = 0; i < 20; ++i)
        song.AddNote(0, 1 + i, 1.5 + i, 60);
    PianoRollData data;
    data.Load(song.get());
    struct Case {
        double from, to;
        int sounding;
    };
    for (const Case& c : {Case{10, 12, 3}, Case{0.2, 0.9, 1}, Case{30, 31, 1}, Case{41, 50, 0}, Case{1.5, 2.0, 1}}) {
        const auto [first, last] = data.TimeWindow(0, c.from, c.to);
        int count = 0;
        for (size_t i = first; i < last; ++i) {
            const auto& n = data.Tracks()[0].m_Notes[i];
            count += n.m_End > c.from && n.m_Start < c.to;
        }
        EXPECT_EQ(count, c.sounding) << c.from << ".." << c.to;
    }
    EXPECT_EQ(PianoRollData::UniquePartLetter(0), "A");
    EXPECT_EQ(PianoRollData::UniquePartLetter(25), "Z");
    EXPECT_EQ(PianoRollData::UniquePartLetter(26), "AA");
    EXPECT_EQ(PianoRollData::UniquePartLetter(-1), "?");
}

}  // namespace

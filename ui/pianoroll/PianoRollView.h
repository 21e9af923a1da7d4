#pragma once
// The piano roll: every track's notes against bars and beats, one colour per
// track, the parts marked along the top with their unique part's letter and
// their number, a bar and beat ruler, pitch names down the left, and the
// playhead of the song that is playing.
//
// It draws only what is on screen: per track the notes of the visible time
// range are found by binary search and those outside the visible pitches are
// skipped, so a song of 100,000 notes paints as fast as the few it shows.
// The playhead comes from the core's play-position mailbox, read on a UI-thread
// timer about 30 times a second while the view is shown (the playback thread
// never waits for it). Display only: clicks set nothing. UI thread.
#include "output/PlayPosition.h"
#include "ui/pianoroll/PianoRollData.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>

#include <functional>
#include <vector>

class QPainter;
class Song;

class PianoRollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using PositionSource = std::function<PlayPosition()>;

    static constexpr int kRulerHeight = 36;  // the part row and the bar row
    static constexpr int kPartRowHeight = 18;
    static constexpr int kKeysWidth = 44;  // pitch names
    static constexpr double kMinPixelsPerBeat = 0.05;
    static constexpr double kMaxPixelsPerBeat = 400.0;
    static constexpr int kMinRowHeight = 2;
    static constexpr int kMaxRowHeight = 40;
    static constexpr int kPollMilliseconds = 33;

    explicit PianoRollView(QWidget* parent = nullptr);

    // Shows this song (null: none) and keeps it for Refresh(). The view copies what
    // it draws, so the song may change afterwards; call Refresh() (or SetSong again)
    // after every regeneration, and SetSong(nullptr) before a song is deleted if
    // Refresh() may still be called.
    void SetSong(const Song* song);
    // Copies the kept song again (new notes, tracks, parts); keeps zoom, scroll and
    // the hidden tracks (by track name) where they still apply.
    void Refresh();
    const PianoRollData& Data() const { return m_Data; }

    // Where the playhead comes from; the default reads the core's mailbox.
    void SetPositionSource(PositionSource source);

    int TrackCount() const { return static_cast<int>(m_Data.Tracks().size()); }
    void SetTrackVisible(int track, bool visible);
    bool IsTrackVisible(int track) const;
    // The colour of track i (a fixed palette, repeating).
    static QColor TrackColour(int track);

    // Zoom: pixels per beat across, pixels per semitone down.
    double PixelsPerBeat() const { return m_PixelsPerBeat; }
    void SetPixelsPerBeat(double pixels, int anchorX = -1);
    int RowHeight() const { return m_RowHeight; }
    void SetRowHeight(int pixels, int anchorY = -1);
    void ZoomTimeIn() { SetPixelsPerBeat(m_PixelsPerBeat * 1.5); }
    void ZoomTimeOut() { SetPixelsPerBeat(m_PixelsPerBeat / 1.5); }
    void ZoomPitchIn() { SetRowHeight(m_RowHeight + 2); }
    void ZoomPitchOut() { SetRowHeight(m_RowHeight - 2); }
    // The whole song across the width, its pitches down the height, at any length
    // (the zoom goes below kMinPixelsPerBeat as far as the song needs).
    void ShowWholeSong();
    // Every pitch of the song's notes down the height, from the song's start across:
    // how a song is first shown (once the view has its size).
    void FitToNotes();

    // Keep the playhead on screen while playing (pages along with it).
    void SetFollowPlayhead(bool follow) { m_Follow = follow; }
    bool FollowsPlayhead() const { return m_Follow; }

    // What is on screen: beats [VisibleStartBeat, VisibleEndBeat), pitches
    // [VisibleLowPitch, VisibleHighPitch] (rows partly shown count).
    double VisibleStartBeat() const;
    double VisibleEndBeat() const;
    int VisibleLowPitch() const;
    int VisibleHighPitch() const;
    // Scrolls so that `beat` is at the left edge / `pitch` in the middle.
    void ScrollToBeat(double beat);
    void ScrollToPitch(int pitch);

    // The playhead: shown while the song plays, at that beat.
    bool PlayheadShown() const { return m_Position.m_Playing; }
    double PlayheadBeat() const { return m_Position.m_Beats; }
    // The x of a beat in viewport coordinates.
    double BeatToX(double beat) const;

    // The bar numbers the last paint wrote in the ruler: where (x in the viewport) and
    // which song bar (counted from 1).
    struct BarLabel {
        int m_X;
        long long m_Bar;
    };
    const std::vector<BarLabel>& LastPaintBarLabels() const { return m_LastBarLabels; }
    // The pixel width the ruler gives each bar number.
    int BarLabelWidth() const;

    // The notes the last paint showed (notes that fall on pixels already painted in
    // their track's colour, as a long song zoomed out has them, are counted, not drawn again).
    int LastPaintNoteCount() const { return m_LastPaintNotes; }
    // Paints what the viewport shows into `painter` over `size` (the paint event
    // calls it; the redraw measurement paints into an image with it). With an
    // `exposed` rectangle only the notes crossing its columns are looked at (the
    // playhead's moves repaint narrow strips).
    void PaintRoll(QPainter& painter, const QSize& size, const QRect& exposed = QRect());

public slots:
    // Reads the play position now (the timer calls it) and repaints what moved.
    void PollPlayPosition();

signals:
    // The tracks were copied anew (the legend rebuilds its entries).
    void TracksChanged();
    // The play position read on the timer changed (the window's transport shows it).
    void PositionChanged(const PlayPosition& position);
    // Zoom or scroll changed.
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int NoteAreaWidth() const;
    int NoteAreaHeight() const;
    double PitchToY(int pitch) const;
    // The least zoom: the whole song in the width, however long it is.
    double LeastPixelsPerBeat() const;
    void UpdateScrollBars();
    void PaintGrid(QPainter& painter, const QSize& size, double from, double to, int low, int high);
    void PaintNotes(QPainter& painter, double from, double to, int low, int high);
    void PaintRuler(QPainter& painter, const QSize& size, double from, double to);
    void PaintKeys(QPainter& painter, const QSize& size, int low, int high);
    void PaintPlayhead(QPainter& painter, const QSize& size);

    const Song* m_Song = nullptr;
    PianoRollData m_Data;
    std::vector<bool> m_Visible;
    PositionSource m_Source;
    PlayPosition m_Position;
    QTimer m_Timer;
    double m_PixelsPerBeat = 24.0;
    int m_RowHeight = 8;
    bool m_Follow = true;
    bool m_FitPending = true;  // the first song with notes is fitted once the view is shown
    int m_LastPaintNotes = 0;
    std::vector<BarLabel> m_LastBarLabels;
};

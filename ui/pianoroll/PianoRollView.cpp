/*
 * Draws a song's notes as a scrollable, zoomable grid of pitch rows against beats, with a bar
 * ruler on top, a key column at the left and a playhead. SetSong and Refresh copy the song into
 * m_Data, and painting works from that copy. The scroll bar values, m_PixelsPerBeat and
 * m_RowHeight define the view; BeatToX and PitchToY map through them, so after a zoom the bar
 * ranges must be updated before a new scroll value is set. While the view is shown, a timer polls
 * the play position and repaints the strips the playhead left and entered, or scrolls when
 * following.
 */
#include "ui/pianoroll/PianoRollView.h"

#include "app/App.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

namespace {

// Beats of room after the song's end, so its last bar line and notes are not on the edge.
constexpr double kTrailingBeats = 4.0;
// The widest content the scroll bars (int pixels) are asked to carry.
constexpr double kMaxContentPixels = 1.0e9;
constexpr int kVelocityBands = 8;
// Parts narrower than this (in pixels) get no line and no mark of their own.
constexpr double kMinPartLineGap = 6.0;

// The bar step of the ruler's numbers: 1, 2, 5, 10, 20, 50, ... bars, the first at which
// labels `labelWidth` pixels wide do not touch at `barPixels` pixels a bar.
long long BarStep(double barPixels, int labelWidth)
{
    // With bars 4 pixels wide and labels 35 wide, steps 1, 2 and 5 give 4, 8 and 20 pixels, and 10
    // gives 40, so every tenth bar is numbered. The bound on the decade keeps the products well
    // inside long long.
    static constexpr std::array<long long, 3> kNice{1, 2, 5};
    for (long long decade = 1; decade < (1LL << 50); decade *= 10)
        for (long long nice : kNice)
            if (static_cast<double>(nice * decade) * barPixels >= labelWidth)
                return nice * decade;
    // Reached when no step is wide enough, for instance at a bar width of almost nothing; a step
    // this large leaves at most the first bar numbered in practice.
    return 1LL << 50;
}

const QColor kBackground(250, 250, 250);
const QColor kBlackKeyRow(236, 238, 242);
const QColor kOctaveLine(200, 204, 212);
const QColor kBeatLine(228, 230, 234);
const QColor kBarLine(180, 184, 192);
const QColor kPartLine(90, 96, 110);
// Nearly transparent, because it is laid over the pitch rows, which must still show through.
const QColor kLeadIn(0, 0, 0, 18);
const QColor kRulerBackground(226, 229, 234);
const QColor kRulerText(40, 44, 52);
const QColor kPlayhead(220, 30, 40);

bool IsBlackKey(int pitch)
{
    static constexpr std::array<bool, 12> black{false, true,  false, true,  false, false,
                                                true,  false, true,  false, true,  false};
    // The second modulo brings negative pitches into 0..11 as well: -1 gives 11, a white key.
    return black[static_cast<size_t>(((pitch % 12) + 12) % 12)];
}

// MIDI 60 is C4.
QString PitchName(int pitch) { return QStringLiteral("C%1").arg(pitch / 12 - 1); }

}  // namespace

PianoRollView::PianoRollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pianoRollView"));
    setAccessibleName(tr("Piano roll"));
    setAccessibleDescription(tr("The notes of every track against bars and beats"));
    viewport()->setObjectName(QStringLiteral("pianoRollCanvas"));
    viewport()->setAccessibleName(tr("Piano roll notes"));
    // Qt then skips erasing the viewport before a paint, so PaintRoll has to cover every pixel
    // itself, beginning with its background fill.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setObjectName(QStringLiteral("pianoRollTimeScrollBar"));
    horizontalScrollBar()->setAccessibleName(tr("Scroll through time"));
    verticalScrollBar()->setObjectName(QStringLiteral("pianoRollPitchScrollBar"));
    verticalScrollBar()->setAccessibleName(tr("Scroll through pitches"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 160);

    // The default source asks the application when there is one and otherwise reads the mailbox,
    // so the view does not need an App to exist. SetPositionSource replaces it.
    m_Source = [] {
        const App* app = App::Existing();
        return app ? app->CurrentPlayPosition() : PlayPositionMailbox::Instance().Read();
    };
    m_Timer.setInterval(kPollMilliseconds);
    // The timer is only connected here; showEvent starts it and hideEvent stops it.
    connect(&m_Timer, &QTimer::timeout, this, &PianoRollView::PollPlayPosition);
    m_Data.Load(nullptr);
    UpdateScrollBars();
}

// The pointer is kept, not just read once: every later Refresh loads from it again, so it must
// still be valid then or have been replaced by null.
void PianoRollView::SetSong(const Song* song)
{
    m_Song = song;
    Refresh();
}

void PianoRollView::Refresh()
{
    // Visibility is carried over by track name, because an index may mean another track after the
    // load. The names have to be collected before Load discards the old tracks.
    std::set<std::string> hidden;
    for (int t = 0; t < TrackCount(); ++t)
        if (!IsTrackVisible(t))
            hidden.insert(m_Data.Tracks()[t].m_Name);

    m_Data.Load(m_Song);
    // Resized to the new track count at once, since PaintNotes indexes m_Visible by track without
    // a check of its own.
    m_Visible.assign(m_Data.Tracks().size(), true);
    for (int t = 0; t < TrackCount(); ++t)
        if (hidden.count(m_Data.Tracks()[t].m_Name))
            m_Visible[t] = false;

    // Content width limits the zoom: the scroll bars count in int pixels.
    SetPixelsPerBeat(m_PixelsPerBeat);
    UpdateScrollBars();
    // The first song is fitted when the view has its size (a view not yet shown has none).
    if (m_FitPending && m_Song && m_Data.NoteCount() > 0 && isVisible())
        FitToNotes();
    emit TracksChanged();
    viewport()->update();
}

// An empty source is allowed; PollPlayPosition then does nothing.
void PianoRollView::SetPositionSource(PositionSource source) { m_Source = std::move(source); }

void PianoRollView::SetTrackVisible(int track, bool visible)
{
    // Unknown tracks and unchanged states return early, so a repeated call costs no repaint.
    if (track < 0 || track >= TrackCount() || m_Visible[track] == visible)
        return;
    m_Visible[track] = visible;
    viewport()->update();
}

bool PianoRollView::IsTrackVisible(int track) const
{
    return track >= 0 && track < static_cast<int>(m_Visible.size()) && m_Visible[track];
}

QColor PianoRollView::TrackColour(int track)
{
    // Distinct hues that stay apart for the common colour blindnesses as far as ten allow.
    static const std::array<QColor, 10> palette{
        QColor(31, 119, 180), QColor(255, 127, 14),  QColor(44, 160, 44),   QColor(214, 39, 40),  QColor(148, 103, 189),
        QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127), QColor(188, 189, 34), QColor(23, 190, 207)};
    // Colours repeat after ten tracks: track 10 has the colour of track 0.
    return palette[static_cast<size_t>(std::abs(track) % static_cast<int>(palette.size()))];
}

// Never below 1, even when the viewport is narrower than the key column, so the zoom and page
// computations always have a positive width.
int PianoRollView::NoteAreaWidth() const { return std::max(1, viewport()->width() - kKeysWidth); }

int PianoRollView::NoteAreaHeight() const { return std::max(1, viewport()->height() - kRulerHeight); }

double PianoRollView::LeastPixelsPerBeat() const
{
    const double span = m_Data.EndBeat() - m_Data.FirstBeat() + kTrailingBeats;
    // A long song may be zoomed out past kMinPixelsPerBeat until it fits: a span of 1000 beats in
    // 500 pixels allows 0.5 pixels a beat if that is the smaller value.
    return std::min(kMinPixelsPerBeat, NoteAreaWidth() / std::max(1.0, span));
}

void PianoRollView::SetPixelsPerBeat(double pixels, int anchorX)
{
    const double span = m_Data.EndBeat() - m_Data.FirstBeat() + kTrailingBeats;
    const double least = LeastPixelsPerBeat();
    const double most = std::min(kMaxPixelsPerBeat, kMaxContentPixels / std::max(1.0, span));
    // std::clamp needs its lower bound not to exceed the upper one, hence the max; if the two
    // limits cross, the lower one wins.
    pixels = std::clamp(pixels, least, std::max(least, most));
    // An anchor left of the note area, over the keys or negative, stands for the middle of the
    // note area.
    if (anchorX < kKeysWidth)
        anchorX = kKeysWidth + NoteAreaWidth() / 2;
    // The beat under the anchor stays under it.
    const double anchorBeat =
        m_Data.FirstBeat() + (horizontalScrollBar()->value() + anchorX - kKeysWidth) / m_PixelsPerBeat;
    const bool changed = pixels != m_PixelsPerBeat;
    m_PixelsPerBeat = pixels;
    // The range must fit the new zoom before the value is set, because a scroll bar clamps its
    // value to its range. With beat 30 at 10 pixels a beat, scrolled to 200 and 100 pixels into
    // the area, a zoom to 20 asks for 600 - 100 = 500.
    UpdateScrollBars();
    if (changed) {
        horizontalScrollBar()->setValue(static_cast<int>(
            std::lround((anchorBeat - m_Data.FirstBeat()) * m_PixelsPerBeat - (anchorX - kKeysWidth))));
        // Requested here as well because scrollContentsBy runs only if the scroll value really
        // changed, and a zoom can leave it where it was.
        viewport()->update();
        emit ViewChanged();
    }
}

// Works like SetPixelsPerBeat on the other axis: the row under the anchor is taken from the old
// height, the range is updated, and then the scroll value is set. An anchor inside the ruler
// stands for the middle of the note area.
void PianoRollView::SetRowHeight(int pixels, int anchorY)
{
    pixels = std::clamp(pixels, kMinRowHeight, kMaxRowHeight);
    if (pixels == m_RowHeight)
        return;
    if (anchorY < kRulerHeight)
        anchorY = kRulerHeight + NoteAreaHeight() / 2;
    // Kept as a fraction of a row; whole rows would make the picture jump within a row at each
    // zoom step.
    const double anchorRow = (verticalScrollBar()->value() + anchorY - kRulerHeight) / double(m_RowHeight);
    m_RowHeight = pixels;
    UpdateScrollBars();
    verticalScrollBar()->setValue(static_cast<int>(std::lround(anchorRow * m_RowHeight - (anchorY - kRulerHeight))));
    viewport()->update();
    emit ViewChanged();
}

void PianoRollView::ShowWholeSong()
{
    const double span = m_Data.EndBeat() - m_Data.FirstBeat() + kTrailingBeats;
    // LeastPixelsPerBeat never exceeds this quotient, so the lower zoom limit does not cut off a
    // long song; the upper limits still apply to a short one.
    SetPixelsPerBeat(NoteAreaWidth() / std::max(1.0, span));
    const int rows = m_Data.MaxPitch() - m_Data.MinPitch() + 1 + 4;
    SetRowHeight(NoteAreaHeight() / std::max(1, rows));
    // Scrolling comes after both zooms, because scroll values are pixels at the current zoom.
    ScrollToBeat(m_Data.FirstBeat());
    ScrollToPitch((m_Data.MinPitch() + m_Data.MaxPitch() + 1) / 2);
}

// Chooses the row height from the pitches in use and goes to the start, leaving the time zoom
// alone. Pitches 60 to 72 need 13 + 2 rows, so 300 pixels give rows of 20 before SetRowHeight
// applies its limits.
void PianoRollView::FitToNotes()
{
    // Clears the request, so later refreshes, resizes and shows keep the user's zoom and position.
    m_FitPending = false;
    // A row of room above the highest note and below the lowest.
    const int rows = m_Data.MaxPitch() - m_Data.MinPitch() + 1 + 2;
    SetRowHeight(NoteAreaHeight() / std::max(1, rows));
    ScrollToPitch((m_Data.MinPitch() + m_Data.MaxPitch() + 1) / 2);
    ScrollToBeat(m_Data.FirstBeat());
    viewport()->update();
}

void PianoRollView::UpdateScrollBars()
{
    const double span = m_Data.EndBeat() - m_Data.FirstBeat() + kTrailingBeats;
    const double width = std::min(kMaxContentPixels, span * m_PixelsPerBeat);
    const int areaWidth = NoteAreaWidth();
    // The largest value is the content minus the visible area, so the end of the content stops at
    // the right edge. Content that fits gives a range of 0. The width was capped above, which
    // keeps the conversion to int in range.
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(width)) - areaWidth));
    horizontalScrollBar()->setPageStep(areaWidth);
    // A beat can be narrower than a pixel, and a step of 0 would make the arrows do nothing.
    horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(m_PixelsPerBeat)));
    const int height = (PianoRollData::kHighestPitch - PianoRollData::kLowestPitch + 1) * m_RowHeight;
    const int areaHeight = NoteAreaHeight();
    verticalScrollBar()->setRange(0, std::max(0, height - areaHeight));
    verticalScrollBar()->setPageStep(areaHeight);
    verticalScrollBar()->setSingleStep(m_RowHeight);
}

double PianoRollView::VisibleStartBeat() const
{
    // The inverse of BeatToX at the left edge of the note area; VisibleEndBeat does the same at
    // the right edge.
    return m_Data.FirstBeat() + horizontalScrollBar()->value() / m_PixelsPerBeat;
}

double PianoRollView::VisibleEndBeat() const
{
    return m_Data.FirstBeat() + (horizontalScrollBar()->value() + NoteAreaWidth()) / m_PixelsPerBeat;
}

int PianoRollView::VisibleHighPitch() const
{
    // Rows count down from the highest pitch: scrolled to 470 with rows of 10, row 47 is on top,
    // which is pitch 80.
    const int row = verticalScrollBar()->value() / m_RowHeight;
    return std::clamp(PianoRollData::kHighestPitch - row, PianoRollData::kLowestPitch, PianoRollData::kHighestPitch);
}

int PianoRollView::VisibleLowPitch() const
{
    // The -1 takes the last pixel that is still visible. With the same scroll and an area of 300
    // pixels, 769 / 10 gives row 76, pitch 51; without it, row 77 just below the edge would count
    // too.
    const int row = (verticalScrollBar()->value() + NoteAreaHeight() - 1) / m_RowHeight;
    return std::clamp(PianoRollData::kHighestPitch - row, PianoRollData::kLowestPitch, PianoRollData::kHighestPitch);
}

void PianoRollView::ScrollToBeat(double beat)
{
    horizontalScrollBar()->setValue(static_cast<int>(std::lround((beat - m_Data.FirstBeat()) * m_PixelsPerBeat)));
}

void PianoRollView::ScrollToPitch(int pitch)
{
    // The half row aims at the middle of the pitch's row. Pitch 60 with rows of 10 has its centre
    // at 675, so an area of 300 scrolls to 525, or as near as the range allows.
    const double centre = (PianoRollData::kHighestPitch - pitch + 0.5) * m_RowHeight;
    verticalScrollBar()->setValue(static_cast<int>(std::lround(centre - NoteAreaHeight() / 2.0)));
}

double PianoRollView::BeatToX(double beat) const
{
    // The result is in viewport pixels and may lie outside the viewport; painting relies on the
    // clip for that.
    return kKeysWidth + (beat - m_Data.FirstBeat()) * m_PixelsPerBeat - horizontalScrollBar()->value();
}

double PianoRollView::PitchToY(int pitch) const
{
    return kRulerHeight + double(PianoRollData::kHighestPitch - pitch) * m_RowHeight - verticalScrollBar()->value();
}

void PianoRollView::PollPlayPosition()
{
    if (!m_Source)
        return;
    const PlayPosition now = m_Source();
    // An unchanged position ends the poll here, so a stopped transport causes neither signals nor
    // repaints.
    if (now.m_Playing == m_Position.m_Playing && now.m_Beats == m_Position.m_Beats)
        return;
    const PlayPosition before = m_Position;
    // Stored before the signal goes out, and used by PaintPlayhead, which never asks the source
    // itself.
    m_Position = now;
    emit PositionChanged(now);
    if (m_Follow && now.m_Playing) {
        const double x = BeatToX(now.m_Beats);
        // Also true when the user has scrolled away from the playhead, so following brings the
        // view back.
        if (x < kKeysWidth || x > viewport()->width() - 16) {
            // Page along: the playhead comes back in near the left edge.
            ScrollToBeat(now.m_Beats - 0.05 * NoteAreaWidth() / m_PixelsPerBeat);
            // At the end of the range the scroll value may not move, and then scrollContentsBy
            // would not ask for this repaint.
            viewport()->update();
            return;
        }
    }
    // Only the strips of the old and the new playhead are painted again.
    const int h = viewport()->height();
    // The strip reaches 6 pixels to each side of the line, which covers the triangular head with
    // its 5. Narrowing it below the head would leave traces behind.
    if (before.m_Playing)
        viewport()->update(QRect(static_cast<int>(std::floor(BeatToX(before.m_Beats))) - 6, 0, 13, h));
    if (now.m_Playing)
        viewport()->update(QRect(static_cast<int>(std::floor(BeatToX(now.m_Beats))) - 6, 0, 13, h));
}

void PianoRollView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The old and the new playhead strip can arrive in one event. The region clips to the strips
    // themselves, while the bounding rectangle passed on decides which beats have their notes
    // walked.
    painter.setClipRegion(event->region());
    PaintRoll(painter, viewport()->size(), event->rect());
}

void PianoRollView::PaintRoll(QPainter& painter, const QSize& size, const QRect& exposed)
{
    painter.fillRect(QRect(QPoint(0, 0), size), kBackground);
    const double from = VisibleStartBeat();
    const double to = VisibleEndBeat();
    const int low = VisibleLowPitch();
    const int high = VisibleHighPitch();

    painter.save();
    // Intersecting keeps the clip already set by paintEvent; replacing it would draw outside the
    // exposed region.
    painter.setClipRect(QRect(kKeysWidth, kRulerHeight, size.width() - kKeysWidth, size.height() - kRulerHeight),
                        Qt::IntersectClip);
    PaintGrid(painter, size, from, to, low, high);
    double noteFrom = from;
    double noteTo = to;
    if (exposed.isValid()) {
        // The beats under the exposed columns, a pixel wider on each side.
        const double x0 = exposed.left() - 1 - kKeysWidth + horizontalScrollBar()->value();
        // QRect::right() is the last column inside, so its far edge is right() + 1 and the spare
        // pixel makes + 2. A strip of 13 columns from 100 covers 99 to 114.
        const double x1 = exposed.right() + 2 - kKeysWidth + horizontalScrollBar()->value();
        noteFrom = std::max(from, m_Data.FirstBeat() + x0 / m_PixelsPerBeat);
        noteTo = std::min(to, m_Data.FirstBeat() + x1 / m_PixelsPerBeat);
    }
    // The window is empty when, for example, only the key column was exposed.
    if (noteFrom < noteTo)
        PaintNotes(painter, noteFrom, noteTo, low, high);
    else
        m_LastPaintNotes = 0;
    painter.restore();

    // The ruler and the keys come after the notes, each under its own clip. Neither clip reaches
    // the corner where they meet, so that is filled separately, and the playhead goes on top of
    // everything.
    PaintRuler(painter, size, from, to);
    PaintKeys(painter, size, low, high);
    painter.fillRect(QRect(0, 0, kKeysWidth, kRulerHeight), kRulerBackground);
    PaintPlayhead(painter, size);

    if (!m_Song) {
        painter.setPen(kRulerText);
        painter.drawText(QRect(kKeysWidth, kRulerHeight, size.width() - kKeysWidth, size.height() - kRulerHeight),
                         Qt::AlignCenter, tr("No song"));
    }
}

void PianoRollView::PaintGrid(QPainter& painter, const QSize& size, double from, double to, int low, int high)
{
    const int right = size.width();
    for (int pitch = low; pitch <= high; ++pitch) {
        const int y = static_cast<int>(PitchToY(pitch));
        if (IsBlackKey(pitch))
            painter.fillRect(QRect(kKeysWidth, y, right - kKeysWidth, m_RowHeight), kBlackKeyRow);
        // The line lies on the bottom pixel of each C row and so separates it from the B below.
        if (pitch % 12 == 0)
            painter.fillRect(QRect(kKeysWidth, y + m_RowHeight - 1, right - kKeysWidth, 1), kOctaveLine);
    }

    // The lead-in bar, shaded.
    const double leadInEnd = std::min(to, m_Data.LeadInBeats());
    if (leadInEnd > from) {
        const int x0 = static_cast<int>(BeatToX(std::max(from, m_Data.FirstBeat())));
        const int x1 = static_cast<int>(BeatToX(leadInEnd));
        painter.fillRect(QRect(x0, kRulerHeight, x1 - x0, size.height() - kRulerHeight), kLeadIn);
    }

    const int top = kRulerHeight;
    const int height = size.height() - kRulerHeight;
    const bool beats = m_PixelsPerBeat >= 8.0;
    // Zoomed far out, parts are narrower than their lines: a line only every few pixels,
    // so the notes stay in sight between them.
    double lastPartLine = -1.0e18;
    for (const auto& part : m_Data.Parts()) {
        if (part.EndBeat() < from || part.m_StartBeat > to)
            continue;
        const double barPixels = part.m_Metrum * m_PixelsPerBeat;
        if (beats || barPixels >= 3.0) {
            // Bars overlapping the view, as a half-open range. A part starting at beat 4 in bars
            // of 4, seen from 13 to 21, gives floor(9/4) = 2 and ceil(17/4) = 5, so bars 2, 3 and
            // 4. Load keeps m_Metrum at 1 or more, so the division is defined.
            const int first = std::max(0, static_cast<int>(std::floor((from - part.m_StartBeat) / part.m_Metrum)));
            const int last =
                std::min(part.m_Bars, static_cast<int>(std::ceil((to - part.m_StartBeat) / part.m_Metrum)));
            for (int bar = first; bar < last; ++bar) {
                const double start = part.m_StartBeat + double(bar) * part.m_Metrum;
                if (beats)
                    for (int b = 1; b < part.m_Metrum; ++b)
                        painter.fillRect(QRect(static_cast<int>(BeatToX(start + b)), top, 1, height), kBeatLine);
                // Bar 0 is left out because its line is the part line drawn below.
                if (bar > 0 && barPixels >= 3.0)
                    painter.fillRect(QRect(static_cast<int>(BeatToX(start)), top, 1, height), kBarLine);
            }
        }
        // Parts narrower than a few pixels get no line of their own (it would cover their notes).
        const double x = BeatToX(part.m_StartBeat);
        if (BeatToX(part.EndBeat()) - x < kMinPartLineGap || x - lastPartLine < kMinPartLineGap)
            continue;
        lastPartLine = x;
        painter.fillRect(QRect(static_cast<int>(x) - 1, top, 2, height), kPartLine);
    }
    // The part lines stand at part starts, so the end of the last part needs one of its own.
    if (!m_Data.Parts().empty() && m_Data.Parts().back().EndBeat() <= to)
        painter.fillRect(QRect(static_cast<int>(BeatToX(m_Data.Parts().back().EndBeat())) - 1, top, 2, height),
                         kPartLine);
}

void PianoRollView::PaintNotes(QPainter& painter, double from, double to, int low, int high)
{
    int drawn = 0;
    const bool outlined = m_RowHeight >= 5;
    for (int t = 0; t < TrackCount(); ++t) {
        if (!m_Visible[t])
            continue;
        // Quieter notes lighter: one shade per velocity band, worked out once per paint.
        const QColor base = TrackColour(t);
        std::array<QColor, kVelocityBands> fill;
        for (int band = 0; band < kVelocityBands; ++band) {
            // The share of white runs from 0.55 in the quietest band to 0 in the loudest. Band 6
            // of 0..7 gets 0.55 / 7, about 0.08.
            const double mix = 0.55 * (kVelocityBands - 1 - band) / double(kVelocityBands - 1);
            fill[band] =
                QColor::fromRgbF(base.redF() + (1 - base.redF()) * mix, base.greenF() + (1 - base.greenF()) * mix,
                                 base.blueF() + (1 - base.blueF()) * mix);
        }
        const QColor edge = base.darker(160);
        const auto& notes = m_Data.Tracks()[t].m_Notes;
        const auto [first, last] = m_Data.TimeWindow(t, from, to);
        // Per pitch row, the last pixel column a one-pixel note of this track filled: a whole
        // song zoomed out puts thousands of notes on each column, which are drawn once.
        std::array<int, PianoRollData::kHighestPitch + 1> filled;
        filled.fill(std::numeric_limits<int>::min());
        for (size_t i = first; i < last; ++i) {
            const PianoRollNote& n = notes[i];
            // TimeWindow can return notes that already ended, so the end is tested here. The pitch
            // test also keeps the index into `filled` within bounds, as low and high are clamped
            // to 0..127.
            if (n.m_Pitch < low || n.m_Pitch > high || n.m_End <= from)
                continue;
            // Long notes are cut a beat outside the window, which keeps the pixel coordinates
            // moderate; the clip hides the excess.
            const int x0 = static_cast<int>(std::floor(BeatToX(std::max(n.m_Start, from - 1.0))));
            const int x1 = static_cast<int>(std::floor(BeatToX(std::min(n.m_End, to + 1.0))));
            int& column = filled[static_cast<size_t>(n.m_Pitch)];
            if (x1 - x0 <= 1) {
                // Counted before the column test, so m_LastPaintNotes includes notes whose column
                // was already filled.
                ++drawn;
                // One remembered column per pitch is enough because notes come sorted by start, so
                // x0 never decreases within a track.
                if (x0 <= column)
                    continue;
                column = x0;
            }
            const int y = static_cast<int>(PitchToY(n.m_Pitch));
            // At least one pixel wide, so that very short and zero-length notes still show.
            const QRect r(x0, y, std::max(1, x1 - x0), m_RowHeight);
            // Bands are 16 velocities wide: 100 * 8 / 128 gives band 6. The clamp keeps odd
            // velocities inside the array.
            const QColor& colour = fill[static_cast<size_t>(std::clamp(n.m_Velocity, 0, 127) * kVelocityBands / 128)];
            if (outlined && r.width() >= 4) {
                painter.fillRect(r, edge);
                painter.fillRect(r.adjusted(1, 1, -1, -1), colour);
            } else {
                painter.fillRect(r, colour);
            }
            if (x1 - x0 > 1)
                ++drawn;
        }
    }
    m_LastPaintNotes = drawn;
}

void PianoRollView::PaintRuler(QPainter& painter, const QSize& size, double from, double to)
{
    const int right = size.width();
    painter.save();
    painter.setClipRect(QRect(kKeysWidth, 0, right - kKeysWidth, kRulerHeight), Qt::IntersectClip);
    painter.fillRect(QRect(kKeysWidth, 0, right - kKeysWidth, kRulerHeight), kRulerBackground);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    // The part row: one box per part, "A · 1" (its unique part's letter, its number).
    if (m_Data.LeadInBeats() > from) {
        const int x0 = static_cast<int>(BeatToX(m_Data.FirstBeat()));
        const int x1 = static_cast<int>(BeatToX(m_Data.LeadInBeats()));
        const QRect box(x0, 0, x1 - x0, kPartRowHeight);
        painter.fillRect(box, QColor(210, 213, 220));
        painter.setPen(QColor(110, 114, 124));
        if (metrics.horizontalAdvance(tr("Lead-in")) + 6 < box.width())
            painter.drawText(box.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, tr("Lead-in"));
    }
    const auto& parts = m_Data.Parts();
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    double lastMark = -1.0e18;
    for (size_t p = 0; p < parts.size(); ++p) {
        const auto& part = parts[p];
        if (part.EndBeat() < from || part.m_StartBeat > to)
            continue;
        const int x0 = static_cast<int>(BeatToX(part.m_StartBeat));
        const int x1 = static_cast<int>(BeatToX(part.EndBeat()));
        const QRect box(x0, 0, std::max(1, x1 - x0), kPartRowHeight);
        // Parts narrower than their mark share one plain band.
        const bool dense = x1 - x0 < kMinPartLineGap;
        painter.fillRect(box, p % 2 && !dense ? QColor(196, 208, 228) : QColor(184, 200, 224));
        if (dense)
            continue;
        if (x0 - lastMark >= kMinPartLineGap) {
            lastMark = x0;
            painter.fillRect(QRect(x0, 0, 2, kRulerHeight), kPartLine);
        }
        const QString letter = QString::fromStdString(PianoRollData::UniquePartLetter(part.m_UniquePart));
        QString label = QStringLiteral("%1 \u00b7 %2").arg(letter).arg(p + 1);
        // The number is dropped first and the letter kept; if even the letter has no room beside
        // the key column, nothing is drawn.
        if (boldMetrics.horizontalAdvance(label) + 8 > box.width())
            label = letter;
        // The label stays in sight while its part is scrolled partly off the left.
        const int textX = std::max(x0, kKeysWidth) + 5;
        painter.setFont(bold);
        painter.setPen(kRulerText);
        if (boldMetrics.horizontalAdvance(label) + 6 <= x1 - textX + 5)
            painter.drawText(QRect(textX, 0, x1 - textX, kPartRowHeight), Qt::AlignVCenter | Qt::AlignLeft, label);
        // The bar numbers below are drawn in the plain font their width was measured with.
        painter.setFont(font);
    }

    // The bar row: song bars numbered from 1 at a step of 1, 2, 5, 10, ... bars at which
    // the numbers (as wide as the song's last bar number) do not touch; beats ticked
    // when there is room.
    const int barTop = kPartRowHeight;
    painter.fillRect(QRect(kKeysWidth, barTop, right - kKeysWidth, 1), kBarLine);
    painter.setPen(kRulerText);
    const int labelWidth = BarLabelWidth();
    m_LastBarLabels.clear();
    // Taken over all parts, not just the visible ones, so the numbering step does not change while
    // scrolling. The shortest bar is where numbers come closest together; 0 means there are no
    // parts.
    int shortestBar = 0;
    for (const auto& part : parts)
        if (shortestBar == 0 || part.m_Metrum < shortestBar)
            shortestBar = part.m_Metrum;
    const long long step = BarStep(std::max(1, shortestBar) * m_PixelsPerBeat, labelWidth);
    int lastLabelEnd = std::numeric_limits<int>::min();
    for (const auto& part : parts) {
        if (part.EndBeat() < from || part.m_StartBeat > to)
            continue;
        const int first = std::max(0, static_cast<int>(std::floor((from - part.m_StartBeat) / part.m_Metrum)));
        const int last = std::min(part.m_Bars, static_cast<int>(std::ceil((to - part.m_StartBeat) / part.m_Metrum)));
        if (m_PixelsPerBeat >= 8.0)
            for (int bar = first; bar < last; ++bar) {
                const double start = part.m_StartBeat + double(bar) * part.m_Metrum;
                for (int b = 1; b < part.m_Metrum; ++b)
                    painter.fillRect(QRect(static_cast<int>(BeatToX(start + b)), kRulerHeight - 4, 1, 4), kBarLine);
            }
        // Straight to the first bar on the step.
        const long long firstSongBar = part.m_FirstSongBar + first;
        // Rounds up to a multiple of the step: from bar 13 with step 5, (13 + 4) / 5 * 5 = 15.
        // Song bars count from 0, so the numbers shown are 1, 6, 11, 16.
        long long songBar = (firstSongBar + step - 1) / step * step;
        for (; songBar < part.m_FirstSongBar + last; songBar += step) {
            const double start = part.m_StartBeat + double(songBar - part.m_FirstSongBar) * part.m_Metrum;
            const int x = static_cast<int>(BeatToX(start));
            // A label that would begin before the previous one ends is skipped along with its
            // tick.
            if (x < lastLabelEnd)
                continue;
            lastLabelEnd = x + labelWidth;
            m_LastBarLabels.push_back({x, songBar + 1});
            painter.fillRect(QRect(x, barTop, 1, kRulerHeight - barTop), kPartLine);
            painter.drawText(QRect(x + 3, barTop, labelWidth, kRulerHeight - barTop), Qt::AlignVCenter | Qt::AlignLeft,
                             QString::number(songBar + 1));
        }
    }
    painter.fillRect(QRect(kKeysWidth, kRulerHeight - 1, right - kKeysWidth, 1), kBarLine);
    painter.restore();
}

int PianoRollView::BarLabelWidth() const
{
    QFont font = this->font();
    font.setPixelSize(11);
    const auto& parts = m_Data.Parts();
    // Numbering starts at 1, so the count of bars is also the last number shown, and the widest in
    // digits.
    const long long songBars = parts.empty() ? 1 : parts.back().m_FirstSongBar + parts.back().m_Bars;
    return QFontMetrics(font).horizontalAdvance(QString::number(songBars)) + 8;
}

void PianoRollView::PaintKeys(QPainter& painter, const QSize& size, int low, int high)
{
    painter.save();
    painter.setClipRect(QRect(0, kRulerHeight, kKeysWidth, size.height() - kRulerHeight), Qt::IntersectClip);
    painter.fillRect(QRect(0, kRulerHeight, kKeysWidth, size.height() - kRulerHeight), Qt::white);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(kRulerText);
    for (int pitch = low; pitch <= high; ++pitch) {
        const int y = static_cast<int>(PitchToY(pitch));
        if (IsBlackKey(pitch))
            painter.fillRect(QRect(0, y, kKeysWidth * 3 / 5, m_RowHeight), QColor(60, 62, 68));
        if (pitch % 12 == 0) {
            painter.fillRect(QRect(0, y + m_RowHeight - 1, kKeysWidth, 1), kOctaveLine);
            // The text box is 14 pixels high and stands on the bottom of the C row, so with lower
            // rows it reaches up into the rows above.
            painter.drawText(QRect(0, y + m_RowHeight - 14, kKeysWidth - 4, 14), Qt::AlignRight | Qt::AlignBottom,
                             PitchName(pitch));
        }
    }
    painter.fillRect(QRect(kKeysWidth - 1, kRulerHeight, 1, size.height() - kRulerHeight), kBarLine);
    painter.restore();
}

void PianoRollView::PaintPlayhead(QPainter& painter, const QSize& size)
{
    if (!m_Position.m_Playing)
        return;
    const double x = BeatToX(m_Position.m_Beats);
    if (x < kKeysWidth || x > size.width())
        return;
    // Rounded down exactly as in PollPlayPosition, so the line always falls inside the strip
    // repainted for it.
    const int xi = static_cast<int>(std::floor(x));
    painter.fillRect(QRect(xi - 1, kPartRowHeight, 2, size.height() - kPartRowHeight), kPlayhead);
    QPolygon head;
    head << QPoint(xi - 5, kPartRowHeight) << QPoint(xi + 5, kPartRowHeight) << QPoint(xi, kPartRowHeight + 7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPlayhead);
    painter.drawPolygon(head);
}

void PianoRollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Both ranges and page steps depend on the viewport size.
    UpdateScrollBars();
    // Catches a first fit that is still waiting once a size arrives while the view is visible.
    if (m_FitPending && m_Song && m_Data.NoteCount() > 0 && isVisible())
        FitToNotes();
}

void PianoRollView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Shift swaps the wheel's axis on some desktops: take whichever moved.
    const QPoint delta = event->angleDelta();
    const int amount = delta.y() != 0 ? delta.y() : delta.x();
    if (amount == 0)
        return;
    // angleDelta reports 120 for one notch of an ordinary wheel; finer devices send fractions of
    // that.
    const double steps = amount / 120.0;
    const QPoint at = event->position().toPoint();
    // Row heights are whole pixels, so even a small movement changes the height by 1: a delta of
    // 30 is 0.25 steps, which would otherwise round to nothing.
    if (event->modifiers() & Qt::ShiftModifier)
        SetRowHeight(m_RowHeight + (steps > 0 ? 1 : -1) * std::max(1, static_cast<int>(std::lround(std::abs(steps)))),
                     at.y());
    else
        SetPixelsPerBeat(m_PixelsPerBeat * std::pow(1.25, steps), at.x());
    event->accept();
}

void PianoRollView::scrollContentsBy(int, int)
{
    // Qt calls this when either scroll bar moves. The whole viewport is repainted instead of
    // shifted, because the ruler and the key column stay in place while the notes move.
    viewport()->update();
    emit ViewChanged();
}

void PianoRollView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // A song set while the view was hidden is fitted now.
    if (m_FitPending && m_Song && m_Data.NoteCount() > 0)
        FitToNotes();
    m_Timer.start();
    // Polls at once, so the playhead is current without waiting for the first timer tick.
    PollPlayPosition();
}

void PianoRollView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    m_Timer.stop();
}

// Paints the piano roll of a song of 100,000 notes (eight tracks over 2,000
// bars) into an offscreen image at a few zoom levels and prints the median
// time of one full redraw and the note rectangles it drew.
//
//   bench_pianoroll_redraw [repeats]
#include "BenchSong.h"
#include "ui/pianoroll/PianoRollView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Eight tracks of 12,500 notes make the 100,000 notes of the measurement. The bar count sets both
// the length of the song and the spread of the notes over it, so the notes still cover the whole
// song if it changes.
constexpr int kTracks = 8;
constexpr int kNotesPerTrack = 12500;
constexpr int kBars = 2000;

// Builds the song by hand, with no scripts: one part whose single phrase holds all the bars, then
// the notes written straight into the tracks. The caller owns the result and has to release it.
Song* BuildDenseSong()
{
    Song* song = new Song();
    song->m_Tempo = bench::kTempo;
    song->SetUniqueParts(1);
    song->SetParts(1);
    UniquePart* u = song->GetUniquePart(0);
    u->SetMetrum(bench::kMetrum);
    u->SetUniquePhrases(1);
    u->GetUniquePhrase(0)->SetBars(kBars);
    u->SetSentences(1);
    u->GetSentence(0)->SetPhrases(1);
    u->GetSentence(0)->GetPhrase(0)->SetUniquePhrase(0);
    u->LinkPhrases();
    song->GetPart(0)->SetUniquePart(0);
    const double beats = double(kBars) * bench::kMetrum;
    for (int t = 0; t < kTracks; ++t) {
        song->AddTrack("Track " + std::to_string(t + 1), 1 + t, 100, 64);
        auto& notes = song->m_Tracks.back().m_Notes;
        for (int i = 0; i < kNotesPerTrack; ++i) {
            // Starts are spread evenly from one bar in, 2000 / 12500 = 0.16 bars apart within a
            // track. The 0.07 beats per track keep the tracks from starting their notes together.
            const double start = bench::kMetrum + beats * i / kNotesPerTrack + 0.07 * t;
            const double length = 0.25 + 0.25 * ((i + t) % 6);
            // Each track walks through 24 keys in steps of 5, which meets every key before one
            // repeats. Track 0 covers 28 to 51 and track 7 covers 84 to 107, so all stay within
            // the MIDI range.
            const int pitch = 28 + t * 8 + (i * 5 + t * 3) % 24;
            notes.push_back(Note{bench::BeatTime(start), bench::BeatTime(start + length), pitch,
                                 static_cast<uint8_t>(50 + (i % 70))});
        }
    }
    return song;
}

// Needs at least one time, which the minimum of three repeats ensures. For an even count it
// returns the upper of the two middle values.
double MedianMs(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform when constructed. The last
    // argument 0 leaves a platform already set in the environment alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : 31;

    Song* song = BuildDenseSong();
    PianoRollView view;
    view.resize(1600, 900);
    view.SetSong(song);
    view.show();
    // Lets the pending show and resize events arrive, so that the viewport size read below is
    // settled.
    QApplication::processEvents();
    std::printf("song: %zu notes in %d tracks over %d bars; view %dx%d px\n", view.Data().NoteCount(), kTracks, kBars,
                view.viewport()->width(), view.viewport()->height());

    struct Level {
        const char* name;
        double pixelsPerBeat;
        int rowHeight;
    };
    // A zoom of 0 selects ShowWholeSong in the loop, and the row height is then not used.
    const Level levels[] = {
        {"close (60 px/beat)", 60.0, 12},
        {"default (24 px/beat)", 24.0, 8},
        {"wide (2 px/beat)", 2.0, 6},
        {"whole song (0.19 px/beat)", 0.0, 0},
    };
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    for (const Level& level : levels) {
        if (level.pixelsPerBeat > 0) {
            view.SetPixelsPerBeat(level.pixelsPerBeat);
            view.SetRowHeight(level.rowHeight);
            view.ScrollToBeat(double(kBars) * bench::kMetrum / 2);
            view.ScrollToPitch(64);
        } else {
            view.ShowWholeSong();
        }
        std::vector<double> times;
        for (int r = 0; r < repeats; ++r) {
            QPainter painter(&image);
            const auto start = std::chrono::steady_clock::now();
            view.PaintRoll(painter, image.size());
            // Ending the painter inside the timed span counts any drawing it still has to finish.
            painter.end();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("%-28s %7d note rectangles  median %8.3f ms  (beats %.0f..%.0f)\n", level.name,
                    view.LastPaintNoteCount(), MedianMs(times), view.VisibleStartBeat(), view.VisibleEndBeat());
    }
    // At the widest zoom a playhead step repaints a strip of 13 columns.
    {
        // Six columns on either side of the middle one. The view is still at the whole-song zoom,
        // because that level comes last in the table.
        const QRect strip(view.viewport()->width() / 2 - 6, 0, 13, view.viewport()->height());
        std::vector<double> times;
        for (int r = 0; r < repeats; ++r) {
            QPainter painter(&image);
            painter.setClipRect(strip);
            const auto start = std::chrono::steady_clock::now();
            view.PaintRoll(painter, image.size(), strip);
            painter.end();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("%-28s %7d note rectangles  median %8.3f ms\n", "playhead strip, whole song",
                    view.LastPaintNoteCount(), MedianMs(times));
    }
    // The view outlives the song here, so it lets go of it before the release.
    view.SetSong(nullptr);
    song->Release();
    return 0;
}

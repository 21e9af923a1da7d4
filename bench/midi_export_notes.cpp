// Writes a song of one million notes (four tracks, one part) as a Standard MIDI
// File through ExportMidi, five times, and reports the median time. The
// song is built in memory first (not timed); the file it leaves is what the peers
// (csvmidi, python3-mido) write again from the same notes.
//
//   bench_midi_export_notes [notes] [output.mid]     (default 1000000, a temporary file)
#include "BenchSong.h"

#include "output/SongMidiExport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const long wanted = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 1000000L;
    const std::string path =
        argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "kantrix_bench_notes.mid").string();
    // The measuring song has 6.5 notes per beat, two beats a second.
    Song* song = bench::BuildSong(double(wanted) / 13.0 + 10.0);
    size_t notes = 0;
    for (const Track& track : song->m_Tracks)
        notes += track.m_Notes.size();
    // Exactly the notes asked for: the surplus taken off the end of the tracks.
    for (auto it = song->m_Tracks.rbegin(); it != song->m_Tracks.rend() && notes > size_t(wanted); ++it) {
        const size_t cut = std::min(it->m_Notes.size(), notes - size_t(wanted));
        it->m_Notes.resize(it->m_Notes.size() - cut);
        notes -= cut;
    }

    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!ExportMidi(*song, path)) {
            std::printf("MIDI export failed\n");
            return 1;
        }
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf(
        "kantrix ExportMidi: %zu notes, %ju bytes, median of 5: %.3f s (min %.3f, max %.3f), "
        "%.2f M notes/s\n",
        notes, uintmax_t(std::filesystem::file_size(path)), median, times.front(), times.back(),
        double(notes) / median / 1e6);
    song->Release();
    if (argc <= 2)
        std::filesystem::remove(path);
    return 0;
}

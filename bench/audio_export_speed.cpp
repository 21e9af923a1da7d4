// Renders the measuring song (60 s by default) to a WAV file through
// ExportAudio and reports how much faster than real time it went.
//
//   bench_audio_export_speed [seconds] [output.wav]
#include "BenchSong.h"

#include "output/SongAudioExport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(3.0, std::atof(argv[1])) : 60.0;
    const std::string path =
        argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "kantrix_bench_export.wav").string();
    Song* song = bench::BuildSong(seconds);
    const double playing = (song->PartBars(0) + 2) * bench::kMetrum * 60.0 / bench::kTempo;

    const auto start = std::chrono::steady_clock::now();
    const bool ok = ExportAudio(*song, path);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    song->Release();
    if (!ok) {
        std::printf("audio export failed (see the message above)\n");
        return 1;
    }
    std::printf("rendered %.0f s of music in %.3f s: %.1f x real time (soundfont loading included)\n", playing, took,
                playing / took);
    if (argc <= 2)
        std::filesystem::remove(path);
    return 0;
}

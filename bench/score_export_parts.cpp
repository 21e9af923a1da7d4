// The score of a song of 10,000 parts (the most a song may have), each with a
// unique part of its own, regenerated from its project file on the shipped
// script library: the song read as a score, and the score written into a file
// as MusicXML text and as the compressed container, beside the MIDI export of
// the same song. Prints each time (the best of three), the sizes and the peak
// memory.
//
//   bench_score_export_parts [parts] [arrangement] [folder for the files]
//       (default 10000, "Band (Pop)", none: the files are not kept)
#include "BenchLibrary.h"

#include "model/Song.h"
#include "output/SongMidiExport.h"
#include "output/SongScoreExport.h"
#include "output/score/SongScore.h"
#include "pipeline/Project.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

namespace {

// The best of three runs: wall time and the processor time it took, in seconds.
struct Timing {
    double m_Wall = 1e9;
    double m_Cpu = 1e9;
};

Timing Best(const std::function<void()>& run)
{
    Timing best;
    for (int i = 0; i < 3; ++i) {
        const auto from = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        run();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        if (wall < best.m_Wall)
            best = {wall, double(std::clock() - cpu) / CLOCKS_PER_SEC};
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const int parts = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::string arrangement = argc > 2 ? argv[2] : "Band (Pop)";
    const std::string keep = argc > 3 ? argv[3] : "";
    const auto folder = bench::MakeProgramFolder("score");
    std::filesystem::copy(std::filesystem::path(KANTRIX_SOURCE_DIR) / "scripts", folder / "scripts",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    App& app = bench::StartApp(folder);
    const auto path = folder / "parts.ktr";
    std::string error;
    if (!bench::ManyPartProject(app.Scripts(), parts, arrangement).Write(path, error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    Project* project = Project::Load(path.string(), error);
    if (!project) {
        std::printf("load failed: %s\n", error.c_str());
        return 1;
    }
    const Song& song = *project->m_Song;
    long notes = 0;
    for (const Track& t : song.m_Tracks)
        notes += static_cast<long>(t.m_Notes.size());
    std::printf("song of %d parts: %d bars, %zu tracks, %ld notes (arrangement %s)\n", parts, song.GetBars(),
                song.m_Tracks.size(), notes, arrangement.c_str());

    const ScoreInfo info{project->m_Title, project->m_Author};
    // Reading the song as a score alone, then every export into a file as the
    // front ends write it (through the safe writer, flushed to the disk).
    const Timing readTime = Best([&] { const SongScore score(song); });
    const std::filesystem::path out = keep.empty() ? folder : std::filesystem::path(keep);
    const auto midiPath = (out / "parts.mid").string();
    const auto textPath = (out / "parts.musicxml").string();
    const auto packedPath = (out / "parts.mxl").string();
    bool written = true;
    const Timing midiTime = Best([&] { written = ExportMidi(song, midiPath) && written; });
    const Timing textTime = Best([&] { written = ExportScore(song, info, textPath) && written; });
    const Timing packedTime = Best([&] { written = ExportScore(song, info, packedPath) && written; });
    if (!written) {
        std::printf("could not write the files\n");
        return 1;
    }
    const auto mb = [](const std::string& file) { return std::filesystem::file_size(file) / 1e6; };
    std::printf("  the song read as a score: %.3f s (CPU %.3f s)\n", readTime.m_Wall, readTime.m_Cpu);
    std::printf("  MIDI file:             %.3f s (CPU %.3f s), %.1f MB\n", midiTime.m_Wall, midiTime.m_Cpu,
                mb(midiPath));
    std::printf("  score, MusicXML text:  %.3f s (CPU %.3f s), %.1f MB\n", textTime.m_Wall, textTime.m_Cpu,
                mb(textPath));
    std::printf("  score, .mxl container: %.3f s (CPU %.3f s), %.1f MB\n", packedTime.m_Wall, packedTime.m_Cpu,
                mb(packedPath));
    std::printf("  peak memory %.1f MiB\n", bench::PeakMiB());
    std::filesystem::remove_all(folder);
    return 0;
}

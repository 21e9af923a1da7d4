// Regeneration (every stage below the structure, as Update runs it) of songs
// from 16 to 10,000 bars, in two shapes: four unique parts repeated
// ("repeated"), and one unique part per part ("unique"). Every part has 8
// bars of 4/4 with a note on most beats in three tracks. Prints the time per
// bar against the 16-bar song and the peak memory of each size, each size
// measured in a process of its own.
//
//   bench_regeneration_per_bar                    the whole table
//   bench_regeneration_per_bar SHAPE BARS         one size (SHAPE repeated|unique)
#include "BenchLibrary.h"

#include "catalogue/ScriptCategory.h"
#include "model/Song.h"
#include "pipeline/Project.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Has to agree with the inner structure script below: two sentences, each of two phrases of 2
// bars, give 2 * (2 + 2) = 8. MeasureOne checks the resulting song length against it.
constexpr int kBarsPerPart = 8;

// Only the structure script depends on the arguments; the others are the same for every size, so
// the work in a bar does not change with the length of the song. uniqueParts must be at least 1,
// as the structure script takes a remainder by it.
void WriteScripts(const std::filesystem::path& folder, int parts, int uniqueParts)
{
    using bench::WriteScript;
    // Parts take the unique parts in turn: with 4 of them, parts 0 to 5 use 0, 1, 2, 3, 0, 1. With
    // as many unique parts as parts, each part has its own.
    WriteScript(folder, "structure", "Bench",
                "void GenerateStructure(Song@ song)\n{\n    song.SetUniqueParts(" + std::to_string(uniqueParts) +
                    ");\n    song.SetParts(" + std::to_string(parts) + ");\n    for (int i = 0; i < " +
                    std::to_string(parts) + "; i++)\n        song.GetPart(i).SetUniquePart(i % " +
                    std::to_string(uniqueParts) + ");\n}\n");
    WriteScript(folder, "inner structure", "Eight Bars", R"(
void GenerateInnerStructure(UniquePart@ u)
{
    u.SetUniquePhrases(2);
    u.GetUniquePhrase(0).SetBars(2);
    u.GetUniquePhrase(1).SetBars(2);
    u.SetSentences(2);
    for (int s = 0; s < 2; s++) {
        Sentence@ sentence = u.GetSentence(s);
        sentence.SetPhrases(2);
        sentence.GetPhrase(0).SetUniquePhrase(0);
        sentence.GetPhrase(1).SetUniquePhrase(1);
    }
}
)");
    // A beat stays empty when the draw is 0, and otherwise gets a note one beat long.
    WriteScript(folder, "rhythm", "Beats", R"(
void GenerateRhythm(UniquePhrase@ p)
{
    int m = p.GetMetrum();
    for (int b = 0; b < p.GetBars(); b++)
        for (int k = 0; k < m; k++)
            if (RndInt(0, 3) > 0)
                p.AddEvent(CreateTime(b, k), CreateTime(b, k + 1.0));
}
)");
    WriteScript(folder, "harmony", "Bar Chords", R"(
void GenerateHarmony(UniquePart@ u)
{
    for (int b = 0; b < u.GetBars(); b++)
        u.AddHarmonic(CreateTime(b, 0.0), RndInt(1, 7), "135");
}
)");
    // Sets pitches on the events the rhythm left, aligned to the chords, so it depends on both of
    // those stages.
    WriteScript(folder, "melody", "Chord Tones", R"(
void CreateMelody(UniquePart@ u)
{
    for (int i = 0; i < u.GetEvents(); i++)
        u.SetEventPitch(i, u.AlignPitchToHarm(i, RndInt(1, 10)));
}
)");
    // Copies the events unchanged. It works on a unique part and a part together, so this stage
    // has work for each part even where the unique parts repeat.
    WriteScript(folder, "ornamentation", "Plain", R"(
void Ornament(UniquePart@ u, Part@ p)
{
    for (int i = 0; i < u.GetEvents(); i++)
        p.AddEvent(u.GetEventStart(i), u.GetEventEnd(i), u.GetEventPitch(i));
}
)");
    // One render event per part and track, as the shipped arrangements make them.
    WriteScript(folder, "arrangement", "Band", R"(
void Arrange(Song@ song)
{
    song.AddTrack("Piano", 1, 100, 64);
    song.AddTrack("Bass", 33, 90, 40);
    song.AddTrack("Drums", 1, 110, 64);
    for (int i = 0; i < song.GetParts(); i++) {
        int from = song.GetPartStartBar(i);
        int to = song.GetPartEndBar(i);
        song.AddRenderEvent("Melody", 11, 0, from, to, 1, CreateTime(0, 0.0), 1.0);
        song.AddRenderEvent("Bass", 12, 1, from, to, -1, CreateTime(0, 0.0), 0.9);
        song.AddRenderEvent("Beat", 13, 2, from, to, 0, CreateTime(0, 0.0), 1.0);
    }
    int bars = song.GetBars();
    song.AddTempoMod(CreateTime(bars - 2, 0.0), 0.9);
}
)");
    WriteScript(folder, "render", "Melody", R"(
void Render(RenderPart@ r)
{
    for (int i = 0; i < r.GetEvents(); i++)
        r.AddNote(r.GetEventStart(i), r.GetEventEnd(i), r.AlignPitch(0, r.GetEventPitch(i) - 1), RndInt(80, 110));
}
)");
    WriteScript(folder, "render", "Bass", R"(
void Render(RenderPart@ r)
{
    for (int i = 0; i < r.GetHarmonicEvents(); i++)
        r.AddNote(r.GetHarmonicEventStart(i), r.GetHarmonicEventEnd(i), r.GetHarmonicEventPitch(i, 0), 90);
}
)");
    // The end bar is exclusive. Four beats a bar over 8 bars give 32 notes a part, key 36 on the
    // first beat of each bar and key 42 on the others.
    WriteScript(folder, "render", "Beat", R"(
void Render(RenderPart@ r)
{
    int m = r.GetUniquePart().GetMetrum();
    for (int b = r.GetStartBar(); b < r.GetEndBar(); b++)
        for (int k = 0; k < m; k++)
            r.AddPercNote(CreateTime(b, k), CreateTime(b, k + 0.25), k == 0 ? 36 : 42, 100);
}
)");
}

// The result of one size. The child process prints these four values and the parent reads them
// back; the peak before the project is kept so that the table can show the growth alone.
struct Measured {
    double secondsPerRun = 0;
    double peakMiB = 0;
    double peakBeforeMiB = 0;
    long notes = 0;
};

// Rounds the length down to whole parts, with one part as the least: 1000 bars make 125 parts, 20
// bars make 2 parts and so 16 bars.
Measured MeasureOne(bool uniqueShape, int bars)
{
    const int parts = std::max(1, bars / kBarsPerPart);
    const auto folder = bench::MakeProgramFolder("regeneration");
    // The repeated shape has no more unique parts than parts, so at 16 bars both shapes have two
    // of each and start from the same structure.
    WriteScripts(folder, parts, uniqueShape ? parts : std::min(parts, 4));
    App& app = bench::StartApp(folder);
    Measured m;
    // Read once the application has started but before the project exists, so the difference from
    // the later peak belongs to the project and its regenerations.
    m.peakBeforeMiB = bench::PeakMiB();
    Project* project = new Project(app.Scripts().FindScript(Structure, "Bench"), 1,
                                   app.Scripts().FindScript(Arrangement, "Band"), 2, true);
    // Small songs run many times, so that every size measures about a second.
    std::vector<double> runs;
    double total = 0;
    // At least three runs, then more until a second has passed or 1000 runs are done. Runs of 0.3
    // s total 0.9 s after three, so a fourth follows; runs of 5 s stop at three.
    while (runs.size() < 3 || (total < 1.0 && runs.size() < 1000)) {
        const auto start = std::chrono::steady_clock::now();
        project->RunScripts(true);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        runs.push_back(took);
        total += took;
    }
    std::sort(runs.begin(), runs.end());
    m.secondsPerRun = runs[runs.size() / 2];
    m.peakMiB = bench::PeakMiB();
    for (const Track& t : project->m_Song->m_Tracks)
        m.notes += static_cast<long>(t.m_Notes.size());
    // Goes to stderr because the parent process reads the figures from stdout.
    if (project->m_Song->GetBars() != parts * kBarsPerPart)
        std::fprintf(stderr, "unexpected song length: %d bars\n", project->m_Song->GetBars());
    std::filesystem::remove_all(folder);
    return m;
}

}  // namespace

// With a shape and a size it measures that one and prints a line of figures. Otherwise it starts
// itself once per shape and size and builds the table from those lines, since a peak reached by
// one size would hide the peak of a smaller one after it.
int main(int argc, char** argv)
{
    if (argc == 3) {
        const Measured m = MeasureOne(std::string(argv[1]) == "unique", std::atoi(argv[2]));
        // The order and number of these fields must match the fscanf in the table loop below.
        std::printf("%.9f %.1f %.1f %ld\n", m.secondsPerRun, m.peakMiB, m.peakBeforeMiB, m.notes);
        return 0;
    }
    const int sizes[] = {16, 128, 1000, 4000, 10000};
    std::printf("%-9s %6s %6s %9s %12s %12s %8s %10s\n", "shape", "bars", "parts", "notes", "regen (s)", "per bar (us)",
                "x at 16", "peak MiB");
    for (const char* shape : {"repeated", "unique"}) {
        // Starts again for each shape, so each is compared with its own smallest size.
        double first = 0;
        for (int bars : sizes) {
            const std::string command = std::string(argv[0]) + " " + shape + " " + std::to_string(bars);
            FILE* pipe = popen(command.c_str(), "r");
            double seconds = 0, peak = 0, before = 0;
            long notes = 0;
            // A child that cannot start or prints fewer than four figures gives a failed row, and
            // the table goes on with the next size.
            if (!pipe || std::fscanf(pipe, "%lf %lf %lf %ld", &seconds, &peak, &before, &notes) != 4) {
                std::printf("%-9s %6d  failed\n", shape, bars);
                if (pipe)
                    pclose(pipe);
                continue;
            }
            // Waits for the child to end, so that no two sizes are measured at the same time.
            pclose(pipe);
            // The same rounding as in MeasureOne, so that the time is divided by the bars really
            // generated.
            const int realBars = std::max(1, bars / kBarsPerPart) * kBarsPerPart;
            const double perBar = seconds / realBars;
            if (first == 0)
                first = perBar;
            std::printf("%-9s %6d %6d %9ld %12.4f %12.2f %8.2f %6.1f (+%.1f)\n", shape, realBars,
                        realBars / kBarsPerPart, notes, seconds, perBar * 1e6, perBar / first, peak, peak - before);
            // Shows each row as soon as it is measured, even when the output goes to a file or
            // pipe.
            std::fflush(stdout);
        }
    }
    return 0;
}

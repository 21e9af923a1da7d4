// Plays a 60-second song in real time through the playback loop onto a
// recording MIDI backend, and reports how late every note on and note off
// was sent compared with when it was due: median, 99th percentile, maximum;
// and the CPU time the process used per second of playing (the loop's own
// cost: the recording backend only stores the messages).
//
//   bench_playback_latency [seconds]     (default 60)
#include "BenchSong.h"
#include "output/MidiMessage.h"
#include "output/MidiOutputDevice.h"
#include "output/PlaybackLoop.h"
#include "output/PlaybackSignal.h"
#include "output/RecordingBackend.h"
#include "output/SongPlayback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <time.h>

namespace {

using bench::kMetrum;
using bench::kTempo;

Song* g_Song = nullptr;
Song* BenchSong() { return g_Song; }

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

void Report(const char* what, const std::vector<double>& lateness)
{
    if (lateness.empty()) {
        std::printf("%-10s none\n", what);
        return;
    }
    const auto [lo, hi] = std::minmax_element(lateness.begin(), lateness.end());
    std::printf("%-10s %6zu events  median %.3f ms  p99 %.3f ms  min %.3f ms  max %.3f ms\n", what, lateness.size(),
                Percentile(lateness, 0.5) * 1e3, Percentile(lateness, 0.99) * 1e3, *lo * 1e3, *hi * 1e3);
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(3.0, std::atof(argv[1])) : 60.0;
    Song* song = bench::BuildSong(seconds);
    g_Song = song;

    // Due times per (track channel, key, kind), in song order: the n-th note
    // on of a key on a channel is due at its n-th start.
    std::map<uint32_t, std::vector<double>> due;
    size_t expected = 0;
    for (const Track& track : song->m_Tracks) {
        for (const Note& n : track.m_Notes) {
            const uint32_t key = (uint32_t{track.m_Channel} << 8) | static_cast<uint32_t>(n.pitch);
            due[0x900000 | key].push_back((n.start.m_Bar + n.start.m_Pos) * 60.0 / kTempo);
            due[0x800000 | key].push_back((n.end.m_Bar + n.end.m_Pos) * 60.0 / kTempo);
            expected += 2;
        }
    }
    for (auto& [key, times] : due)
        std::sort(times.begin(), times.end());

    auto backend = std::make_unique<RecordingBackend>(expected + 1000);
    RecordingBackend* recording = backend.get();
    MidiOutputDevice device(0, std::move(backend));
    StartPlayback(*song, device);
    recording->Clear();

    const double playing = (song->PartBars(0) + 2) * kMetrum * 60.0 / kTempo;  // with the lead-in and closing bar
    double load = 0.0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0.0;
        std::fclose(f);
    }
    std::printf("playing %.0f s (%zu note events) in real time; load average %.2f...\n", playing, expected, load);
    std::fflush(stdout);
    PlaybackSignal stop;
    // The loop's clock starts when it creates its timer, just after this reading
    // (after one log line): the lateness below is, if anything, overstated by that.
    timespec cpuBefore{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuBefore);
    const auto start = std::chrono::steady_clock::now();
    RunPlaybackLoop(BenchSong, stop, device);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timespec cpuAfter{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuAfter);
    const double cpu = double(cpuAfter.tv_sec - cpuBefore.tv_sec) + double(cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e9;

    std::vector<double> ons, offs;
    std::map<uint32_t, size_t> seen;
    for (const RecordedMessage& m : recording->Messages()) {
        const int status = MessageStatus(m.message);
        if ((status & 0xF0) != 0x80 && (status & 0xF0) != 0x90)
            continue;
        const uint32_t key = (uint32_t(status & 0xF0) << 16) | (uint32_t(status & 0x0F) << 8) | MessageData1(m.message);
        auto& times = due[key];
        const size_t n = seen[key]++;
        if (n >= times.size())
            continue;
        const double sent = std::chrono::duration<double>(m.time - start).count();
        ((status & 0xF0) == 0x90 ? ons : offs).push_back(sent - times[n]);
    }
    std::vector<double> all = ons;
    all.insert(all.end(), offs.begin(), offs.end());
    Report("note on", ons);
    Report("note off", offs);
    Report("all", all);
    const double median = Percentile(all, 0.5), p99 = Percentile(all, 0.99);
    std::printf("CPU time   %.3f s in %.1f s of playing: %.2f ms per second (%.3f %% of one core)\n", cpu, wall,
                cpu / wall * 1e3, cpu / wall * 100.0);
    std::printf("target: median < 0.500 ms, p99 < 1.500 ms: %s\n",
                all.size() == expected && median < 0.0005 && p99 < 0.0015 ? "met" : "NOT met");
    song->Release();
    return 0;
}

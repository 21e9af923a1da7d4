// Script edits followed while the demo song plays (seeds 1 and 1, the first
// structure and arrangement scripts of the shipped library, as tools/demo.sh
// makes it), in real time onto a recording MIDI back end: the lead's render
// script is saved again and again with its notes moved, and each time the
// tool measures, from the save,
//   ready      the new music handed to the playback thread (the look that
//              finds the save, the rebuild, the regeneration, the copy),
//   bar line   the playback thread taking it (the wait for the bar line),
//   first note the first note on of the new music,
// and the cost of a look that finds nothing saved.
//
//   bench_follow_latency [rounds] [poll ms]     (default 10 rounds, 20 ms: the tool's play --follow)
#include "BenchLibrary.h"

#include "BenchSong.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/Song.h"
#include "output/MidiMessage.h"
#include "output/PlaybackScore.h"
#include "output/RecordingBackend.h"
#include "pipeline/Project.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Round {
    double ready = 0, barLine = 0, firstNote = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

class Front : public FrontEnd {
public:
    int ShowMessageBox(WindowHandle, unsigned style, const std::string&, const std::string& text) override
    {
        std::printf("message box: %s\n", text.c_str());
        return DefaultButton(style);
    }
    void ScriptEditFollowed(const FollowReport& report) override { m_Last = report; }
    FollowReport m_Last;
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const auto poll = std::chrono::milliseconds(argc > 2 ? std::max(1, std::atoi(argv[2])) : 20);
    const auto folder = bench::MakeProgramFolder("follow");
    std::filesystem::copy(std::filesystem::path(KANTRIX_SOURCE_DIR) / "scripts", folder / "scripts",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    App& app = bench::StartApp(folder);
    Front front;
    AttachFrontEnd(&front);

    Project* project = new Project(app.Scripts().At(Structure, 0), 1, app.Scripts().At(Arrangement, 0), 1, true);
    ScriptEntry* lead = app.Scripts().FindScript(Render, "Lead Melody");
    if (!project->UsesScript(lead)) {
        std::printf("the demo song does not use the Lead Melody render script\n");
        return 1;
    }
    const std::string original = [&] {
        std::ifstream in(lead->m_Path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    const std::string call = "part.AddNote(At(start + delay), At(start + delay + length), pitch, velocity);";
    const size_t at = original.find(call);
    if (at == std::string::npos) {
        std::printf("Lead Melody no longer has the line this tool edits\n");
        return 1;
    }

    auto recording = std::make_unique<RecordingBackend>(200000);
    RecordingBackend* sent = recording.get();
    std::string error;
    app.SelectMidiDevice(1, std::move(recording), error);
    app.SetFollowScriptEdits(true);
    app.UpdateSong();
    long notes = 0;
    for (const Track& t : project->m_Song->m_Tracks)
        notes += static_cast<long>(t.m_Notes.size());
    std::printf("demo song: %d parts, %d bars, %ld notes, tempo %d; a look at the scripts every %d ms\n",
                project->m_Song->GetParts(), project->m_Song->GetBars(), notes, project->m_Song->m_Tempo,
                static_cast<int>(poll.count()));
    app.PlayCurrentSong();

    // A look that finds nothing: what every poll costs while nobody saves.
    std::vector<double> idle;
    for (int i = 0; i < 200; ++i) {
        const auto from = Clock::now();
        app.PollScriptEdits();
        idle.push_back(Ms(Clock::now() - from) * 1000.0);
    }

    std::vector<Round> results;
    for (int r = 0; r < rounds && app.IsPlaying(); ++r) {
        // Saves fall at different places in the bar.
        std::this_thread::sleep_for(std::chrono::milliseconds(250 + 397 * r % 1700));
        std::string text = original;
        text.replace(at, call.size(),
                     "part.AddNote(At(start + delay), At(start + delay + length), pitch + " +
                         std::to_string(1 + r % 5) + ", velocity);");
        const size_t before = sent->Messages().size();
        const auto saved = Clock::now();
        std::ofstream(lead->m_Path, std::ios::trunc) << text;
        front.m_Last = FollowReport{};
        // A front end looks on its own clock: the save falls anywhere between two looks.
        std::this_thread::sleep_for(poll * ((r * 7) % 10) / 10);
        Clock::time_point ready{};
        while (app.IsPlaying()) {
            app.PollScriptEdits();
            if (front.m_Last.m_Outcome == FollowOutcome::Waiting && ready == Clock::time_point{})
                ready = Clock::now();
            if (front.m_Last.m_Outcome == FollowOutcome::Swapped || front.m_Last.m_Outcome == FollowOutcome::Kept)
                break;
            std::this_thread::sleep_for(poll);
        }
        if (front.m_Last.m_Outcome != FollowOutcome::Swapped)
            break;
        // The hand-over is where the pedal goes up; the new music's first note follows
        // (at the bar line, or later where the music rests there).
        bool found = false;
        for (int wait = 0; wait < 2000 && !found; ++wait) {
            const auto messages = sent->Messages();
            size_t handOver = before;
            while (handOver < messages.size() && !((MessageStatus(messages[handOver].message) & 0xF0) == 0xB0 &&
                                                   MessageData1(messages[handOver].message) == 0x40))
                ++handOver;
            size_t first = handOver;
            while (first < messages.size() && !((MessageStatus(messages[first].message) & 0xF0) == 0x90 &&
                                                MessageData2(messages[first].message) > 0))
                ++first;
            if (first < messages.size()) {
                results.push_back(
                    {Ms(ready - saved), Ms(messages[handOver].time - saved), Ms(messages[first].time - saved)});
                found = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (!found)
            break;
        const Round& last = results.back();
        std::printf(
            "round %2d: ready %6.1f ms, bar line %7.1f ms, first new note %7.1f ms after the save; "
            "less the wait for the bar line: %6.1f ms\n",
            r + 1, last.ready, last.barLine, last.firstNote, last.firstNote - (last.barLine - last.ready));
    }
    app.Stop();
    std::ofstream(lead->m_Path, std::ios::trunc) << original;

    std::vector<double> ready, firstLessWait, wait;
    for (const Round& r : results) {
        ready.push_back(r.ready);
        wait.push_back(r.barLine - r.ready);
        firstLessWait.push_back(r.firstNote - (r.barLine - r.ready));
    }
    std::printf(
        "%zu rounds: save to ready median %.1f ms (max %.1f), wait for the bar line median %.1f ms, "
        "save to first new note less that wait median %.1f ms (max %.1f)\n",
        results.size(), Median(ready), ready.empty() ? 0.0 : *std::max_element(ready.begin(), ready.end()),
        Median(wait), Median(firstLessWait),
        firstLessWait.empty() ? 0.0 : *std::max_element(firstLessWait.begin(), firstLessWait.end()));
    std::printf("a look that finds nothing saved: median %.1f us\n", Median(idle));
    const bool met = !firstLessWait.empty() && *std::max_element(firstLessWait.begin(), firstLessWait.end()) < 300.0;
    std::printf("target: save to first new note under 300 ms plus the wait for the bar line: %s\n",
                met ? "met" : "NOT met");

    // What playing a copy costs at every play and hand-over: a song of a million notes.
    Song* big = bench::BuildSong(40000.0);
    long bigNotes = 0;
    for (const Track& t : big->m_Tracks)
        bigNotes += static_cast<long>(t.m_Notes.size());
    std::vector<double> copies;
    for (int i = 0; i < 5; ++i) {
        const auto from = Clock::now();
        PlaybackScore copy(*big);
        copies.push_back(Ms(Clock::now() - from));
    }
    std::printf("the copy a play makes of a song of %ld notes: median %.1f ms, %zu bytes a note\n", bigNotes,
                Median(copies), sizeof(Note));
    big->Release();

    AttachFrontEnd(nullptr);
    std::filesystem::remove_all(folder);
    return 0;
}

#include "cli/PlayCommand.h"

#include "app/App.h"
#include "cli/CliSession.h"
#include "cli/ExitStatus.h"
#include "cli/InterruptHandler.h"
#include "cli/PlayingTime.h"
#include "cli/ProgressLine.h"
#include "cli/ProjectSource.h"
#include "cli/Reporter.h"
#include "cli/SongOutputs.h"
#include "cli/SongReport.h"
#include "model/Song.h"
#include "output/MidiDeviceList.h"
#include "pipeline/Project.h"

#include <chrono>

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// While script edits are followed, the scripts' times are looked at this often: a save
// is heard at the next bar line after the look that finds it.
constexpr auto kFollowInterval = std::chrono::milliseconds(20);

// Device 0 is opened for the first play; another one chosen replaces it.
bool UseDevice(App& app, int device, Reporter& reporter)
{
    const std::vector<std::string> devices = ListMidiOutputDevices();
    if (device >= int(devices.size())) {
        reporter.Error("no MIDI output device " + std::to_string(device) + " (there are " +
                       std::to_string(devices.size()) + "; see 'kantrix-cli devices')");
        return false;
    }
    std::string error;
    if (device != 0 && !app.SelectMidiDevice(device, error)) {
        reporter.Error(error + " (" + devices[device] + ")");
        return false;
    }
    if (!app.OpenMidiDevice())
        reporter.Warning("MIDI output device 0 (" + devices[0] +
                         ") could not be opened; playing silently (see log.txt)");
    return true;
}

// `total` is negative for a song that never ends: then only the elapsed time shows.
std::string ProgressText(const PlayPosition& position, int elapsed, int total)
{
    char a[32];
    char b[32];
    std::string text = "Playing " + CliFrontEnd::FormatPosition(position) + "  " + SongReport::Clock(elapsed, a);
    if (total >= 0)
        text += std::string(" / ") + SongReport::Clock(total, b);
    return text;
}

}  // namespace

int PlayCommand::Run(const CliOptions& options, CliSession& session, Reporter& reporter)
{
    App& app = session.GetApp();
    // The device first: a wrong number fails before any song is made or file written.
    if (!UseDevice(app, options.m_Device, reporter))
        return kExitFailure;
    std::string error;
    Project* project = options.m_PlayNew ? ProjectSource::New(session, options.m_New, reporter, error)
                                         : ProjectSource::Load(options.m_ProjectFile, reporter, error);
    if (!project) {
        reporter.Error(error);
        return kExitFailure;
    }
    SongReport::Print(*project, reporter);
    Song* song = project->m_Song;
    if (!song || song->m_Parts.empty()) {
        reporter.Error("the song has no parts to play");
        return kExitFailure;
    }
    switch (SongOutputs::Write(*project, options.m_Outputs, session.FrontEnd(), reporter)) {
    case SongOutputs::Result::Written: break;
    case SongOutputs::Result::Interrupted: return kExitInterrupted;
    case SongOutputs::Result::Failed: return kExitFailure;
    }
    if (InterruptHandler::Requested())
        return kExitInterrupted;

    CliFrontEnd& frontEnd = session.FrontEnd();
    const int boxesBefore = frontEnd.ErrorBoxCount();
    frontEnd.ExpectPlayback();
    app.SetFollowScriptEdits(options.m_Follow);
    frontEnd.SetFollowing(options.m_Follow);
    if (!app.PlayCurrentSong()) {
        if (frontEnd.ErrorBoxCount() == boxesBefore)
            reporter.Error("playback did not start (see log.txt)");
        return kExitFailure;
    }

    ProgressLine progress(stderr);
    reporter.SetProgressLine(&progress);
    const auto Total = [song] {
        const double playing = PlayingTime::Seconds(*song);
        return playing < 0.0 ? -1 : int(playing + 0.5);
    };
    int total = Total();
    const auto started = std::chrono::steady_clock::now();
    auto drawn = started - kRedrawInterval;
    std::string shown;
    bool interrupted = false;
    while (app.IsPlaying()) {
        if (InterruptHandler::Requested()) {
            interrupted = true;
            break;
        }
        // A save followed makes the song again here, while the old music plays on.
        if (options.m_Follow && app.PollScriptEdits())
            total = Total();
        const auto now = std::chrono::steady_clock::now();
        const int elapsed = int(std::chrono::duration_cast<std::chrono::seconds>(now - started).count());
        // Redrawn when it changed, and at least every interval (a message may have cleared it).
        std::string text = ProgressText(app.CurrentPlayPosition(), elapsed, total);
        if (text != shown || now - drawn >= kRedrawInterval) {
            progress.Draw(text);
            shown = std::move(text);
            drawn = now;
        }
        // The song's end wakes this at once; otherwise the line is redrawn after the interval.
        if (frontEnd.WaitForPlaybackEnd(options.m_Follow ? kFollowInterval : kRedrawInterval))
            break;
    }
    // What the playback thread did last with new music (it may have stopped for it).
    if (options.m_Follow)
        app.PollScriptEdits();

    app.Stop();
    app.SetFollowScriptEdits(false);
    progress.Finish();
    reporter.SetProgressLine(nullptr);

    char clock[32];
    const int elapsed =
        int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
    reporter.Info(std::string(interrupted ? "Stopped after " : "Played ") + SongReport::Clock(elapsed, clock));
    return interrupted ? kExitInterrupted : kExitOk;
}

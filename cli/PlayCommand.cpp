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
#include "output/MidiOutputDevice.h"
#include "pipeline/Project.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// What the window's Stop does after the thread has ended: system reset, all
// notes off on every channel, system reset.
void SilenceDevice(MidiOutputDevice& device)
{
    device.ShortMessage(0xFF, 0, 0, 0);
    for (int channel = 0; channel < 16; ++channel)
        device.ShortMessage(0xB0, channel, 0x7B, 0);
    device.ShortMessage(0xFF, 0, 0, 0);
}

// Device 0 is opened with the application; another one replaces it.
bool UseDevice(App& app, int device, Reporter& reporter)
{
    const std::vector<std::string> devices = ListMidiOutputDevices();
    if (device >= int(devices.size())) {
        reporter.Error("no MIDI output device " + std::to_string(device) + " (there are " +
                       std::to_string(devices.size()) + "; see 'kantrix-cli devices')");
        return false;
    }
    if (device != 0) {
        if (app.m_MidiOut) {
            app.m_MidiOut->Close();
            delete app.m_MidiOut;
        }
        app.m_MidiOut = new MidiOutputDevice(device);
    }
    if (!app.m_MidiOut) {
        reporter.Error("no MIDI output device " + std::to_string(device) + " was made (see log.txt)");
        return false;
    }
    if (!app.m_MidiOut->IsOpen()) {
        if (device != 0) {
            reporter.Error("Can not open MIDI output device " + std::to_string(device) + " (" + devices[device] + ")");
            return false;
        }
        reporter.Warning("MIDI output device 0 (" + devices[0] + ") could not be opened; playing silently (see log.txt)");
    }
    return true;
}

// `total` is negative for a song that never ends: then only the elapsed time shows.
std::string ProgressText(const CliFrontEnd::Position& position, int elapsed, int total)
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
    // As the window's Play: the thread idles first, then playback starts on it.
    app.Begin();
    song->StartPlayback(*app.m_MidiOut);
    if (!song->IsPlaying()) {
        app.StopPlaybackThread();
        if (frontEnd.ErrorBoxCount() == boxesBefore)
            reporter.Error("playback did not start (see log.txt)");
        return kExitFailure;
    }

    ProgressLine progress(stderr);
    reporter.SetProgressLine(&progress);
    const double playing = PlayingTime::Seconds(*song);
    const int total = playing < 0.0 ? -1 : int(playing + 0.5);
    const auto started = std::chrono::steady_clock::now();
    bool interrupted = false;
    while (app.IsRunning()) {
        if (InterruptHandler::Requested()) {
            interrupted = true;
            break;
        }
        const int elapsed = int(std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::steady_clock::now() - started).count());
        progress.Draw(ProgressText(frontEnd.CurrentPosition(), elapsed, total));
        std::this_thread::sleep_for(kRedrawInterval);
    }

    // The stop sequence: ask the thread to end (its last step stops the song and
    // silences the device), wait for it, then silence the device once more.
    app.StopPlaybackThread();
    if (app.m_MidiOut)
        SilenceDevice(*app.m_MidiOut);
    frontEnd.ResetPlayControls();
    progress.Finish();
    reporter.SetProgressLine(nullptr);

    char clock[32];
    const int elapsed = int(std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::steady_clock::now() - started).count());
    reporter.Info(std::string(interrupted ? "Stopped after " : "Played ") + SongReport::Clock(elapsed, clock));
    return interrupted ? kExitInterrupted : kExitOk;
}

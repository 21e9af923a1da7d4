// The loop the application's playback thread runs.
#include "output/PlaybackLoop.h"

#include "base/Log.h"
#include "model/AppContext.h"
#include "model/Song.h"
#include "output/MidiOutputDevice.h"
#include "output/PlaybackSignal.h"
#include "output/PlaybackState.h"
#include "output/SongPlayback.h"
#include "output/Timer.h"

#include <chrono>
#include <optional>
#include <thread>

namespace {

constexpr double kStepSeconds = 0.001;
// Waking a little after a message is due keeps rounding in the clock from
// leaving the message for one more step.
constexpr double kDueMargin = 0.00002;

void SleepBeforeNextStep(const Song& song)
{
    const double due = PlaybackState::Instance().SecondsUntilDue(song, kStepSeconds);
    if (due >= kStepSeconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(due + kDueMargin));
}

}  // namespace

int RunPlaybackLoop(PlaybackSongSource currentSong, PlaybackSignal& signal, MidiOutputDevice& device)
{
    Timer timer(true);
    Log::Write("thread proc");
    timer.Update();
    std::optional<double> sinceStart;
    while (Song* song = currentSong ? currentSong() : nullptr) {
        // The request is read once per step: one raised while the step runs
        // is handed to the next step, which silences the device, instead of
        // ending the loop with notes sounding and the playing flag still up.
        const bool stopNow = signal.StopRequested();
        // The wait is no playing time: the first step after it counts from the start.
        if (PlayStep(*song, sinceStart ? *sinceStart : timer.GetElapsed(), stopNow, device) || stopNow)
            break;
        // Nothing plays: no stepping until a song starts or the thread is asked to end;
        // then the first step comes at once, with the time since the song was started.
        sinceStart = signal.WaitWhileIdle([song] { return IsPlaying(*song); });
        if (!sinceStart)
            SleepBeforeNextStep(*song);
        timer.Update();
    }
    Log::Write("ending thread proc");
    return 0;
}

// The playback engine: StartPlayback, PlayStep, StopPlayback and IsPlaying
// over the one PlaybackState.
#include "output/SongPlayback.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "output/MidiOutputDevice.h"
#include "output/PlayPosition.h"
#include "output/PlaybackState.h"
#include "output/TempoCheck.h"

namespace {

constexpr int kMidiChannels = 16;

// a is after b, comparing (whole beat, fraction).
bool IsAfter(const Time& a, const BeatTime& b)
{
    return a.m_Bar > b.m_Beat || (a.m_Bar == b.m_Beat && a.m_Pos > b.m_Fraction);
}

// The position goes into the mailbox; front ends read it on their own clock.
void ShowPosition(int part, int bar, int beat, double beats, bool playing)
{
    PlayPositionMailbox::Instance().Publish(PlayPosition{part, bar, beat, beats, playing});
}

// The song ended on the playback thread: the front end queues what it shows.
void ReportEnd()
{
    if (FrontEnd* frontEnd = CurrentFrontEnd())
        frontEnd->PlaybackEnded();
}

// The display counts parts and bars from 1 and shows the lead-in bar as part 00, bar 00.
void ShowClock(const PlaybackState& s)
{
    const double beats = s.m_Now.m_Beat + s.m_Now.m_Fraction;
    if (s.m_Part != 0)
        ShowPosition(s.m_Part, s.m_BarInPart, s.m_BeatInBar, beats, true);
    else if (s.m_BarInPart >= 1)
        ShowPosition(0, s.m_BarInPart - 1, s.m_BeatInBar, beats, true);
    else
        ShowPosition(-1, -1, s.m_BeatInBar, beats, true);
}

}  // namespace

void StartPlayback(const Song& song, MidiOutputDevice& device)
{
    PlaybackState& s = PlaybackState::Instance();
    s.m_Playing = false;

    // Without a first part there is no metrum to count in.
    if (song.m_Parts.empty()) {
        Log::Write("Playback not started: the song has no parts");
        return;
    }
    if (!CheckPlayableTempo(song))
        return;

    s.m_Song = &song;
    s.m_Timeline = Timeline(song);
    s.m_Now = BeatTime{};
    s.m_Part = 0;
    s.m_BarInPart = 0;
    s.m_BeatInBar = 0;
    s.m_Metrum = s.m_Timeline.Metrum(0);
    s.m_TempoFactor = 1.0;
    s.m_NextTempoMod = 0;
    s.m_BarOffset = 0;
    s.m_TrackPlays.clear();
    s.m_NoteOnCursor.clear();
    s.m_NoteOffCursor.clear();
    s.m_NoteOffSent.clear();

    for (size_t t = 0; t < song.m_Tracks.size(); ++t) {
        const Track& track = song.m_Tracks[t];
        const bool plays = track.m_Channel < kMidiChannels;
        if (plays) {
            device.ShortMessage(0xC0, track.m_Channel, track.m_Program - 1, 0);
            device.ShortMessage(0xB0, track.m_Channel, 0x0A, track.m_Pan);
            device.ShortMessage(0xB0, track.m_Channel, 0x07, track.m_Volume);
        } else {
            Log::Write("Track %d <%s> needs MIDI channel %d of only 16: left out of playback", static_cast<int>(t),
                       track.m_Name.c_str(), track.m_Channel + 1);
        }
        s.m_TrackPlays.push_back(plays);
        s.m_NoteOnCursor.push_back(0);
        s.m_NoteOffCursor.push_back(0);
        s.m_NoteOffSent.emplace_back(track.m_Notes.size(), 0);
    }

    // Last: the playback thread reads every field above once it sees the flag.
    s.m_Playing.store(true, std::memory_order_release);
    ShowPosition(-1, -1, 0, 0.0, true);
    Log::Write("Playback started: master tempo = %d", song.m_Tempo);
}

bool PlayStep(const Song& song, double seconds, bool stop, MidiOutputDevice& device)
{
    PlaybackState& s = PlaybackState::Instance();
    if (stop) {
        Log::Write("jest stop");
        StopPlayback(device);
        return true;
    }
    const Timeline& timeline = s.m_Timeline;
    if (!s.m_Playing.load(std::memory_order_acquire) || s.m_Song != &song || s.m_Part >= timeline.Parts())
        return false;

    // The clock: beats per minute are not truncated here.
    s.m_Now.m_Fraction += timeline.PartBpm(s.m_Part) * s.m_TempoFactor * seconds / 60.0;

    // Tempo changes reached by now, walked in the order they were added.
    const Time clock{s.m_BarOffset + s.m_BarInPart, s.m_BeatInBar + s.m_Now.m_Fraction};
    while (s.m_NextTempoMod < song.m_TempoMods.size()) {
        const TempoMod& mod = song.m_TempoMods[s.m_NextTempoMod];
        if (CompareTimes(Time{mod.m_Bar, mod.m_Position}, clock) > 0)
            break;
        s.m_TempoFactor = mod.m_Factor;
        ++s.m_NextTempoMod;
    }

    // Whole beats, bars and parts.
    while (s.m_Now.m_Fraction > 1.0) {
        ++s.m_Now.m_Beat;
        s.m_Now.m_Fraction -= 1.0;
        ++s.m_BeatInBar;
        if (s.m_BeatInBar >= s.m_Metrum) {
            s.m_BeatInBar = 0;
            ++s.m_BarInPart;
            if (s.m_BarInPart >= timeline.PlayingBars(s.m_Part)) {
                s.m_BarOffset += s.m_BarInPart;
                s.m_TempoFactor = 1.0;
                ++s.m_Part;
                // A part without bars takes no time in the song (nor in the
                // exported file): it is passed over, not played as a bar.
                while (s.m_Part < timeline.Parts() && timeline.PlayingBars(s.m_Part) <= 0)
                    ++s.m_Part;
                if (s.m_Part >= timeline.Parts()) {
                    Log::Write("End of playback...");
                    StopPlayback(device);
                    ReportEnd();
                    return true;
                }
                s.m_Metrum = timeline.Metrum(s.m_Part);
                s.m_BarInPart = 0;
            }
        }
        ShowClock(s);
    }

    // Note offs, then note ons, per track.
    for (size_t t = 0; t < song.m_Tracks.size() && t < s.m_NoteOnCursor.size(); ++t) {
        if (!s.m_TrackPlays[t])
            continue;
        const Track& track = song.m_Tracks[t];
        const auto& notes = track.m_Notes;
        auto& sent = s.m_NoteOffSent[t];
        size_t& on = s.m_NoteOnCursor[t];
        size_t& off = s.m_NoteOffCursor[t];

        // Every note started before this step whose end has come: the one
        // that ended since the last step, and also one that began and ended
        // within the last step (its end then lies before the clock of the previous step).
        for (size_t k = off; k < on; ++k) {
            if (!sent[k] && !IsAfter(notes[k].end, s.m_Now)) {
                device.ShortMessage(0x80, track.m_Channel, notes[k].pitch, 100);
                sent[k] = 1;
            }
        }
        while (off < on && sent[off])
            ++off;

        while (on < notes.size() && !IsAfter(notes[on].start, s.m_Now)) {
            device.ShortMessage(0x90, track.m_Channel, notes[on].pitch, notes[on].velocity);
            ++on;
        }
    }

    return false;
}

void StopPlayback(MidiOutputDevice& device)
{
    PlaybackState::Instance().m_Playing = false;
    PlayPosition last = PlayPositionMailbox::Instance().Read();
    last.m_Playing = false;
    PlayPositionMailbox::Instance().Publish(last);
    device.ShortMessage(0xFF, 0, 0, 0);
    for (int channel = 0; channel < kMidiChannels; ++channel)
        device.ShortMessage(0xB0, channel, 0x7B, 0);
    device.ShortMessage(0xFF, 0, 0, 0);
}

bool IsPlaying(const Song& song)
{
    const PlaybackState& s = PlaybackState::Instance();
    return s.m_Playing.load(std::memory_order_acquire) && s.m_Song == &song;
}

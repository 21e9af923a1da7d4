// The playback engine: StartPlayback, PlayStep, StopPlayback and IsPlaying
// over the one PlaybackState, and the hand-over of newer music at a bar line.
#include "output/SongPlayback.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "output/MidiOutputDevice.h"
#include "output/PlayPosition.h"
#include "output/PlaybackScore.h"
#include "output/PlaybackState.h"
#include "output/TempoCheck.h"

#include <algorithm>

namespace {

constexpr int kMidiChannels = 16;
constexpr int kSustainPedal = 64;
constexpr int kExpression = 11;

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

// Each playing track's program, pan and volume.
void SendSetUp(const PlaybackScore& score, MidiOutputDevice& device)
{
    for (size_t t = 0; t < score.m_Tracks.size(); ++t) {
        if (!score.m_TrackPlays[t])
            continue;
        const Track& track = score.m_Tracks[t];
        // Held to what MIDI carries, as the file holds them (a program of INT_MIN would
        // overflow, a volume of -5 would wrap round to a loud 123).
        const auto data = [](int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, 127)); };
        device.ShortMessage(0xC0, track.m_Channel, data(int64_t{track.m_Program} - 1), 0);
        device.ShortMessage(0xB0, track.m_Channel, 0x0A, data(track.m_Pan));
        device.ShortMessage(0xB0, track.m_Channel, 0x07, data(track.m_Volume));
    }
}

// The tempo changes the clock has reached in the current part, taken in the order they
// were added, as playing from the start would have taken them.
void SeekTempoMods(PlaybackState& s, const PlaybackScore& score)
{
    const Time clock{s.m_BarOffset + s.m_BarInPart, s.m_BeatInBar + s.m_Now.m_Fraction};
    s.m_TempoFactor = 1.0;
    s.m_NextTempoMod = 0;
    while (s.m_NextTempoMod < score.m_TempoMods.size()) {
        const TempoMod& mod = score.m_TempoMods[s.m_NextTempoMod];
        if (CompareTimes(Time{mod.m_Bar, mod.m_Position}, clock) > 0)
            break;
        // Every part starts at its own tempo: a change before it no longer counts.
        if (mod.m_Bar >= s.m_BarOffset)
            s.m_TempoFactor = mod.m_Factor;
        ++s.m_NextTempoMod;
    }
}

// Whether note k of the old track sounds on as note j of the new one: the same key,
// start, end and loudness, on the same channel and instrument.
bool SameNote(const Track& oldTrack, const Note& a, const Track& newTrack, const Note& b)
{
    return oldTrack.m_Channel == newTrack.m_Channel && oldTrack.m_Program == newTrack.m_Program && a.pitch == b.pitch &&
           a.velocity == b.velocity && CompareTimes(a.start, b.start) == 0 && CompareTimes(a.end, b.end) == 0;
}

// The note of the new score's track that carries on `note` of the old one: among the
// notes that start before the bar line (`before`), one not carrying another already
// (flag 2). -1 when there is none.
long CarriedNote(const Track& oldTrack, const Note& note, const Track& newTrack, const std::vector<uint8_t>& flags,
                 size_t before)
{
    const auto& notes = newTrack.m_Notes;
    const auto end = notes.begin() + static_cast<long>(before);
    auto at =
        std::partition_point(notes.begin(), end, [&](const Note& n) { return CompareTimes(n.start, note.start) < 0; });
    for (; at != end && CompareTimes(at->start, note.start) == 0; ++at) {
        const auto j = static_cast<size_t>(at - notes.begin());
        if (flags[j] != 2 && SameNote(oldTrack, note, newTrack, *at))
            return static_cast<long>(j);
    }
    return -1;
}

// At the hand-over, what the old score leaves sounding: a note the new score holds too
// (same track, key, start, end) sounds on as the new score's, neither ended nor struck
// again; every other one is ended. Then the pedal goes up and the expression back to
// full on every channel the old score played, so that no controller of the old music
// holds the new one. `next` has its cursors at the bar line (PlayFrom); the notes it
// carries on start before it, and its note-off cursor goes back to the first of them.
void HandOverSoundingNotes(PlaybackScore& old, PlaybackScore& next, MidiOutputDevice& device)
{
    uint32_t channels = 0;
    for (size_t t = 0; t < old.m_Tracks.size(); ++t) {
        if (!old.m_TrackPlays[t])
            continue;
        const Track& track = old.m_Tracks[t];
        channels |= 1u << track.m_Channel;
        const bool carries = t < next.m_Tracks.size() && next.m_TrackPlays[t];
        std::vector<uint8_t>* flags = carries ? &next.m_NoteOffSent[t] : nullptr;
        const size_t before = carries ? next.m_NoteOnCursor[t] : 0;
        size_t first = before;
        auto& sent = old.m_NoteOffSent[t];
        for (size_t k = old.m_NoteOffCursor[t]; k < old.m_NoteOnCursor[t]; ++k) {
            if (sent[k])
                continue;
            sent[k] = 1;
            const long carried = carries ? CarriedNote(track, track.m_Notes[k], next.m_Tracks[t], *flags, before) : -1;
            if (carried >= 0) {
                (*flags)[static_cast<size_t>(carried)] = 2;
                first = std::min(first, static_cast<size_t>(carried));
            } else {
                device.ShortMessage(0x80, track.m_Channel, track.m_Notes[k].pitch, 100);
            }
        }
        if (!carries)
            continue;
        // From the first note carried on to the bar line, the ones not carried never sound.
        for (size_t k = first; k < before; ++k)
            (*flags)[k] = (*flags)[k] == 2 ? 0 : 1;
        next.m_NoteOffCursor[t] = first;
    }
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        if (!(channels & (1u << channel)))
            continue;
        device.ShortMessage(0xB0, channel, kSustainPedal, 0);
        device.ShortMessage(0xB0, channel, kExpression, 127);
    }
}

// Newer music for the song that plays, taken at the bar line the clock has just
// reached (m_Part, m_BarInPart). Where that part's bars and metrum are those of
// before, playing goes on at this bar; where they changed, from the start of the part;
// where the part is not in the new music, playback stops. False when it stopped.
bool TakeNewerMusic(PlaybackState& s, MidiOutputDevice& device)
{
    PlaybackScore* next = s.m_HandOver.Take();
    if (!next)
        return true;
    PlaybackScore& old = *s.m_Score;
    const Timeline& was = old.m_Timeline;
    const Timeline& now = next->m_Timeline;
    const int part = s.m_Part;
    const int bar = s.m_BarInPart;

    if (part >= now.Parts() || now.PlayingBars(part) <= 0) {
        // Everything the old music leaves sounding is ended by the silencing below.
        next->m_Release = ScoreRelease::Refused;
        next->m_ReleasePart = part;
        next->m_ReleaseBar = bar;
        s.m_HandOver.GiveBack(next);
        Log::Write("Follow: part %d is not in the new song; playback stopped", part + 1);
        StopPlayback(device);
        ReportEnd();
        return false;
    }

    const bool sameBars = now.Metrum(part) == was.Metrum(part) &&
                          now.Layout().Span(part).m_Bars == was.Layout().Span(part).m_Bars &&
                          bar < now.PlayingBars(part);
    if (!sameBars)
        s.m_BarInPart = 0;
    s.m_BeatInBar = 0;
    s.m_Metrum = now.Metrum(part);
    s.m_BarOffset = static_cast<int>(now.PartStartBar(part));
    s.m_Now.m_Beat = static_cast<int32_t>(now.PartStartBeat(part) + int64_t{s.m_BarInPart} * s.m_Metrum);
    next->PlayFrom(Time{s.m_Now.m_Beat, 0.0});
    HandOverSoundingNotes(old, *next, device);
    SendSetUp(*next, device);
    SeekTempoMods(s, *next);

    old.m_Release = sameBars ? ScoreRelease::Replaced : ScoreRelease::ReplacedAtPart;
    old.m_ReleasePart = part;
    old.m_ReleaseBar = s.m_BarInPart;
    PlaybackScore* letGo = s.m_Score.release();
    s.m_Score.reset(next);
    s.m_HandOver.GiveBack(letGo);
    // Counted as the display counts: the first part's bar 0 is the lead-in bar, shown as bar 0.
    if (sameBars)
        Log::Write("Follow: new music from part %d, bar %d", part + 1, part == 0 ? bar : bar + 1);
    else
        Log::Write("Follow: new music from the start of part %d", part + 1);
    return true;
}

}  // namespace

void StartPlayback(const Song& song, MidiOutputDevice& device)
{
    PlaybackState& s = PlaybackState::Instance();
    s.m_Playing = false;
    // What an earlier song left: newer music it never took, copies it let go of.
    s.m_HandOver.Withdraw();
    s.m_HandOver.TakeGivenBack();

    // Without a first part there is no metrum to count in.
    if (song.m_Parts.empty()) {
        Log::Write("Playback not started: the song has no parts");
        return;
    }
    if (!CheckPlayableTempo(song))
        return;

    s.m_Song = &song;
    s.m_Score = std::make_unique<PlaybackScore>(song);
    const PlaybackScore& score = *s.m_Score;
    s.m_Now = BeatTime{};
    s.m_Part = 0;
    s.m_BarInPart = 0;
    s.m_BeatInBar = 0;
    s.m_Metrum = score.m_Timeline.Metrum(0);
    s.m_TempoFactor = 1.0;
    s.m_NextTempoMod = 0;
    s.m_BarOffset = 0;

    for (size_t t = 0; t < score.m_Tracks.size(); ++t) {
        const Track& track = score.m_Tracks[t];
        if (!score.m_TrackPlays[t])
            Log::Write("Track %d <%s> needs MIDI channel %d of only 16: left out of playback", static_cast<int>(t),
                       track.m_Name.c_str(), track.m_Channel + 1);
    }
    SendSetUp(score, device);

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
    if (!s.m_Playing.load(std::memory_order_acquire) || s.m_Song != &song || !s.m_Score ||
        s.m_Part >= s.m_Score->m_Timeline.Parts())
        return false;

    // The clock: beats per minute are not truncated here.
    s.m_Now.m_Fraction += s.m_Score->m_Timeline.PartBpm(s.m_Part) * s.m_TempoFactor * seconds / 60.0;

    // Tempo changes reached by now, walked in the order they were added.
    const Time clock{s.m_BarOffset + s.m_BarInPart, s.m_BeatInBar + s.m_Now.m_Fraction};
    const auto& mods = s.m_Score->m_TempoMods;
    while (s.m_NextTempoMod < mods.size()) {
        const TempoMod& mod = mods[s.m_NextTempoMod];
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
            const Timeline& timeline = s.m_Score->m_Timeline;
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
            // A bar line: where newer music for the song is taken.
            if (s.m_HandOver.HasOffer() && !TakeNewerMusic(s, device))
                return true;
        }
        ShowClock(s);
    }

    // Note offs, then note ons, per track.
    PlaybackScore& score = *s.m_Score;
    for (size_t t = 0; t < score.m_Tracks.size(); ++t) {
        if (!score.m_TrackPlays[t])
            continue;
        const Track& track = score.m_Tracks[t];
        const auto& notes = track.m_Notes;
        auto& sent = score.m_NoteOffSent[t];
        size_t& on = score.m_NoteOnCursor[t];
        size_t& off = score.m_NoteOffCursor[t];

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

bool OfferNewerMusic(const Song& song)
{
    PlaybackState& s = PlaybackState::Instance();
    if (!IsPlaying(song))
        return false;
    // The copy is made here, on the core thread: the playback thread only takes it.
    s.m_HandOver.Offer(std::make_unique<PlaybackScore>(song));
    return true;
}

bool NewerMusicWaits() { return PlaybackState::Instance().m_HandOver.HasOffer(); }

std::vector<MusicTakeOver> TakeReleasedMusic()
{
    std::vector<MusicTakeOver> taken;
    for (const auto& score : PlaybackState::Instance().m_HandOver.TakeGivenBack())
        taken.push_back({score->m_Release, score->m_ReleasePart, score->m_ReleaseBar});
    return taken;
}

void ReleasePlayedMusic()
{
    PlaybackState& s = PlaybackState::Instance();
    if (s.m_Playing.load(std::memory_order_acquire))
        return;
    s.m_HandOver.Withdraw();
    s.m_Score.reset();
}

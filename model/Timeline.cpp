#include "model/Timeline.h"

#include "model/Part.h"
#include "model/Pitch.h"
#include "model/Song.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMidiChannels = 16;
constexpr uint32_t kMaxTempoMicroseconds = 0xFFFFFF;  // three bytes

}  // namespace

Timeline::Timeline(const Song& song) : m_Layout(song.Layout())
{
    const int parts = m_Layout.Parts();
    m_PartBpm.resize(static_cast<size_t>(parts));
    for (int i = 0; i < parts; ++i)
        m_PartBpm[static_cast<size_t>(i)] = song.m_Tempo * song.m_Parts[static_cast<size_t>(i)]->m_TempoFactor;
    BuildFileTempo(song);
    BuildClock(song);
    BuildLength();
    ScanNotes(song);
}

int64_t Timeline::PlayingBars(int part) const
{
    const int last = Parts() - 1;
    int64_t length = m_Layout.Span(part).m_Bars;
    if (part == 0 || part == last)
        ++length;
    if (part == last)
        ++length;
    return length;
}

int64_t Timeline::Ticks(double beats)
{
    const double ticks = beats * kTicksPerBeat;
    if (!std::isfinite(ticks))
        return 0;
    return static_cast<int64_t>(std::clamp(ticks, -1e15, 1e15));
}

int64_t Timeline::BeatTick(const Time& beatTime)
{
    return int64_t{beatTime.m_Bar} * kTicksPerBeat + Ticks(beatTime.m_Pos);
}

uint32_t Timeline::Microseconds(double bpm)
{
    // Of the tempo itself, not of its whole beats a minute: a part at 104.5 would run
    // half a percent slower in the file than in the player.
    const double held = std::isfinite(bpm) ? std::clamp(bpm, kMinTempo, kMaxTempo) : kMinTempo;
    const double microseconds = std::trunc(60000000.0 / held);
    return static_cast<uint32_t>(std::clamp(microseconds, 1.0, static_cast<double>(kMaxTempoMicroseconds)));
}

bool Timeline::FileCanHold(const PartLayout& layout, int64_t timelineBar, double position)
{
    if (!std::isfinite(position))
        return false;
    const double beat = static_cast<double>(layout.BeatOfTimelineBar(timelineBar)) + position;
    return std::fabs(beat) * kTicksPerBeat <= static_cast<double>(kMaxFileTicks);
}

// The tempo track: every part's own tempo at its start, then each tempo change at
// the tick where the player takes it (see BuildClock), with the part's tempo times
// its factor. A change at exactly the start of a part is the player's in that part,
// so the file writes it there too, after the part's own tempo; one in the last
// part's closing bars is played, so it is written.
void Timeline::BuildFileTempo(const Song& song)
{
    const int parts = Parts();
    m_FileChecks.assign(static_cast<size_t>(parts), 0);
    size_t nextMod = 0;
    int64_t barOffset = 0;
    int64_t lastTick = 0;
    for (int i = 0; i < parts; ++i) {
        const int64_t bars = PlayingBars(i);
        const double metrum = Metrum(i);
        const double partEnd = static_cast<double>(bars) * metrum;
        const int64_t partTick = PartStartTick(i);
        const double bpm = m_PartBpm[static_cast<size_t>(i)];
        m_FileTempo.push_back({i, -1, PartStartBar(i), 0.0, partTick, partTick - lastTick, Microseconds(bpm)});
        lastTick = partTick;
        double beat = 0.0;
        int& checks = m_FileChecks[static_cast<size_t>(i)];
        while (nextMod < song.m_TempoMods.size()) {
            ++checks;
            const TempoMod& mod = song.m_TempoMods[nextMod];
            const int64_t bar = mod.m_Bar - barOffset;
            if (bar >= bars)
                break;
            const double at = bar < 0 ? 0.0 : double(bar) * metrum + std::clamp(mod.m_Position, 0.0, metrum);
            beat = std::min(std::max(at, beat), partEnd);
            const int64_t tick = partTick + Ticks(beat);
            m_FileTempo.push_back({i, static_cast<int>(nextMod), mod.m_Bar, mod.m_Position, tick, tick - lastTick,
                                   Microseconds(bpm * mod.m_Factor)});
            lastTick = tick;
            ++nextMod;
        }
        barOffset += bars;
    }
}

// The player's clock: every part at its own tempo from its start; a change is
// taken once the clock reaches its bar and position (a position past the bar's
// last beat when the next bar begins), only after the changes added before it,
// and never moves the clock back.
void Timeline::BuildClock(const Song& song)
{
    const int parts = Parts();
    m_PartStartSeconds.assign(static_cast<size_t>(parts), -1.0);
    double seconds = 0.0;
    int64_t barOffset = 0;  // timeline bar at which the part starts
    size_t nextMod = 0;
    for (int i = 0; i < parts; ++i) {
        m_PartStartSeconds[static_cast<size_t>(i)] = seconds;
        const int64_t bars = PlayingBars(i);
        const double metrum = Metrum(i);
        const double partEnd = double(bars) * metrum;  // in beats from the part's start
        const double partTempo = m_PartBpm[static_cast<size_t>(i)];
        const double partBeat = static_cast<double>(PartStartBeat(i));
        double factor = 1.0;
        double beat = 0.0;
        auto play = [&](double until) {
            const double bpm = partTempo * factor;
            if (until > beat) {
                if (bpm <= 0.0)
                    return false;
                m_Stretches.push_back({partBeat + beat, partBeat + until, bpm, seconds});
                seconds += (until - beat) * 60.0 / bpm;
                beat = until;
            }
            return true;
        };
        bool stalls = false;
        while (nextMod < song.m_TempoMods.size()) {
            const TempoMod& mod = song.m_TempoMods[nextMod];
            const int64_t bar = mod.m_Bar - barOffset;
            if (bar >= bars)
                break;
            const double at = bar < 0 ? 0.0 : double(bar) * metrum + std::clamp(mod.m_Position, 0.0, metrum);
            if (!play(std::min(std::max(at, beat), partEnd))) {
                stalls = true;
                break;
            }
            factor = mod.m_Factor;
            ++nextMod;
        }
        if (stalls || !play(partEnd)) {
            m_Stalls = true;
            m_PlaybackSeconds = -1.0;
            return;
        }
        barOffset += bars;
    }
    m_PlaybackSeconds = seconds;
}

void Timeline::BuildLength()
{
    // Each part's exact duration at its effective tempo, summed, rounded once: cutting
    // every part to whole seconds first made a song of many short parts 0 seconds long.
    double seconds = 0.0;
    for (int p = 0; p < Parts(); ++p) {
        const double tempo = m_PartBpm[static_cast<size_t>(p)];
        // An effective tempo below one beat a minute (or not a number) is no tempo the
        // song can be played at; such a part counts no time.
        if (!(tempo >= kMinTempo))
            continue;
        seconds += static_cast<double>(m_Layout.Span(p).m_Bars) * Metrum(p) * 60.0 / tempo;
    }
    if (!(seconds > 0.0))
        m_LengthSeconds = 0;
    else if (seconds >= std::numeric_limits<int>::max())
        m_LengthSeconds = std::numeric_limits<int>::max();
    else  // a song that plays lasts at least a second
        m_LengthSeconds = std::max(1, static_cast<int>(std::lround(seconds)));
}

void Timeline::ScanNotes(const Song& song)
{
    for (const Track& track : song.m_Tracks) {
        if (track.m_Channel >= kMidiChannels)
            continue;
        for (const Note& note : track.m_Notes) {
            if (note.pitch < 0 || note.pitch > 127)
                continue;
            const int64_t on = BeatTick(note.start);
            const int64_t off = std::max(on, BeatTick(note.end));
            const double onBeat = note.start.m_Bar + note.start.m_Pos;
            const double offBeat = std::max(onBeat, note.end.m_Bar + note.end.m_Pos);
            if (!m_HasNotes) {
                m_HasNotes = true;
                m_FirstNoteOnTick = on;
                m_LastNoteOffTick = off;
                m_FirstNoteOnBeat = onBeat;
                m_LastNoteOffBeat = offBeat;
                continue;
            }
            m_FirstNoteOnTick = std::min(m_FirstNoteOnTick, on);
            m_LastNoteOffTick = std::max(m_LastNoteOffTick, off);
            m_FirstNoteOnBeat = std::min(m_FirstNoteOnBeat, onBeat);
            m_LastNoteOffBeat = std::max(m_LastNoteOffBeat, offBeat);
        }
    }
}

double Timeline::SecondsAtBeat(double beat) const
{
    if (!(beat > 0.0))
        return 0.0;  // the player sends what lies before the lead-in bar at once
    // The last stretch that starts at or before the beat.
    auto it = std::upper_bound(m_Stretches.begin(), m_Stretches.end(), beat,
                               [](double b, const Stretch& s) { return b < s.m_FromBeat; });
    if (it == m_Stretches.begin())
        return m_Stalls ? -1.0 : 0.0;
    const Stretch& s = *(it - 1);
    // Past the last stretch: beyond the song the last tempo goes on, unless the clock stalls there.
    if (it == m_Stretches.end() && beat > s.m_ToBeat && m_Stalls)
        return -1.0;
    return s.m_FromSeconds + (beat - s.m_FromBeat) * 60.0 / s.m_Bpm;
}

double Timeline::PlayingSeconds() const
{
    if (!m_HasNotes)
        return 0.0;
    const double first = FirstNoteOnSeconds();
    const double last = LastNoteOffSeconds();
    if (first < 0.0 || last < 0.0)
        return -1.0;
    return last - first;
}

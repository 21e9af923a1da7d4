#include "cli/PlayingTime.h"

#include "model/Part.h"
#include "model/Song.h"
#include "output/SongTimeline.h"

#include <algorithm>
#include <cstdint>

double PlayingTime::Seconds(const Song& song)
{
    const size_t parts = song.m_Parts.size();
    double seconds = 0.0;
    int64_t barOffset = 0;  // timeline bar at which the part starts
    size_t nextMod = 0;
    for (size_t i = 0; i < parts; ++i) {
        // With the lead-in bar in the first part and the closing bars in the last, as playback counts.
        const int64_t bars = PlayingLength(song, int(i));
        const double metrum = song.PartMetrum(int(i));
        const double partEnd = double(bars) * metrum;  // in beats from the part's start
        const double partTempo = double(song.m_Tempo) * song.m_Parts[i]->m_TempoFactor;
        double factor = 1.0;  // every part starts at its own tempo
        double beat = 0.0;
        auto play = [&](double until) {
            const double bpm = partTempo * factor;
            if (until > beat) {
                if (bpm <= 0.0)
                    return false;
                seconds += (until - beat) * 60.0 / bpm;
                beat = until;
            }
            return true;
        };
        // The player takes a modification once its (bar, position) is reached; a
        // position past the bar's last beat is reached when the next bar begins.
        while (nextMod < song.m_TempoMods.size()) {
            const TempoMod& mod = song.m_TempoMods[nextMod];
            const int64_t bar = mod.m_Bar - barOffset;
            if (bar >= bars)
                break;
            double at = bar < 0 ? 0.0 : double(bar) * metrum + std::clamp(mod.m_Position, 0.0, metrum);
            if (!play(std::min(std::max(at, beat), partEnd)))
                return -1.0;
            factor = mod.m_Factor;
            ++nextMod;
        }
        if (!play(partEnd))
            return -1.0;
        barOffset += bars;
    }
    return seconds;
}

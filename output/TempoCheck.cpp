#include "output/TempoCheck.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "model/Song.h"
#include "model/Timeline.h"

#include <cstdio>

namespace {

bool InRange(double bpm) { return bpm >= kMinTempo && bpm <= kMaxTempo; }  // false for NaN

std::string Describe(int part, double bpm)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "Part %d plays at %.3f beats per minute; Kantrix plays tempos from 1 to 60000000 beats per minute.",
                  part + 1, bpm);
    return text;
}

std::string DescribeChange(int part, const TempoMod& mod, double bpm)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "Part %d: the tempo change at bar %d, beat %1.3f makes %.3f beats per minute; "
                  "Kantrix plays tempos from 1 to 60000000 beats per minute.",
                  part + 1, mod.m_Bar, mod.m_Position, bpm);
    return text;
}

// Whether timeline time (bar, pos) lies in [from, to] bars, both ends included:
// a change at a part boundary is reached in either part (the file writes it in
// the earlier part's run, playback applies it in the later part).
bool Within(int64_t bar, double pos, int64_t from, int64_t to, bool openStart)
{
    const bool afterStart = openStart || bar > from || (bar == from && pos >= 0.0);
    const bool beforeEnd = bar < to || (bar == to && pos <= 0.0);
    return afterStart && beforeEnd;
}

}  // namespace

std::optional<std::string> FindUnplayableTempo(const Song& song) { return FindUnplayableTempo(song, Timeline(song)); }

std::optional<std::string> FindUnplayableTempo(const Song& song, const Timeline& timeline)
{
    const int parts = timeline.Parts();
    for (int i = 0; i < parts; ++i) {
        const double bpm = timeline.PartBpm(i);
        if (!InRange(bpm))
            return Describe(i, bpm);
    }
    for (int i = 0; i < parts; ++i) {
        const double bpm = timeline.PartBpm(i);
        const int64_t from = timeline.PartStartBar(i);
        const int64_t to = from + timeline.PlayingBars(i);
        for (const TempoMod& mod : song.m_TempoMods) {
            // Changes before the song's start are reached at once, in the first part.
            if (!Within(mod.m_Bar, mod.m_Position, from, to, i == 0))
                continue;
            const double changed = bpm * mod.m_Factor;
            if (!InRange(changed))
                return DescribeChange(i, mod, changed);
        }
    }
    return std::nullopt;
}

void ReportUnplayableTempo(const std::string& fault)
{
    Log::Write("%s", fault.c_str());
    ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", fault.c_str());
}

bool CheckPlayableTempo(const Song& song) { return CheckPlayableTempo(song, Timeline(song)); }

bool CheckPlayableTempo(const Song& song, const Timeline& timeline)
{
    const auto fault = FindUnplayableTempo(song, timeline);
    if (!fault)
        return true;
    ReportUnplayableTempo(*fault);
    return false;
}

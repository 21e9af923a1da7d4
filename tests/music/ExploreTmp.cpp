// exploration only (not in the repo test set)
#include "music/LibraryApp.h"
#include "music/SongFacts.h"
#include "model/Song.h"
#include "model/Part.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
using namespace music_test;
// Prints a summary line per song and checks nothing. The environment steers it: N songs (20 by
// default), S the base of the seeds, SI and AI to hold one script index fixed instead of rotating,
// MID a directory for MIDI files.
TEST(Explore, Songs)
{
    App& app = LibraryApp();
    int n = getenv("N") ? atoi(getenv("N")) : 20;
    int s0 = getenv("S") ? atoi(getenv("S")) : 1;
    for (int k = 0; k < n; ++k) {
        int si = getenv("SI") ? atoi(getenv("SI")) : k % app.m_Scripts.Count(0);
        int ai = getenv("AI") ? atoi(getenv("AI")) : k % app.m_Scripts.Count(6);
        // Taken before the song is generated, so that the reading below starts at its own log
        // lines.
        auto logStart = std::filesystem::file_size(Log::Instance().Path());
        // Different multipliers drive the two seeds apart: with S at 1 both are 1 for the first
        // song, then 7920 and 104730.
        Project* p = new Project(app.m_Scripts.At(0, si), s0 + k * 7919, app.m_Scripts.At(6, ai), s0 + k * 104729, true);
        SongFacts f(*p->m_Song);
        // max(1, ...) avoids a division by zero, so a song without such notes shows 0%.
        printf("%3d %-22s %-15s t%3d len %3ds form %-10s scale %4.1f%% chord %4.1f%% (%d/%d) wide %d/%d lead %d..%d bass %d..%d end %d%d faults %zu\n",
               k, app.m_Scripts.At(0, si)->m_Name.c_str(), app.m_Scripts.At(6, ai)->m_Name.c_str(), p->m_Song->m_Tempo,
               p->LengthSeconds(), f.Form().c_str(), 100.0 * f.TonalNotesInScale() / std::max(1, f.TonalNotes()),
               100.0 * f.LeadOnBeatChordTones() / std::max(1, f.LeadOnBeat()), f.LeadOnBeatChordTones(), f.LeadOnBeat(),
               f.LeadWideIntervals(), f.LeadIntervals(), f.LeadLowest(), f.LeadHighest(), f.BassLowest(), f.BassHighest(),
               f.EndsOnTonic(), f.LastLeadNoteInFinalChord(), f.Faults().size());
        for (size_t i = 0; i < f.Faults().size() && i < 5; ++i) printf("     %s\n", f.Faults()[i].c_str());
        std::ifstream log(Log::Instance().Path()); log.seekg(logStart); std::string line;
        // "rror" catches the lower-case spelling too.
        while (std::getline(log, line))
            if (line.find("exception") != std::string::npos || line.find("stopped") != std::string::npos ||
                line.find("Error") != std::string::npos || line.find("Warning") != std::string::npos || line.find("rror") != std::string::npos)
                printf("     LOG %s\n", line.c_str());
        if (getenv("MID")) { std::string path = std::string(getenv("MID")) + "/song" + std::to_string(k) + ".mid"; p->m_Song->ExportMidi(path); }
    }
}
// Prints one song in detail: its parts, its unique parts with their harmony, then the notes of
// each track between FROM and TO.
TEST(Explore, Range)
{
    App& app = LibraryApp();
    int si = getenv("SI") ? atoi(getenv("SI")) : 0, ai = getenv("AI") ? atoi(getenv("AI")) : 0;
    int seed = getenv("S") ? atoi(getenv("S")) : 1;
    Project* p = new Project(app.m_Scripts.At(0, si), seed, app.m_Scripts.At(6, ai), seed * 3 + 1, true);
    Song& s = *p->m_Song;
    int total = s.BarToBeat(s.GetBars() + 1);
    // Defaults to the close of the song: with 100 beats in total, from 76 up to but not including
    // 104.
    double from = getenv("FROM") ? atof(getenv("FROM")) : total - 24, to = getenv("TO") ? atof(getenv("TO")) : total + 4;
    printf("tempo %d total beats %d len %d\n", s.m_Tempo, total, p->LengthSeconds());
    for (auto& q : s.m_Parts) printf(" [u%d t%d %s h%d f%.2f]", q->m_UniquePart, q->m_Transpose, q->GetScale().c_str(), q->m_ArrHint, q->m_TempoFactor);
    printf("\n");
    for (size_t i = 0; i < s.m_UniqueParts.size(); ++i) {
        UniquePart& u = *s.m_UniqueParts[i];
        printf("U%zu m%d %s/%s/%s/%s/%s bars %d\n  H:", i, u.m_Metrum, u.GetScriptStructure().c_str(), u.GetScriptRhythm().c_str(), u.GetScriptHarmony().c_str(), u.GetScriptMelody().c_str(), u.GetScriptOrnamentation().c_str(), u.GetBars());
        for (auto& h : u.m_Harmony) printf(" %d.%g:%d/%s", h.start.m_Bar, h.start.m_Pos, h.basis, h.chord.c_str());
        printf("\n");
    }
    static const char* names[] = {"C","C#","D","D#","E","F","F#","G","G#","A","A#","B"};
    for (auto& t : s.m_Tracks) {
        printf("== %s (prog %d ch %d)\n", t.m_Name.c_str(), t.m_Program, t.m_Channel);
        int lastBeat = -1;
        for (auto& n : t.m_Notes) {
            // The sum is compared with limits in beats, so m_Bar of a track note is taken as a
            // whole beat here.
            double b = n.start.m_Bar + n.start.m_Pos;
            if (b < from || b >= to) continue;
            if (n.start.m_Bar != lastBeat) { printf("\n  %4d:", n.start.m_Bar); lastBeat = n.start.m_Bar; }
            // Pitch 60 prints as C4, since 60 % 12 is 0 and 60 / 12 - 1 is 4. The second number in
            // the brackets is the length, not the end.
            printf(" %s%d(%.2f-%.2f v%d)", names[n.pitch % 12], n.pitch / 12 - 1, n.start.m_Pos, (n.end.m_Bar + n.end.m_Pos) - b, n.velocity);
        }
        printf("\n");
    }
    for (auto& m : s.m_TempoMods) printf("TM %d %.2f %.2f\n", m.m_Bar, m.m_Position, m.m_Factor);
}
// Tallies the steps between successive lead notes, in semitones.
TEST(Explore, Intervals)
{
    App& app = LibraryApp();
    int hist[30] = {0}; int total = 0;
    int n = getenv("N") ? atoi(getenv("N")) : 60;
    for (int k = 0; k < n; ++k) {
        Project* p = new Project(app.m_Scripts.At(0, k % app.m_Scripts.Count(0)), 100 + k * 13, app.m_Scripts.At(6, k % app.m_Scripts.Count(6)), 7 + k, true);
        for (auto& t : p->m_Song->m_Tracks) if (t.m_Name == "Lead") {
            // Starting at 1 skips empty and one-note tracks. The cap puts leaps of 29 or more in
            // the last bin, inside the array.
            for (size_t i = 1; i < t.m_Notes.size(); ++i) { int d = std::abs(t.m_Notes[i].pitch - t.m_Notes[i-1].pitch); hist[std::min(d, 29)]++; total++; }
        }
    }
    // The shares are of the total, wider leaps included, so the printed lines may add up to less
    // than 100%.
    for (int d = 0; d < 16; ++d) printf("%2d: %5.1f%%\n", d, 100.0 * hist[d] / total);
}

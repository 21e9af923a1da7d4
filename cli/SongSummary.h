#pragma once
// What a user or a tool needs to read a song without parsing MIDI: the
// project's texts, tempo, length, scripts and seeds, the unique parts, the
// parts on the bar and beat time lines, the tracks with their note counts,
// and the tempo modifications.
//
// Beats are counted as the tracks' notes are: from the start of the lead-in
// bar, which has the first part's metrum, so the first part starts at that
// metrum and each part ends where the next starts.
#include <cstdint>
#include <string>
#include <vector>

struct LoudnessReport;

class Project;
class Timeline;

class SongSummary {
public:
    struct TrackStats {
        std::string m_Name;
        int m_Notes = 0;
        int m_Lowest = 0;  // MIDI note numbers; meaningful only with notes
        int m_Highest = 0;
    };

    // The JSON text of the summary.
    // `loudness`: how the audio written with it was levelled (a "loudness" object), or null.
    // `timeline`: the song's timeline when the caller has made one (the exports beside
    // it read the same), or null to make one here.
    static std::string Json(const Project& project, const LoudnessReport* loudness = nullptr,
                            const Timeline* timeline = nullptr);
    static std::vector<TrackStats> Tracks(const Project& project);
    // The unique part names in playing order ("ABACA"; set apart by spaces when the
    // song has more than 26 unique parts: "Y Z AA Z").
    static std::string Form(const Project& project);
    // "A", "B" ... "Z", "AA" ... as the window names a unique part (UniquePartName).
    static std::string Letter(int uniquePart);
    // "C", "C#" ... "H" of a transpose value (its pitch class).
    static std::string KeyName(int transpose);
};

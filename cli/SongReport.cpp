/*
 * Prints two info lines about a finished song, one for length, tempo and form and one for the
 * tracks, with the figures taken from the project and SongSummary. A project without a song prints
 * nothing.
 */
#include "cli/SongReport.h"

#include "cli/Reporter.h"
#include "cli/SongSummary.h"
#include "model/Song.h"
#include "pipeline/Project.h"

#include <cstdio>

const char* SongReport::Clock(int seconds, char (&buffer)[32])
{
    if (seconds < 0)
        seconds = 0;
    // Minutes are not split into hours: 125 gives "2:05" and 3725 gives "62:05". The text lives in
    // the caller's buffer, so the returned pointer is valid only as long as that is, and until its
    // next use.
    std::snprintf(buffer, sizeof buffer, "%d:%02d", seconds / 60, seconds % 60);
    return buffer;
}

void SongReport::Print(const Project& project, Reporter& reporter)
{
    const Song* song = project.m_Song;
    if (!song)
        return;
    char clock[32];
    const int length = project.LengthSeconds();
    reporter.Info(std::string("Song: ") + Clock(length, clock) + " (" + std::to_string(length) + " s) at tempo " +
                  std::to_string(song->m_Tempo) + ", " + std::to_string(song->m_Parts.size()) +
                  (song->m_Parts.size() == 1 ? " part (" : " parts (") + SongSummary::Form(project) + ")");
    // Built as one string and printed once, so all tracks share a line.
    std::string tracks = "Tracks:";
    const auto stats = SongSummary::Tracks(project);
    if (stats.empty())
        tracks += " none";
    // A song has at most 256 tracks; a name is shown with its first 64 characters.
    constexpr size_t kShownName = 64;
    for (size_t i = 0; i < stats.size(); ++i) {
        const std::string& name = stats[i].m_Name;
        tracks += (i ? ", " : " ") + (name.size() > kShownName ? name.substr(0, kShownName) + "..." : name) + " (" +
                  std::to_string(stats[i].m_Notes) + " notes)";
    }
    reporter.Info(tracks);
}

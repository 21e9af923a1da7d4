/*
 * Writes one song as MIDI, audio or score, working out the timeline and the tempo verdict at the
 * first export and reusing them for later ones. Midi, Audio and Score each go through Checked,
 * whose non-null result also guarantees that m_Timeline is filled. Neither is renewed when the
 * song is edited, so an edited song needs a new SongExport.
 */
#include "app/SongExport.h"

#include "model/Song.h"
#include "output/SongMidiExport.h"
#include "output/SongScoreExport.h"
#include "output/TempoCheck.h"

SongExport::SongExport(const Song* song, ScoreInfo scoreInfo) : m_Song(song), m_ScoreInfo(std::move(scoreInfo)) {}

const Timeline* SongExport::SongTimeline()
{
    if (!m_Song)
        return nullptr;
    if (!m_Timeline)
        m_Timeline.emplace(*m_Song);
    return &*m_Timeline;
}

const Song* SongExport::Checked()
{
    const Timeline* timeline = SongTimeline();
    if (!timeline)
        return nullptr;
    // The separate flag is needed because an empty m_TempoFault can mean either not yet checked or
    // no fault found.
    if (!m_TempoChecked) {
        m_TempoFault = FindUnplayableTempo(*m_Song, *timeline);
        m_TempoChecked = true;
    }
    // Refused before any file is opened, so an existing file stays as it was; each
    // refused export says so.
    if (m_TempoFault) {
        ReportUnplayableTempo(*m_TempoFault);
        return nullptr;
    }
    return m_Song;
}

bool SongExport::Midi(const std::string& path, std::string& error)
{
    error.clear();
    const Song* song = Checked();
    return song && WriteMidiFile(*song, *m_Timeline, path);
}

bool SongExport::Audio(const std::string& path, const AudioExportOptions& options, AudioExportResult* result,
                       std::string& error)
{
    error.clear();
    // Reset before the check, so a refused export does not leave an earlier result behind.
    if (result)
        *result = AudioExportResult();
    const Song* song = Checked();
    return song && WriteSongAudio(*song, *m_Timeline, path, options, result);
}

bool SongExport::Score(const std::string& path, ScoreFormat format, const std::string& nameInArchive,
                       std::string& error)
{
    error.clear();
    const Song* song = Checked();
    return song && WriteScoreFile(*song, *m_Timeline, m_ScoreInfo, path, format, nameInArchive);
}

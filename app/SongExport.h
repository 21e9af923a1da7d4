#pragma once
// The exports of one song, written one after the other through one path, each
// in the same steps:
//   check  - what the song must be for any file of it: there is one and its
//            tempos play; found once for all exports of this object, over one
//            timeline of the song that every export reads;
//   write  - through the safe writer, so a failure keeps the file that was there;
//   report - a log line, and a failure also as a message box, which each front
//            end shows its own way (a dialog in the window, a line on standard
//            error in the command-line tool).
// The step before them, the front end's edits stored into the project, is
// App::ExportSong's, which makes this object for the current song. One more kind
// of file is one more call of this shape.
//
// The song must not change while the object is in use: make a new one after an
// edit or a regeneration. UI thread.
#include "model/Timeline.h"
#include "output/SongAudioExport.h"
#include "output/score/ScoreFile.h"

#include <optional>
#include <string>

class Song;

class SongExport {
public:
    // `song` null: there is nothing to export, and every export answers false.
    // `scoreInfo`: the title and composer a score of the song is written with.
    explicit SongExport(const Song* song, ScoreInfo scoreInfo = {});

    // Each answers whether the file was written. On failure `error` says why in words
    // the caller shows, or is empty when the core has already said it (in its message
    // box and the log) or there was no song.

    // The song as a Standard MIDI File.
    bool Midi(const std::string& path, std::string& error);
    // The song as audio, .wav, .flac or .ogg by `options` or the path's extension;
    // `result`, when given, tells how the loudness was levelled or that it was cancelled.
    bool Audio(const std::string& path, const AudioExportOptions& options, AudioExportResult* result,
               std::string& error);
    // The song's score as MusicXML: text or the compressed container by `format` (the
    // caller's choice: a staging file's name says nothing), `nameInArchive` naming the
    // score inside a compressed file.
    bool Score(const std::string& path, ScoreFormat format, const std::string& nameInArchive, std::string& error);

    // The timeline the exports read (made at the first call), for what a front end
    // writes beside them (the command-line tool's summary); null without a song.
    const Timeline* SongTimeline();

private:
    // The check: the song, or null when there is none or a tempo does not play (said).
    const Song* Checked();

    const Song* m_Song;
    ScoreInfo m_ScoreInfo;
    std::optional<Timeline> m_Timeline;
    bool m_TempoChecked = false;
    std::optional<std::string> m_TempoFault;
};

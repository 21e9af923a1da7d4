#pragma once
// The audio export of a song: rendered offline by FluidSynth into memory,
// brought to a loudness target (EBU R128) with its true peak held under a
// ceiling, and written as .wav, .flac or .ogg through the safe writer, so a
// failed or cancelled export leaves an existing file as it was.
#include "output/Loudness.h"

#include <functional>
#include <string>

class Song;
class Timeline;

struct AudioExportOptions {
    // "wav", "flac" or "ogg"; empty: by the path's extension.
    std::string m_Type;
    bool m_Normalize = true;
    double m_TargetLufs = -16.0;
    double m_CeilingDbtp = -1.0;
    // Called now and then with the share rendered so far (0..1); answering false
    // cancels the export. UI thread (the thread that exports).
    std::function<bool(double)> m_Progress;
};

struct AudioExportResult {
    LoudnessReport m_Loudness;  // what the normalisation did (untouched without it)
    bool m_Normalized = false;
    bool m_Cancelled = false;
};

// Exports the song; false (with a log line, and a message box unless cancelled)
// when it could not be rendered or written, or was cancelled.
bool ExportSongAudio(const Song& song, const std::string& path, const AudioExportOptions& options,
                     AudioExportResult* result = nullptr);
// The same for a song whose tempos were found playable over `timeline` (made from it):
// everything after the tempo check.
bool WriteSongAudio(const Song& song, const Timeline& timeline, const std::string& path,
                    const AudioExportOptions& options, AudioExportResult* result = nullptr);
// The same as a WAV file with the default options.
bool ExportAudio(const Song& song, const std::string& path);

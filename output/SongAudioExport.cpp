// ExportAudio and the audio export with its options: the song rendered
// into memory (from the very bytes the MIDI export writes, so tempo map and
// notes are the same), normalised, and written by the safe writer.
#include "output/SongAudioExport.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/SafeFileWriter.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "output/SongAudioRender.h"
#include "output/SoundFont.h"
#include "output/TempoCheck.h"

namespace {

std::string CandidateList()
{
    std::string list;
    for (const auto& path : SoundFontCandidates())
        list += (list.empty() ? "" : ", ") + path.string();
    return list;
}

bool Fail(const std::string& text)
{
    Log::Write("%s", text.c_str());
    ShowMessage(nullptr, MB_OK, "Error", "%s", text.c_str());
    return false;
}

}  // namespace

bool ExportSongAudio(const Song& song, const std::string& path, const AudioExportOptions& options,
                     AudioExportResult* result)
{
    if (result)
        *result = AudioExportResult();
    const Timeline timeline(song);
    if (!CheckPlayableTempo(song, timeline))
        return false;
    return WriteSongAudio(song, timeline, path, options, result);
}

bool WriteSongAudio(const Song& song, const Timeline& timeline, const std::string& path,
                    const AudioExportOptions& options, AudioExportResult* result)
{
    AudioExportResult local;
    AudioExportResult& out = result ? *result : local;
    out = AudioExportResult();

    if (!FindSoundFont())
        return Fail("Can not export audio: no General MIDI soundfont found (looked for " + CandidateList() + ")");
    const std::string type = options.m_Type.empty() ? AudioFileType(path) : options.m_Type;
    if (type.empty())
        return Fail("Can not export audio to " + path + ": unknown audio file type (use .wav, .flac or .ogg)");

    // The target is checked (and its temporary file made) before the render, so an
    // unwritable place is said at once; nothing replaces it until the file is whole.
    SafeFileWriter target(path, SafeFileWriter::Mode::Staged);
    std::string error;
    if (!target.Open(error)) {
        Log::Write("Can not write %s: %s", path.c_str(), error.c_str());
        return Fail("Can not open file " + path);
    }

    Log::Write("Rendering audio to %s...", path.c_str());
    StereoAudio audio;
    if (!RenderSongAudio(song, timeline, audio, error, options.m_Progress, &out.m_Cancelled)) {
        if (out.m_Cancelled) {
            Log::Write("Rendering audio to %s... cancelled", path.c_str());
            return false;
        }
        return Fail("Can not export audio: " + error);
    }

    if (options.m_Normalize) {
        Loudness::Settings settings;
        settings.targetLufs = options.m_TargetLufs;
        settings.ceilingDbtp = options.m_CeilingDbtp;
        if (Loudness(settings).Normalize(audio.samples, audio.sampleRate, out.m_Loudness, error)) {
            out.m_Normalized = !out.m_Loudness.silent;
            Log::Write("Loudness: %s", out.m_Loudness.Describe().c_str());
        } else {
            Log::Write("Loudness not normalised: %s", error.c_str());
        }
    }

    if (!WriteAudioInto(target, audio, type, error)) {
        Log::Write("Can not write %s: %s", path.c_str(), error.c_str());
        return Fail("Can not write file " + path);
    }
    Log::Write("Rendering audio to %s... DONE", path.c_str());
    return true;
}

bool ExportAudio(const Song& song, const std::string& path)
{
    AudioExportOptions options;
    options.m_Type = "wav";
    return ExportSongAudio(song, path, options);
}

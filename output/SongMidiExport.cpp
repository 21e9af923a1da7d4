// ExportMidi: the song as a Standard MIDI File at a path the caller chose.
#include "output/SongMidiExport.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/SafeFileWriter.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "output/MidiFileEncoder.h"
#include "output/TempoCheck.h"

bool ExportMidi(const Song& song, const std::string& path)
{
    // Refused before the file is opened, so an existing file stays as it was.
    const Timeline timeline(song);
    if (!CheckPlayableTempo(song, timeline))
        return false;
    return WriteMidiFile(song, timeline, path);
}

bool WriteMidiFile(const Song& song, const Timeline& timeline, const std::string& path)
{
    // The bytes replace the file only once all of them are on the disk: a full disk or
    // a vanished folder keeps the file that was there, and leaves no shorter song behind.
    SafeFileWriter file(path);
    std::string error;
    if (!file.Open(error)) {
        Log::Write("Can not write %s: %s", path.c_str(), error.c_str());
        ShowMessage(nullptr, MB_OK, "Error", "Can not open file %s", path.c_str());
        return false;
    }
    Log::Write("Outputting song...");
    const std::string bytes = EncodeMidiFile(song, timeline, true);
    if (file.Write(bytes, error) && file.Commit(error))
        return true;

    Log::Write("Error: could not write %s: %s", path.c_str(), error.c_str());
    ShowMessage(nullptr, MB_OK, "Error", "Can not write file %s", path.c_str());
    return false;
}

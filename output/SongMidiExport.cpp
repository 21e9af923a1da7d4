// Song::ExportMidi: the song as a Standard MIDI File at a path the caller chose.
#include "base/FrontEnd.h"
#include "base/Log.h"
#include "model/Song.h"
#include "output/MidiFileEncoder.h"
#include "output/TempoCheck.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

bool Song::ExportMidi(const std::string& path)
{
    // Refused before the file is opened, so an existing file stays as it was.
    if (!CheckPlayableTempo(*this))
        return false;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ShowMessage(nullptr, MB_OK, "Error", "Can not open file %s", path.c_str());
        return false;
    }
    Log::Write("Outputting song...");
    const std::string bytes = EncodeMidiFile(*this, true);

    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed)
        return true;

    // A full disk or a vanished folder: a truncated file would read as a
    // shorter song, so none is left behind.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    Log::Write("Error: could not write %s", path.c_str());
    ShowMessage(nullptr, MB_OK, "Error", "Can not write file %s", path.c_str());
    return false;
}

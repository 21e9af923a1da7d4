#pragma once
// The project file (".ktr"): what the user and the structure script decided,
// nothing the scripts generate from it. Little-endian 32-bit integers, one
// binary64 tempo factor per part, length-prefixed strings; no signature,
// version or checksum, so the reader checks every count and length against
// what is left of the file instead.
//
// This class is the file's content as plain values; Project maps it onto the
// model and back. Reading never leaves a half-filled object behind for the
// caller to use: on failure the caller discards it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Appends the string as its byte length (unsigned 32-bit, little-endian) and its bytes.
void WriteString(std::string& out, std::string_view text);
// Reads a string written by WriteString at `pos` and advances `pos`; false (with
// `pos` unchanged) when the length or the text runs past the end of `bytes`.
bool ReadString(const std::string& bytes, size_t& pos, std::string& text);

class ProjectFile {
public:
    struct UniquePartRecord {
        int32_t m_Metrum = 4;
        // Seeds in the order the file keeps them (not the order of the scripts below).
        int32_t m_HarmonySeed = 0;
        int32_t m_MelodySeed = 0;
        int32_t m_StructureSeed = 0;  // the inner-structure stage
        int32_t m_OrnamentationSeed = 0;
        int32_t m_RhythmSeed = 0;
        std::string m_StructureScript;  // the inner-structure stage
        std::string m_RhythmScript;
        std::string m_HarmonyScript;
        std::string m_MelodyScript;
        std::string m_OrnamentationScript;
    };

    struct PartRecord {
        int32_t m_UniquePart = 0;
        double m_TempoFactor = 1.0;
        int32_t m_Transpose = 0;
        int32_t m_ArrHint = 1;
        std::string m_Scale;
    };

    std::string m_Title;
    std::string m_Author;
    std::string m_Notes;
    std::string m_StructureScript;
    int32_t m_StructureSeed = 0;
    std::string m_ArrangementScript;
    int32_t m_ArrangementSeed = 0;
    int32_t m_Tempo = 120;
    std::vector<UniquePartRecord> m_UniqueParts;
    std::vector<PartRecord> m_Parts;

    // The tempos playback and export accept (the song's, and each part's under its
    // factor); a file outside them is refused when it is read.
    static constexpr double kMinTempo = 1.0;
    static constexpr double kMaxTempo = 60000000.0;
    // Transposes are keys, semitones above C, and the window sets 0..11; but scripts
    // may set any transpose (a key a few semitones below C is -3), and a file such a
    // song was saved in must load again. Past a MIDI keyboard's width no note of the
    // part can sound, and scripts that fold pitches into range loop for ever: refused.
    static constexpr int32_t kMinTranspose = -127;
    static constexpr int32_t kMaxTranspose = 127;
    // No project comes near this; a larger file is refused before it is read.
    static constexpr int64_t kMaxFileBytes = int64_t{16} << 20;

    // The file's bytes.
    std::string Encode() const;
    // Replaces the content by the file's bytes; false with `error` saying what was
    // wrong (e.g. "file ends inside unique part 3"). Counts above the model's limits
    // and strings longer than the rest of the file are refused before anything is
    // allocated for them, and so are values the model or playback would not take: a
    // metrum outside its range, a tempo playback does not accept, a tempo factor that
    // is not a finite positive number, a transpose outside -127..127. The error names the
    // part and the value ("part 2: tempo factor -1 is not a finite positive number").
    bool Decode(const std::string& bytes, std::string& error);

    // Reads and decodes a file, reading it once; anything but a plain file, and a file
    // larger than kMaxFileBytes, is refused without being read. The error names the
    // file ("Can not load project <path>: file ends inside unique part 3").
    bool Read(const std::filesystem::path& path, std::string& error);
    // Refuses (with `error` naming the value, nothing written) a project that Read would
    // refuse: the bytes are decoded again with the loader's checks before anything is
    // written ("... tempo 2000000000 outside 1..60000000, which the program would not
    // load again; nothing was written"). Then writes the file through SafeFileWriter: the bytes go to a new file beside
    // the target, which replaces it only once every byte reached the disk; the replaced file keeps its permissions, a
    // link is followed, a read-only file is refused. On failure the old file is untouched and `error` says why
    // ("Can not save project <path>: the file is read-only").
    bool Write(const std::filesystem::path& path, std::string& error) const;
};

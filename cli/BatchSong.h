#pragma once
// One song of a batch: made with its seeds, written into the folder as
// song-<number>.mid and .ktr (and .wav), and described by its table row. The
// same steps in the tool itself (--jobs 1) and in each of its worker processes.
#include "cli/ProjectSource.h"
#include "cli/SongTable.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class CliSession;
class Reporter;

// What every song of one batch shares.
struct BatchPlan {
    std::filesystem::path m_Out;
    ProjectSource::Scripts m_Scripts;
    int32_t m_FirstSeed = 0;
    int m_Count = 0;
    int m_Width = 3;  // digits of the song numbers
    bool m_Wav = false;
    bool m_MusicXml = false;    // the score, song-<number>.musicxml
    double m_Loudness = -16.0;  // of the audio, unless m_NoNormalize
    bool m_NoNormalize = false;
};

class BatchSong {
public:
    enum class Result { Written, Failed, Interrupted };

    // "song-007" for number 7 of width 3.
    static std::string Name(int number, int width);
    // Makes song `index` (from 0; seeds m_FirstSeed + index) and writes its files;
    // `beforeCommit` runs when they are complete and none has replaced a file yet
    // (false: nothing is replaced, the song failed). What fails is said on `reporter`.
    static Result Make(const BatchPlan& plan, int index, CliSession& session, Reporter& reporter,
                       const std::function<bool()>& beforeCommit, SongRow& row);
    // The line said for a finished song: "song-002: seed 11, tempo 96, 2:41, ABAB, 3 tracks".
    static std::string Line(const SongRow& row);
};

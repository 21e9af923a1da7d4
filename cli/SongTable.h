#pragma once
// songs.csv of `batch` as it stands in the folder: one row per song of this batch
// that reached the folder, kept so at every step (also when the tool is ended at
// once between two steps), and equal to Table(Rows()) whenever it is Current().
#include "cli/SongSummary.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Reporter;

struct SongRow {
    std::string m_File;
    std::string m_Structure;
    int32_t m_Seed = 0;
    std::string m_Arrangement;
    int m_Tempo = 0;
    int m_Length = 0;
    int m_Parts = 0;
    std::string m_Form;
    std::vector<SongSummary::TrackStats> m_Tracks;
};

class SongTable {
public:
    // `scores`: every song has a score beside it (its "score" column names the file).
    SongTable(std::filesystem::path path, Reporter& reporter, bool scores = false);

    const std::filesystem::path& Path() const { return m_Path; }
    const std::vector<SongRow>& Rows() const { return m_Rows; }
    // Whether the file holds exactly Rows().
    bool Current() const { return m_Current; }
    // Whether writing it failed (said once, with Reporter::Error; it is not tried again).
    bool Failed() const { return m_Failed; }

    // The whole table, replaced in one step.
    bool Write();
    // One more song. Its row is added at the end while the columns hold its tracks;
    // a song with more tracks than any before widens the header, and the table is
    // written anew. Either way the file then equals Table(Rows()).
    bool Add(SongRow row);

    // Rows added out of song order (by several worker processes) are put in order
    // by file name (the numbers have one width), and the file written anew when that
    // moved any; then it is what adding them in order would have made.
    bool PutInOrder();

    // The table's text: a header, then one row per song; the track columns repeat for
    // as many tracks as the song with the most tracks has, left empty where a song has
    // fewer.
    static std::string Table(const std::vector<SongRow>& rows, bool scores = false);

private:
    bool Fail(const std::string& error);

    std::filesystem::path m_Path;
    Reporter& m_Reporter;
    std::vector<SongRow> m_Rows;
    size_t m_Tracks = 0;  // the track columns of the file's header
    bool m_Scores = false;
    bool m_Current = false;
    bool m_Failed = false;
};

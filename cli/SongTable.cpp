/*
 * Builds the CSV text of a list of songs and keeps a file on disk in step with the rows held in
 * memory. Add appends one line while the header on disk is wide enough, and otherwise goes through
 * Write, which replaces the whole file. m_Current and m_Tracks describe the file as it was last
 * written, and they decide which of the two ways is taken. The first failure passes through Fail
 * and sets m_Failed for good: rows are still collected after it, but the file is left alone.
 */
#include "cli/SongTable.h"

#include "base/SafeFileWriter.h"
#include "cli/CsvWriter.h"
#include "cli/Reporter.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

size_t MostTracks(const std::vector<SongRow>& rows)
{
    size_t tracks = 0;
    for (const SongRow& row : rows)
        tracks = std::max(tracks, row.m_Tracks.size());
    return tracks;
}

// One song's row, its track columns filled up to `tracks`, left empty where it has fewer.
void AddRow(CsvWriter& csv, const SongRow& row, size_t tracks, bool scores)
{
    std::vector<std::string> fields{row.m_File,
                                    row.m_Structure,
                                    std::to_string(row.m_Seed),
                                    row.m_Arrangement,
                                    std::to_string(row.m_Seed),
                                    std::to_string(row.m_Tempo),
                                    std::to_string(row.m_Length),
                                    std::to_string(row.m_Parts),
                                    row.m_Form,
                                    std::to_string(row.m_Tracks.size())};
    // Index 1 puts the score right after the file name, where Table inserts the "score" heading;
    // the two must move together.
    if (scores)
        fields.insert(fields.begin() + 1, row.m_File + ".musicxml");
    for (size_t k = 0; k < tracks; ++k) {
        if (k < row.m_Tracks.size()) {
            const auto& t = row.m_Tracks[k];
            fields.push_back(t.m_Name);
            fields.push_back(std::to_string(t.m_Notes));
            // Without notes there is no lowest or highest pitch, so both cells stay empty.
            fields.push_back(t.m_Notes ? std::to_string(t.m_Lowest) : "");
            fields.push_back(t.m_Notes ? std::to_string(t.m_Highest) : "");
        } else {
            // Four cells, one for each track heading in Table: with `tracks` 3, a song of one
            // track gets 8 empty cells and its row is as long as the header.
            fields.insert(fields.end(), 4, "");
        }
    }
    csv.Row(fields);
}

}  // namespace

std::string SongTable::Table(const std::vector<SongRow>& rows, bool scores)
{
    const size_t tracks = MostTracks(rows);
    CsvWriter csv;
    std::vector<std::string> header{"file",  "structure",      "structure_seed", "arrangement", "arrangement_seed",
                                    "tempo", "length_seconds", "parts",          "form",        "tracks"};
    if (scores)
        header.insert(header.begin() + 1, "score");
    for (size_t k = 1; k <= tracks; ++k)
        for (const char* column : {"_name", "_notes", "_lowest", "_highest"})
            header.push_back("track" + std::to_string(k) + column);
    csv.Row(header);
    for (const SongRow& row : rows)
        AddRow(csv, row, tracks, scores);
    return csv.Text();
}

SongTable::SongTable(fs::path path, Reporter& reporter, bool scores)
    : m_Path(std::move(path)), m_Reporter(reporter), m_Scores(scores)
{
}

bool SongTable::Write()
{
    if (m_Failed)
        return false;
    std::string error;
    m_Current = SafeFileWriter::WriteFile(m_Path, Table(m_Rows, m_Scores), error);
    if (!m_Current)
        return Fail(error);
    // Set only after a successful write, because Add compares new rows with the header that is
    // really on disk.
    m_Tracks = MostTracks(m_Rows);
    return true;
}

bool SongTable::Add(SongRow row)
{
    // Taken before the row is moved away. With m_Tracks 2, a song of 2 tracks is appended and one
    // of 3 causes a rewrite; with no successful Write before, m_Current is false and the whole
    // file is written.
    const bool fits = m_Current && row.m_Tracks.size() <= m_Tracks;
    m_Rows.push_back(std::move(row));
    if (!fits)
        return Write();
    // Appended, not rewritten: a batch of many songs would otherwise write the square
    // of the table's length.
    CsvWriter csv;
    AddRow(csv, m_Rows.back(), m_Tracks, m_Scores);
    std::string error;
    if (!SafeFileWriter::Append(m_Path, csv.Text(), error)) {
        // The row is already in m_Rows, so the file can no longer be taken to equal them.
        m_Current = false;
        return Fail(error);
    }
    return true;
}

bool SongTable::PutInOrder()
{
    auto byFile = [](const SongRow& a, const SongRow& b) { return a.m_File < b.m_File; };
    if (std::is_sorted(m_Rows.begin(), m_Rows.end(), byFile))
        return true;
    // Stable, so rows with the same file name keep the order in which they were added.
    std::stable_sort(m_Rows.begin(), m_Rows.end(), byFile);
    // Only a table that stood for its rows is rewritten: one that failed stays as it was.
    return !m_Current || Write();
}

bool SongTable::Fail(const std::string& error)
{
    m_Failed = true;
    m_Reporter.Error("Can not write " + m_Path.string() + ": " + error);
    return false;
}

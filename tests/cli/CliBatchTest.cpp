// `batch`: songs with consecutive seeds, each the song `new` makes with
// that seed, and a table that any CSV reader reads back.
#include "cli/CliProgramFolder.h"

#include "model/ProjectFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <thread>

using testing_support::ReadFile;

namespace {

// The table read back by Python's csv module, one row per line as a Python list.
std::string ReadTable(const std::filesystem::path& csv, const std::string& expression)
{
    return PythonValue(csv, "rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))", expression);
}

TEST(CliBatchTest, MakesEachSongAsNewDoesAndDescribesThem)
{
    CliProgramFolder folder;
    const CliRun run =
        folder.Run({"batch", "--count", "3", "--first-seed", "10", "--structure", "Rondo", "--out", "songs"});
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    EXPECT_EQ(folder.Files("songs"),
              (std::vector<std::string>{"song-001.ktr", "song-001.mid", "song-002.ktr", "song-002.mid", "song-003.ktr",
                                        "song-003.mid", "songs.csv"}));
    EXPECT_NE(run.m_Out.find("song-002: seed 11, tempo "), std::string::npos) << run.m_Out;
    // Not a terminal: no progress line.
    EXPECT_EQ(run.m_Err.find("Song 1 / 3"), std::string::npos);

    const auto csv = folder / "songs" / "songs.csv";
    EXPECT_EQ(ReadTable(csv, "[(r['file'], r['structure'], r['structure_seed'], r['arrangement_seed']) for r in rows]"),
              "[('song-001', 'Rondo', '10', '10'), ('song-002', 'Rondo', '11', '11'), "
              "('song-003', 'Rondo', '12', '12')]");
    EXPECT_EQ(ReadTable(csv, "[(r['parts'], r['form'], r['tracks'], r['track3_name']) for r in rows]"),
              "[('5', 'ABACA', '3', 'Drums'), ('5', 'ABACA', '3', 'Drums'), ('5', 'ABACA', '3', 'Drums')]");

    // The second song is the one `new` makes with its seeds, file for file.
    const CliRun single = folder.Run({"new", "--structure", "Rondo", "--structure-seed", "11", "--arrangement-seed",
                                      "11", "--midi", "single.mid", "--json", "single.json"});
    ASSERT_EQ(single.m_Status, 0);
    EXPECT_EQ(ReadFile(folder / "single.mid"), ReadFile(folder / "songs" / "song-002.mid"));
    const std::string notes = JsonValue(folder / "single.json", "[str(t['notes']) for t in d['tracks']]");
    EXPECT_EQ(ReadTable(csv, "[rows[1]['track%d_notes' % k] for k in (1, 2, 3)]"), notes);
    EXPECT_EQ(ReadTable(csv, "rows[1]['tempo'], rows[1]['length_seconds']"),
              JsonValue(folder / "single.json", "str(d['tempo']), str(d['length_seconds'])"));
    // Lowest and highest notes are MIDI note numbers in order.
    EXPECT_EQ(ReadTable(csv, "all(0 <= int(r['track1_lowest']) <= int(r['track1_highest']) <= 127 for r in rows)"),
              "True");
}

TEST(CliBatchTest, TrackNamesWithCommasAndQuotesReadBackWhole)
{
    CliProgramFolder folder;
    const CliRun run =
        folder.Run({"batch", "--count", "2", "--first-seed", "1", "--arrangement", "Quoted", "--out", "odd"});
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    EXPECT_EQ(ReadTable(folder / "odd" / "songs.csv", "[(r['track1_name'], r['track2_name']) for r in rows]"),
              "[('Lead, \"one\"', ' Pad '), ('Lead, \"one\"', ' Pad ')]");
}

// Rows are added to the table song by song; a song with more tracks than any before
// widens the header. The table is then the one written at once: every row as wide
// as the header, the track columns of a song with fewer tracks empty.
TEST(CliBatchTest, ASongWithMoreTracksWidensTheWholeTable)
{
    CliProgramFolder folder;
    testing_support::WriteFile(
        folder.Scripts() / "arrangement" / "Growing.as",
        "void Arrange(Song@ song) {\n"
        "    int tracks = RndInt(1, 4);\n"
        "    for (int t = 0; t < tracks; ++t)\n"
        "        song.AddTrack(\"T\" + t, 1, 100, 64);\n"
        "    song.AddRenderEvent(\"Melody\", 1, 0, 0, song.GetBars(), 1, CreateTime(0, 0.0), 1.0);\n"
        "}\n");
    const CliRun run =
        folder.Run({"batch", "--count", "8", "--first-seed", "1", "--arrangement", "Growing", "--out", "grow"});
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    const auto csv = folder / "grow" / "songs.csv";
    auto value = [&](const std::string& expression) {
        return PythonValue(csv, "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))", expression);
    };
    const std::string tracks = value("[int(r[9]) for r in rows[1:]]");
    // The seeds give songs of different track counts, the most of them not first.
    EXPECT_EQ(value("len(set(int(r[9]) for r in rows[1:])) > 1 and int(rows[1][9]) < max(int(r[9]) for r in rows[1:])"),
              "True")
        << tracks;
    EXPECT_EQ(value("len(rows[0]) == 10 + 4 * max(int(r[9]) for r in rows[1:])"), "True") << tracks;
    EXPECT_EQ(value("all(len(r) == len(rows[0]) for r in rows)"), "True") << tracks;
    EXPECT_EQ(value("all(all(c == '' for c in r[10 + 4 * int(r[9]):]) for r in rows[1:])"), "True") << tracks;
    EXPECT_EQ(value("[r[0] for r in rows[1:]]"),
              "['song-001', 'song-002', 'song-003', 'song-004', 'song-005', 'song-006', 'song-007', 'song-008']");
}

// One process (--jobs 1) finishes the songs in order: after a stop they are the first
// ones. (With workers, see CliBatchJobsTest.)
TEST(CliBatchTest, CtrlCKeepsTheFinishedSongsAndTheirTable)
{
    CliProgramFolder folder;
    auto process = folder.Start({"batch", "--count", "100000", "--first-seed", "1", "--jobs", "1", "--out", "many"});
    ASSERT_TRUE(process);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(folder / "many" / "song-000003.mid") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    process->Signal(SIGINT);
    const CliRun run = process->Wait(60);
    EXPECT_EQ(run.m_Status, 130) << run.m_Err;

    // Every song in the folder is whole and has its row; nothing else is there.
    const auto files = folder.Files("many");
    const std::string rows = ReadTable(folder / "many" / "songs.csv", "len(rows)");
    const int songs = std::stoi(rows);
    EXPECT_GE(songs, 3);
    EXPECT_EQ(files.size(), size_t(2 * songs + 1)) << ::testing::PrintToString(files);
    for (const std::string& file : files)
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    EXPECT_EQ(ReadTable(folder / "many" / "songs.csv", "rows[-1]['file']"),
              "song-" + std::string(6 - std::to_string(songs).size(), '0') + std::to_string(songs));
}

TEST(CliBatchTest, ASecondCtrlCEndsAtOnceAndTakesTheTemporaryFilesAlong)
{
    CliProgramFolder folder;
    // Forty parts: a song of minutes, whose audio takes a second or more to render.
    testing_support::WriteFile(folder.Scripts() / "structure" / "Long.as",
                               "void GenerateStructure(Song@ song) { song.SetUniqueParts(1); song.SetParts(40); }\n");
    auto process = folder.Start(
        {"batch", "--count", "3", "--first-seed", "1", "--structure", "Long", "--jobs", "1", "--out", "many", "--wav"});
    ASSERT_TRUE(process);
    // Catch the tool while the renderer fills its file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool caught = false;
    while (!(caught = folder.RenderingAudio("song-001")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(caught);
    process->Signal(SIGINT);
    // Apart, so that the two are not merged into one while pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    process->Signal(SIGINT);
    const CliRun run = process->Wait(60);
    EXPECT_EQ(run.m_Signal, SIGINT) << run.m_Status << run.m_Err;
    for (const std::string& file : folder.Files("many"))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    EXPECT_EQ(folder.Files("many").size(), 0u) << ::testing::PrintToString(folder.Files("many"));
}

// Two Ctrl-C during a batch into the folder of an earlier batch end the tool at
// once, at whatever step it is: the folder's table must still be there and every
// row must be the song of that name in the folder, not the earlier batch's.
TEST(CliBatchTest, AfterTwoCtrlCTheTableStillDescribesTheSongsInTheFolder)
{
    CliProgramFolder folder;
    ASSERT_EQ(folder.Run({"batch", "--count", "2", "--first-seed", "900", "--out", "songs"}).m_Status, 0);
    // Songs whose audio takes a second or more, so that the first Ctrl-C finds a render
    // to finish and the second one ends the tool in the middle of the batch.
    testing_support::WriteFile(folder.Scripts() / "structure" / "Long.as",
                               "void GenerateStructure(Song@ song) { song.SetUniqueParts(1); song.SetParts(40); }\n");
    auto process = folder.Start({"batch", "--count", "30", "--first-seed", "500", "--structure", "Long", "--jobs", "1",
                                 "--out", "songs", "--wav"});
    ASSERT_TRUE(process);
    // The new batch has replaced both earlier songs, made a third one and renders the next.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool caught = false;
    while (!(caught = folder.RenderingAudio("song-004")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(caught);
    process->Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    process->Signal(SIGINT);
    const CliRun run = process->Wait(120);
    // Ended by the second Ctrl-C, or (on a busy machine, when the song in hand was
    // done before it came) by the first one's clean stop: the table must hold either way.
    EXPECT_TRUE(run.m_Signal == SIGINT || run.m_Status == 130) << run.m_Signal << " " << run.m_Status << run.m_Err;

    const auto csv = folder / "songs" / "songs.csv";
    ASSERT_TRUE(std::filesystem::exists(csv));
    const std::string table = ReadTable(csv, "';'.join(r['file'] + '=' + r['structure_seed'] for r in rows)");
    std::vector<std::pair<std::string, int>> rows;
    for (size_t at = 0; at < table.size();) {
        const size_t end = std::min(table.find(';', at), table.size());
        const std::string cell = table.substr(at, end - at);
        rows.emplace_back(cell.substr(0, cell.find('=')), std::stoi(cell.substr(cell.find('=') + 1)));
        at = end + 1;
    }
    // Songs 1 and 2 were finished before song 3's files were there.
    ASSERT_GE(rows.size(), 2u) << table;
    for (const auto& [file, seed] : rows) {
        ProjectFile song;
        std::string error;
        ASSERT_TRUE(song.Read(folder / "songs" / (file + ".ktr"), error)) << error;
        EXPECT_EQ(song.m_StructureSeed, seed) << file;
        EXPECT_EQ(song.m_StructureScript, "Long") << file;
    }
    for (const std::string& file : folder.Files("songs"))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}

TEST(CliBatchTest, DrawsTheFirstSeedWhenNoneIsGiven)
{
    CliProgramFolder folder;
    const CliRun run = folder.Run({"batch", "--count", "1", "--out", "one"});
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    EXPECT_NE(run.m_Out.find("(drawn)"), std::string::npos) << run.m_Out;
    EXPECT_TRUE(std::filesystem::exists(folder / "one" / "song-001.mid"));
}

}  // namespace

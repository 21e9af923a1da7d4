// `batch --jobs N`: the songs made by worker processes, the folder and the
// table exactly what one process makes, and Ctrl-C as with one process.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using testing_support::ReadFile;

namespace {

// Arrangements with one to four tracks by seed, so that the table's header widens
// part-way and songs finish in another order than they were started.
const char* const kGrowing =
    "void Arrange(Song@ song) {\n"
    "    int tracks = RndInt(1, 4);\n"
    "    for (int t = 0; t < tracks; ++t)\n"
    "        song.AddTrack(\"T, \\\"\" + t + \"\\\"\", 1, 100, 64);\n"
    "    song.AddRenderEvent(\"Melody\", 1, 0, 0, song.GetBars(), 1, CreateTime(0, 0.0), 1.0);\n"
    "}\n";

// Worker processes of a batch that still run with `dir` as their working folder.
int WorkersLeft(const std::filesystem::path& dir)
{
    int left = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path() / "cwd", linkError) != dir)
            continue;
        std::ifstream in(entry.path() / "cmdline");
        std::stringstream text;
        text << in.rdbuf();
        left += text.str().find("--batch-worker") != std::string::npos;
    }
    return left;
}

// The rows of songs.csv as "file=seed", read by Python's csv module.
std::set<std::string> TableRows(const std::filesystem::path& csv)
{
    const std::string rows =
        PythonValue(csv, "rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))",
                    "';'.join(r['file'] + '=' + r['structure_seed'] for r in rows)");
    std::set<std::string> found;
    std::stringstream in(rows);
    for (std::string cell; std::getline(in, cell, ';');)
        found.insert(cell);
    return found;
}

// Waits until the table has `rows` whole rows (below its header): with several
// workers the songs finish in any order, so a song's file on disk says nothing of
// the others.
void WaitForRows(const std::filesystem::path& csv, size_t rows, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = testing_support::ReadFile(csv);
        if (size_t(std::count(text.begin(), text.end(), '\n')) >= rows + 1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// After a stop: only whole songs, each with its row and each row with its song,
// no temporary file, and no worker left behind.
void ExpectTableDescribesTheFolder(const CliProgramFolder& folder, const std::string& sub, size_t atLeast)
{
    std::set<std::string> songs;
    for (const std::string& file : folder.Files(sub)) {
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
        if (file.ends_with(".ktr"))
            songs.insert(file.substr(0, file.size() - 4));
    }
    const std::set<std::string> rows = TableRows(folder / sub / "songs.csv");
    EXPECT_GE(rows.size(), atLeast);
    EXPECT_EQ(rows.size(), songs.size());
    EXPECT_EQ(folder.Files(sub).size(), 2 * songs.size() + 1) << ::testing::PrintToString(folder.Files(sub));
    for (const std::string& row : rows) {
        const std::string name = row.substr(0, row.find('='));
        EXPECT_TRUE(songs.count(name)) << row;
        // From seed 1 on: song-000042 has seed 42.
        EXPECT_EQ(std::stoi(row.substr(row.find('=') + 1)), std::stoi(name.substr(5))) << row;
    }
    EXPECT_EQ(WorkersLeft(folder.Dir()), 0);
}

TEST(CliBatchJobsTest, FourWorkersMakeTheFilesAndTableOfOne)
{
    CliProgramFolder folder;
    testing_support::WriteFile(folder.Scripts() / "arrangement" / "Growing.as", kGrowing);
    const std::vector<std::string> batch{"batch", "--count", "24", "--first-seed", "1", "--arrangement", "Growing"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = batch;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const CliRun one = folder.Run(with({"--jobs", "1", "--out", "one"}));
    ASSERT_EQ(one.m_Status, 0) << one.m_Err;
    const CliRun four = folder.Run(with({"--jobs", "4", "--out", "four"}));
    ASSERT_EQ(four.m_Status, 0) << four.m_Err;

    const auto files = folder.Files("one");
    ASSERT_EQ(files.size(), 49u);
    EXPECT_EQ(folder.Files("four"), files);
    for (const std::string& file : files)
        EXPECT_EQ(ReadFile(folder / "four" / file), ReadFile(folder / "one" / file)) << file;
    // The header did widen after the first row: rows came in more than one width.
    EXPECT_EQ(PythonValue(folder / "four" / "songs.csv", "rows = list(csv.reader(open(sys.argv[1], newline='')))",
                          "len(set(r[9] for r in rows[1:])) > 1 and int(rows[1][9]) < 4"),
              "True");
    // The songs' lines in song order, as one process says them.
    auto lines = [](std::string out, const std::string& dir) { return out.substr(0, out.find("Wrote table: " + dir)); };
    EXPECT_EQ(lines(four.m_Out, "four"), lines(one.m_Out, "one"));
    EXPECT_EQ(four.m_Err, one.m_Err);
    EXPECT_EQ(WorkersLeft(folder.Dir()), 0);

    // The option that starts a worker is refused when the tool was not started by a batch.
    const CliRun worker = folder.Run(with({"--out", "w", "--batch-worker", "1"}));
    EXPECT_EQ(worker.m_Status, 2) << worker.m_Err;
    EXPECT_FALSE(std::filesystem::exists(folder / "w"));
    EXPECT_EQ(folder.Run(with({"--out", "w", "--jobs", "0"})).m_Status, 2);
}

TEST(CliBatchJobsTest, CtrlCStopsTheWorkersAndKeepsTheFinishedSongsAndTheirTable)
{
    CliProgramFolder folder;
    auto process = folder.Start({"batch", "--count", "100000", "--first-seed", "1", "--jobs", "4", "--out", "many"});
    ASSERT_TRUE(process);
    WaitForRows(folder / "many" / "songs.csv", 12, 60);
    process->Signal(SIGINT);
    const CliRun run = process->Wait(60);
    EXPECT_EQ(run.m_Status, 130) << run.m_Err;
    EXPECT_NE(run.m_Out.find("Wrote table: "), std::string::npos) << run.m_Out;
    ExpectTableDescribesTheFolder(folder, "many", 12);
    // Put in song order when the stop came.
    EXPECT_EQ(PythonValue(folder / "many" / "songs.csv", "rows = list(csv.reader(open(sys.argv[1], newline='')))",
                          "[r[0] for r in rows[1:]] == sorted(r[0] for r in rows[1:])"),
              "True");
}

TEST(CliBatchJobsTest, ASecondCtrlCEndsTheBatchAndItsWorkersAtOnce)
{
    CliProgramFolder folder;
    // Songs whose audio takes a second or more to render, so that the second Ctrl-C
    // finds the workers still rendering after the first.
    testing_support::WriteFile(folder.Scripts() / "structure" / "Long.as",
                               "void GenerateStructure(Song@ song) { song.SetUniqueParts(1); song.SetParts(40); }\n");
    auto process = folder.Start(
        {"batch", "--count", "8", "--first-seed", "1", "--structure", "Long", "--jobs", "3", "--out", "many", "--wav"});
    ASSERT_TRUE(process);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool caught = false;
    while (!(caught = folder.RenderingAudio()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(caught);
    process->Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    process->Signal(SIGINT);
    const CliRun run = process->Wait(30);
    EXPECT_EQ(run.m_Signal, SIGINT) << run.m_Status << run.m_Err;
    // The workers end as they are told, each removing its temporary files.
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WorkersLeft(folder.Dir()) > 0 && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(WorkersLeft(folder.Dir()), 0);
    for (const std::string& file : folder.Files("many"))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}

TEST(CliBatchJobsTest, AWorkerThatDiesIsAnErrorAndTheTableStillDescribesTheFolder)
{
    CliProgramFolder folder;
    auto process = folder.Start({"batch", "--count", "100000", "--first-seed", "1", "--jobs", "3", "--out", "many"});
    ASSERT_TRUE(process);
    WaitForRows(folder / "many" / "songs.csv", 6, 60);
    // One worker killed outright, as the system's out-of-memory killer would.
    bool killed = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::error_code linkError;
        std::ifstream in(entry.path() / "cmdline");
        std::stringstream text;
        text << in.rdbuf();
        if (!killed && std::filesystem::read_symlink(entry.path() / "cwd", linkError) == folder.Dir() &&
            text.str().find("--batch-worker") != std::string::npos)
            killed = ::kill(std::stoi(entry.path().filename().string()), SIGKILL) == 0;
    }
    ASSERT_TRUE(killed);
    const CliRun run = process->Wait(60);
    EXPECT_EQ(run.m_Status, 1) << run.m_Err;
    EXPECT_NE(run.m_Err.find("Error: the worker process making song "), std::string::npos) << run.m_Err;
    EXPECT_NE(run.m_Err.find("was ended by signal 9"), std::string::npos) << run.m_Err;
    // The killed worker's temporary files are removed for it. Every row is a song in
    // the folder; a song without a row can only be the killed worker's, had it begun
    // to replace its files (as when the tool itself is killed at that moment).
    std::set<std::string> songs;
    for (const std::string& file : folder.Files("many")) {
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
        if (file.ends_with(".ktr"))
            songs.insert(file.substr(0, file.size() - 4));
    }
    std::set<std::string> named;
    for (const std::string& row : TableRows(folder / "many" / "songs.csv"))
        named.insert(row.substr(0, row.find('=')));
    for (const std::string& name : named)
        EXPECT_TRUE(songs.count(name)) << name;
    EXPECT_LE(songs.size(), named.size() + 1);
    if (songs.size() > named.size()) {
        EXPECT_NE(run.m_Err.find("which may now be a mix"), std::string::npos) << run.m_Err;
    }
    EXPECT_GE(named.size(), 6u);
    EXPECT_EQ(WorkersLeft(folder.Dir()), 0);
}

}  // namespace

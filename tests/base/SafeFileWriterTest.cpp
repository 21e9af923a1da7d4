// The one writer of every output: what each kind of target becomes, and that a
// failure at any step keeps the old file and leaves no temporary file behind.
#include "base/SafeFileWriter.h"

#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <ostream>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kNew = "the new content\n";

unsigned ModeOf(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

unsigned LinksOf(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_nlink) : 0;
}

std::vector<std::string> LeftoverTemps(const fs::path& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

std::string ReadAvailable(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    return text;
}

// A fixed umask, so that "what a new file gets" is known and differs both from
// the writer's private temporary file (0600) and from the usual 0644.
class FixedUmask {
public:
    FixedUmask() : m_Saved(::umask(027)) {}
    ~FixedUmask() { ::umask(m_Saved); }

private:
    mode_t m_Saved;
};

struct TargetCase {
    const char* m_Name;
    SafeFileWriter::Mode m_Mode;
    // Lays out the folder; answers the target. `reader` may be set to a pipe's read end.
    std::function<fs::path(const fs::path& dir, int& reader)> m_Make;
    std::string m_Error;  // empty: the write succeeds; else the end of the error
    std::function<void(const fs::path& dir, int reader)> m_Check;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.m_Name; }

class SafeFileWriterTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(SafeFileWriterTarget, BecomesWhatItShould)
{
    const TargetCase& c = GetParam();
    FixedUmask umask;
    TempDir dir;
    int reader = -1;
    const fs::path target = c.m_Make(dir.Path(), reader);

    SafeFileWriter file(target, c.m_Mode);
    std::string error;
    bool ok = file.Open(error);
    if (ok && c.m_Mode == SafeFileWriter::Mode::Staged && !file.StagingPath().empty()) {
        // A writer that opens the file by its name, as the audio renderer does.
        WriteFile(file.StagingPath(), kNew);
    } else if (ok) {
        ok = file.Write(kNew, error);
    }
    ok = ok && file.Commit(error);

    if (c.m_Error.empty()) {
        EXPECT_TRUE(ok) << error;
    } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.ends_with(c.m_Error)) << error;
    }
    c.m_Check(dir.Path(), reader);
    if (reader >= 0)
        ::close(reader);
    EXPECT_EQ(LeftoverTemps(dir.Path()), std::vector<std::string>{});
}

int OpenReader(const fs::path& fifo)
{
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Non-blocking, so that a writer that replaced the pipe can not hang the test.
    return ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
}

fs::path OldFile(const fs::path& path, unsigned mode)
{
    WriteFile(path, "old");
    fs::permissions(path, fs::perms(mode));
    return path;
}

const TargetCase kCases[] = {
    {"NewFileGetsWhatAnyNewFileGets", SafeFileWriter::Mode::Stream,
     [](const fs::path& dir, int&) { return dir / "new.mid"; }, "",
     [](const fs::path& dir, int) {
         EXPECT_EQ(ReadFile(dir / "new.mid"), kNew);
         EXPECT_EQ(ModeOf(dir / "new.mid"), 0640u);
     }},
    {"PrivateFileStaysPrivate", SafeFileWriter::Mode::Stream,
     [](const fs::path& dir, int&) { return OldFile(dir / "secret.ktr", 0600); }, "",
     [](const fs::path& dir, int) {
         EXPECT_EQ(ReadFile(dir / "secret.ktr"), kNew);
         EXPECT_EQ(ModeOf(dir / "secret.ktr"), 0600u);
     }},
    {"SharedFileKeepsBitsTheUmaskWouldDrop", SafeFileWriter::Mode::Staged,
     [](const fs::path& dir, int&) { return OldFile(dir / "shared.ktr", 0664); }, "",
     [](const fs::path& dir, int) {
         EXPECT_EQ(ReadFile(dir / "shared.ktr"), kNew);
         EXPECT_EQ(ModeOf(dir / "shared.ktr"), 0664u);
     }},
    {"LinkIsFollowedAndKept", SafeFileWriter::Mode::Stream,
     [](const fs::path& dir, int&) {
         fs::create_directories(dir / "real");
         OldFile(dir / "real" / "song.ktr", 0600);
         fs::create_symlink("real/song.ktr", dir / "link.ktr");
         return dir / "link.ktr";
     },
     "",
     [](const fs::path& dir, int) {
         EXPECT_TRUE(fs::is_symlink(dir / "link.ktr"));
         EXPECT_EQ(ReadFile(dir / "real" / "song.ktr"), kNew);
         EXPECT_EQ(ModeOf(dir / "real" / "song.ktr"), 0600u);
     }},
    {"LinkToAFileNotThereYetMakesIt", SafeFileWriter::Mode::Staged,
     [](const fs::path& dir, int&) {
         fs::create_directories(dir / "real");
         fs::create_symlink("real/later.mid", dir / "link.mid");
         return dir / "link.mid";
     },
     "",
     [](const fs::path& dir, int) {
         EXPECT_TRUE(fs::is_symlink(dir / "link.mid"));
         EXPECT_EQ(ReadFile(dir / "real" / "later.mid"), kNew);
     }},
    // The other names keep the old content: a failed save could otherwise destroy
    // the only copy, and backups that share files by hard links stay as they were.
    {"HardLinkedNamesKeepTheOldContent", SafeFileWriter::Mode::Stream,
     [](const fs::path& dir, int&) {
         OldFile(dir / "song.ktr", 0600);
         fs::create_hard_link(dir / "song.ktr", dir / "backup.ktr");
         return dir / "song.ktr";
     },
     "",
     [](const fs::path& dir, int) {
         EXPECT_EQ(ReadFile(dir / "song.ktr"), kNew);
         EXPECT_EQ(ReadFile(dir / "backup.ktr"), "old");
         EXPECT_EQ(LinksOf(dir / "song.ktr"), 1u);
         EXPECT_EQ(ModeOf(dir / "song.ktr"), 0600u);
     }},
    {"PipeIsWrittenInto", SafeFileWriter::Mode::Stream,
     [](const fs::path& dir, int& reader) {
         reader = OpenReader(dir / "pipe.json");
         return dir / "pipe.json";
     },
     "",
     [](const fs::path& dir, int reader) {
         EXPECT_EQ(fs::status(dir / "pipe.json").type(), fs::file_type::fifo);
         EXPECT_EQ(ReadAvailable(reader), kNew);
     }},
    {"PipeIsWrittenIntoAfterStaging", SafeFileWriter::Mode::Staged,
     [](const fs::path& dir, int& reader) {
         reader = OpenReader(dir / "pipe.wav");
         return dir / "pipe.wav";
     },
     "",
     [](const fs::path& dir, int reader) {
         EXPECT_EQ(fs::status(dir / "pipe.wav").type(), fs::file_type::fifo);
         EXPECT_EQ(ReadAvailable(reader), kNew);
     }},
    {"DeviceIsWrittenInto", SafeFileWriter::Mode::Stream, [](const fs::path&, int&) { return fs::path("/dev/null"); },
     "", [](const fs::path&, int) { EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character); }},
    // chmod a-w: refused also for the superuser, who could write it.
    {"ReadOnlyFileIsRefused", SafeFileWriter::Mode::Stream,
     [](const fs::path& dir, int&) { return OldFile(dir / "kept.mid", 0444); }, "the file is read-only",
     [](const fs::path& dir, int) {
         EXPECT_EQ(ReadFile(dir / "kept.mid"), "old");
         EXPECT_EQ(ModeOf(dir / "kept.mid"), 0444u);
     }},
    {"MissingFolderIsNamed", SafeFileWriter::Mode::Staged,
     [](const fs::path& dir, int&) { return dir / "nowhere" / "song.mid"; }, "/nowhere does not exist",
     [](const fs::path& dir, int) { EXPECT_FALSE(fs::exists(dir / "nowhere")); }},
    {"FolderIsRefused", SafeFileWriter::Mode::Stream,
     [](const fs::path& dir, int&) {
         fs::create_directories(dir / "songs" / "inside");
         return dir / "songs";
     },
     "it is a folder", [](const fs::path& dir, int) { EXPECT_TRUE(fs::is_directory(dir / "songs" / "inside")); }},
};

INSTANTIATE_TEST_SUITE_P(Targets, SafeFileWriterTarget, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.m_Name; });

// The message names the folder as the caller named it.
TEST(SafeFileWriter, AMissingFolderIsNamedAsGiven)
{
    SafeFileWriter file(fs::path("no such folder") / "song.mid");
    std::string error;
    EXPECT_FALSE(file.Open(error));
    EXPECT_EQ(error, "folder no such folder does not exist");
}

TEST(SafeFileWriter, AFullDiskHalfWayKeepsTheOldBytes)
{
    TempDir dir;
    const auto path = OldFile(dir / "song.mid", 0600);
    const std::string error = testing_support::WithFileSizeLimit(64, [&] {
        SafeFileWriter file(path);
        std::string why;
        if (!file.Open(why))
            return "open: " + why;
        if (file.Write(std::string(4096, 'x'), why) && file.Commit(why))
            return std::string("written");
        // Committing after the failure is refused with the same reason.
        std::string again;
        return file.Commit(again) ? std::string("committed") : why + " / " + again;
    });
    EXPECT_EQ(error, "writing failed (File too large) / writing failed (File too large)");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(LeftoverTemps(dir.Path()), std::vector<std::string>{});
}

TEST(SafeFileWriter, AnAppendIsWholeOrCutBack)
{
    TempDir dir;
    const auto path = OldFile(dir / "songs.csv", 0600);
    std::string error;
    ASSERT_TRUE(SafeFileWriter::Append(path, ",row 1", error)) << error;
    EXPECT_EQ(ReadFile(path), "old,row 1");
    const std::string full = testing_support::WithFileSizeLimit(16, [&] {
        std::string why;
        return SafeFileWriter::Append(path, ",a row that does not fit", why) ? std::string("written") : why;
    });
    EXPECT_EQ(full, "writing failed (File too large)");
    EXPECT_EQ(ReadFile(path), "old,row 1");
    EXPECT_FALSE(SafeFileWriter::Append(dir / "missing.csv", "x", error));
    EXPECT_FALSE(fs::exists(dir / "missing.csv"));
}

TEST(SafeFileWriter, NothingChangesUntilCommitAndNothingStaysWithout)
{
    TempDir dir;
    const auto path = OldFile(dir / "song.ktr", 0644);
    {
        SafeFileWriter file(path);
        std::string error;
        ASSERT_TRUE(file.Open(error)) << error;
        ASSERT_TRUE(file.Write(kNew, error)) << error;
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(LeftoverTemps(dir.Path()).size(), 1u);
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(LeftoverTemps(dir.Path()), std::vector<std::string>{});
}

TEST(SafeFileWriter, AFailedRenameRemovesTheTemporaryFile)
{
    TempDir dir;
    const auto path = dir / "song.mid";
    SafeFileWriter file(path);
    std::string error;
    ASSERT_TRUE(file.Open(error)) << error;
    ASSERT_TRUE(file.Write(kNew, error));
    // Something else puts a folder at the target meanwhile.
    fs::create_directories(path / "inside");
    EXPECT_FALSE(file.Commit(error));
    EXPECT_EQ(error.rfind("can not replace it (", 0), 0u) << error;
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    EXPECT_EQ(LeftoverTemps(dir.Path()), std::vector<std::string>{});
}

TEST(SafeFileWriter, AStagedDescriptorGetsTheBytesOnlyAtCommitAndStaysOpen)
{
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    ::fcntl(channel[0], F_SETFL, O_NONBLOCK);
    {
        SafeFileWriter file(channel[1], "standard output", SafeFileWriter::Mode::Staged);
        std::string error;
        ASSERT_TRUE(file.Open(error)) << error;
        ASSERT_TRUE(file.Write(kNew, error));
        EXPECT_EQ(ReadAvailable(channel[0]), "");
        ASSERT_TRUE(file.Commit(error)) << error;
        EXPECT_EQ(ReadAvailable(channel[0]), kNew);
    }
    EXPECT_EQ(::write(channel[1], "!", 1), 1);
    EXPECT_EQ(ReadAvailable(channel[0]), "!");
    ::close(channel[0]);
    ::close(channel[1]);
}

std::vector<std::string> g_Observed;
int Added(const fs::path& path)
{
    g_Observed.push_back("+" + path.filename().native());
    return int(g_Observed.size());
}
void Removed(int token) { g_Observed.push_back(std::string("-").append(std::to_string(token))); }

TEST(SafeFileWriter, EveryTemporaryFileIsToldWhileItExists)
{
    TempDir dir;
    g_Observed.clear();
    SafeFileWriter::ObserveTempFiles(&Added, &Removed);
    std::string error;
    EXPECT_TRUE(SafeFileWriter::WriteFile(dir / "a.csv", kNew, error)) << error;
    {
        SafeFileWriter discarded(dir / "b.csv");
        EXPECT_TRUE(discarded.Open(error));
    }
    SafeFileWriter::ObserveTempFiles(nullptr, nullptr);
    ASSERT_EQ(g_Observed.size(), 4u);
    EXPECT_EQ(g_Observed[0].rfind("+.a.tmp-", 0), 0u) << g_Observed[0];
    EXPECT_EQ(g_Observed[1], "-1");
    EXPECT_EQ(g_Observed[2].rfind("+.b.tmp-", 0), 0u) << g_Observed[2];
    EXPECT_EQ(g_Observed[3], "-3");
}

}  // namespace

// What a loaded project may hold: values the model and playback cannot use are
// refused at load with a message naming the file, the part and the value, and
// anything that is not a plain project file of a plausible size is refused
// without being read (a FIFO must not block the load).
#include "pipeline/PipelineTestApp.h"

#include "model/ProjectFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>

namespace {

using namespace pipeline_test;
using testing_support::TempDir;
using testing_support::WriteFile;

// Loads a file that must be refused; the current project stays.
std::string Refusal(const std::filesystem::path& path)
{
    Project* current = App::Instance().CurrentProject();
    std::string error;
    EXPECT_EQ(Project::Load(path.string(), error), nullptr) << path;
    EXPECT_EQ(App::Instance().CurrentProject(), current);
    const std::string prefix = "Can not load project " + path.string() + ": ";
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    return error.substr(std::min(error.size(), prefix.size()));
}

TEST(ProjectFileChecks, ValuesThatCannotPlayAreRefusedNamingThePartAndTheValue)
{
    TempDir dir;
    const ProjectFile good = NewCurrentProject("abacus", 9, "band", 10)->ToFile();
    ASSERT_GE(good.m_Parts.size(), 2u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(ProjectFile&)> change;
        std::string error;
    };
    const Case cases[] = {
        {"negative factor", [](ProjectFile& f) { f.m_Parts[1].m_TempoFactor = -1.0; },
         "part 1: tempo factor -1 is not a finite positive number"},
        {"zero factor", [](ProjectFile& f) { f.m_Parts[0].m_TempoFactor = 0.0; },
         "part 0: tempo factor 0 is not a finite positive number"},
        {"nan factor", [&](ProjectFile& f) { f.m_Parts[1].m_TempoFactor = nan; },
         "part 1: tempo factor nan is not a finite positive number"},
        {"infinite factor", [&](ProjectFile& f) { f.m_Parts[1].m_TempoFactor = inf; },
         "part 1: tempo factor inf is not a finite positive number"},
        {"tiny factor",
         [](ProjectFile& f) {
             f.m_Tempo = 100;
             f.m_Parts[1].m_TempoFactor = 1e-300;
         },
         "part 1: tempo factor 1e-300 makes it play at 1e-298 beats per minute, outside 1..60000000"},
        {"transpose below", [](ProjectFile& f) { f.m_Parts[0].m_Transpose = -128; },
         "part 0: transpose -128 outside -127..127"},
        {"transpose above", [](ProjectFile& f) { f.m_Parts[1].m_Transpose = 128; },
         "part 1: transpose 128 outside -127..127"},
        {"huge transpose", [](ProjectFile& f) { f.m_Parts[1].m_Transpose = 268435462; },
         "part 1: transpose 268435462 outside -127..127"},
        {"tempo zero", [](ProjectFile& f) { f.m_Tempo = 0; }, "tempo 0 outside 1..60000000"},
        {"tempo negative", [](ProjectFile& f) { f.m_Tempo = -120; }, "tempo -120 outside 1..60000000"},
        {"tempo too fast", [](ProjectFile& f) { f.m_Tempo = 60000001; }, "tempo 60000001 outside 1..60000000"},
    };
    for (const Case& c : cases) {
        ProjectFile file = good;
        c.change(file);
        const auto path = dir / (std::string(c.name) + ".ktr");
        WriteFile(path, file.Encode());
        EXPECT_EQ(Refusal(path), c.error) << c.name;
    }

    // The edges of what plays still load, as every file saved today does (scripts set
    // transposes below C too).
    ProjectFile edges = good;
    edges.m_Tempo = 1;
    edges.m_Parts[0].m_Transpose = -3;
    edges.m_Parts[0].m_TempoFactor = 1.0;
    edges.m_Parts[1].m_Transpose = 11;
    edges.m_Parts[1].m_TempoFactor = 7.5;
    WriteFile(dir / "edges.ktr", edges.Encode());
    std::string error;
    EXPECT_NE(Project::Load((dir / "edges.ktr").string(), error), nullptr) << error;
    WriteFile(dir / "good.ktr", good.Encode());
    EXPECT_NE(Project::Load((dir / "good.ktr").string(), error), nullptr) << error;
}

TEST(ProjectFileChecks, TheFilesSeenFromOutsideAreRefusedWithTheirFault)
{
    TestApp();
    const auto repro = std::filesystem::path(KANTRIX_FIXTURES) / "repro";
    const std::string negative = Refusal(repro / "negative-tempo-factor.ktr");
    EXPECT_NE(negative.find(": tempo factor -"), std::string::npos) << negative;
    EXPECT_NE(negative.find(" is not a finite positive number"), std::string::npos) << negative;
    EXPECT_EQ(Refusal(repro / "huge-transpose.ktr"), "part 6: transpose 268435462 outside -127..127");
    // Saved by the window of an earlier round after a tempo it should have refused: its
    // song plays at 2,000,000,000 beats per minute, which no file of ours can time.
    EXPECT_EQ(Refusal(repro / "stuck-tempo.ktr"), "tempo 2000000000 outside 1..60000000");
}

TEST(ProjectFileChecks, WhatTheLoaderWouldRefuseIsNeverWrittenAndTheOldFileStays)
{
    TempDir dir;
    const ProjectFile good = NewCurrentProject("abacus", 9, "band", 10)->ToFile();
    const auto path = dir / "song.ktr";
    std::string error;
    ASSERT_TRUE(good.Write(path, error)) << error;
    const std::string before = testing_support::ReadFile(path);

    struct Case {
        const char* name;
        std::function<void(ProjectFile&)> change;
        std::string why;
    };
    const Case cases[] = {
        {"tempo", [](ProjectFile& f) { f.m_Tempo = 2000000000; }, "tempo 2000000000 outside 1..60000000"},
        {"factor", [](ProjectFile& f) { f.m_Parts[1].m_TempoFactor = 4.4e-7; },
         "part 1: tempo factor 4.4e-07 makes it play at"},
        {"metrum", [](ProjectFile& f) { f.m_UniqueParts[0].m_Metrum = 0; }, "metrum 0 of unique part 0 outside"},
        {"transpose", [](ProjectFile& f) { f.m_Parts[0].m_Transpose = 300; }, "part 0: transpose 300 outside"},
    };
    for (const Case& c : cases) {
        ProjectFile file = good;
        c.change(file);
        error.clear();
        EXPECT_FALSE(file.Write(path, error)) << c.name;
        EXPECT_EQ(error.rfind("Can not save project " + path.string() + ": the project holds " + c.why, 0), 0u)
            << error;
        EXPECT_NE(error.find("which the program would not load again; nothing was written"), std::string::npos)
            << error;
        EXPECT_EQ(testing_support::ReadFile(path), before) << c.name << ": the old file stays";
        // Nothing beside it either.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << c.name;
    }
    // Refused for a file that did not exist, too: none is made.
    ProjectFile bad = good;
    bad.m_Tempo = 0;
    EXPECT_FALSE(bad.Write(dir / "new.ktr", error));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.ktr"));
}

TEST(ProjectFileChecks, AFifoIsRefusedAtOnceInsteadOfBlockingTheLoad)
{
    TestApp();
    TempDir dir;
    const auto fifo = dir / "f.ktr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto refusal = std::async(std::launch::async, [&] { return Refusal(fifo); });
    if (refusal.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Unblock the reader so that the test can end, then fail.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
        ADD_FAILURE() << "the load of a FIFO blocked";
    }
    EXPECT_EQ(refusal.get(), "it is not a plain file");
}

TEST(ProjectFileChecks, AFileFarLargerThanAnyProjectIsRefusedUnread)
{
    TestApp();
    TempDir dir;
    const auto huge = dir / "zeros.ktr";
    // One GiB of zero bytes, without the disk space: a sparse file.
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    EXPECT_EQ(Refusal(huge), "the file has 1073741824 bytes, far more than any project (at most 16 MiB)");
    EXPECT_EQ(Refusal(dir.Path()), "it is a folder");
}

}  // namespace

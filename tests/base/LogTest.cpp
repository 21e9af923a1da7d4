#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;
using testing_support::TempDir;

TEST(Log, LinesAreWrittenAsTheyStandAndReadableAtOnce)
{
    LogInTempFolder log;
    Log::Write("Creaing App class...");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Creaing App class..."}));

    // A percent sign in a message is not formatted a second time.
    Log::Write("MESSAGE FROM SCRIPT: %s", "100% %d %s");
    Log::Instance().WriteLine("raw %n %s");
    EXPECT_EQ(log.Lines().at(1), "MESSAGE FROM SCRIPT: 100% %d %s");
    EXPECT_EQ(log.Lines().at(2), "raw %n %s");
}

TEST(Log, LongLinesAreCutAt255Characters)
{
    LogInTempFolder log;
    const std::string longText(1000, 'x');
    Log::Write("%s", longText.c_str());
    Log::Instance().WriteLine(longText);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], std::string(255, 'x'));
}

TEST(Log, ReopeningEmptiesTheFile)
{
    LogInTempFolder log;
    Log::Write("first start");
    Log::Instance().Reopen();
    Log::Write("second start");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"second start"}));
}

TEST(Log, TwoThreadsNeverInterleaveWithinALine)
{
    LogInTempFolder log;
    auto writer = [](char c) {
        const std::string text(200, c);
        for (int i = 0; i < 2000; ++i)
            Log::Write("%s", text.c_str());
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 4000u);
    for (const auto& line : lines)
        ASSERT_TRUE(line == std::string(200, 'a') || line == std::string(200, 'b')) << line;
}

TEST(Log, ASecondProcessInTheSameFolderNeitherEmptiesNorHolesTheFirstOnesLog)
{
    LogInTempFolder log;
    Log::Write("Creaing App class...");
    Log::Write("first process, before the second starts");
    // The second process starts as every process does: it opens the log afresh.
    int ready[2];
    int proceed[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(proceed), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::Instance().Reopen();
        Log::Write("Creaing App class...");
        Log::Write("second process");
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(proceed[0], &c, 1);
        Log::Write("second process, at its end");
        ::_exit(Log::Instance().Path().filename() == "log.2.txt" ? 0 : 3);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    Log::Write("first process, while the second runs");
    c = 1;
    ASSERT_EQ(::write(proceed[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process wrote log.2.txt";
    Log::Write("first process, after the second ended");
    for (int fd : {ready[0], ready[1], proceed[0], proceed[1]})
        ::close(fd);

    const std::string first = testing_support::ReadFile(log.Folder() / "log.txt");
    EXPECT_EQ(first.find('\0'), std::string::npos) << "no hole of zero bytes";
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Creaing App class...", "first process, before the second starts",
                                                     "first process, while the second runs",
                                                     "first process, after the second ended"}));
    EXPECT_EQ(testing_support::ReadFile(log.Folder() / "log.2.txt"),
              "Creaing App class...\nsecond process\nsecond process, at its end\n");

    // Once the first one's log is free again, the next start empties and takes it.
    Log::Instance().Reopen();
    Log::Write("a later start");
    EXPECT_EQ(Log::Instance().Path(), log.Folder() / "log.txt");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"a later start"}));
}

TEST(Log, AnUnopenableLogShowsOneBoxAndTheSystemRunsOn)
{
    Log::Instance();  // the log exists before the folder goes bad, as in a running program
    RecordingFrontEnd frontEnd;
    TempDir dir;
    // A folder named log.txt cannot be opened as a file, even by root.
    std::filesystem::create_directory(dir / "log.txt");
    SetProgramFolder(dir.Path());
    Log::Instance().Reopen();
    EXPECT_FALSE(Log::Instance().IsOpen());
    Log::Write("dropped %d", 1);
    Log::Write("dropped %d", 2);
    const auto boxes = frontEnd.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "System Error");
    EXPECT_EQ(boxes[0].text, "Can not open file log.txt");

    LogInTempFolder good;  // and a later start opens it again
    Log::Write("back");
    EXPECT_TRUE(good.Has("back"));
}

}  // namespace

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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

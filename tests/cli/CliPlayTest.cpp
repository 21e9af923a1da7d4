// `play` and `devices`: playback to the end, Ctrl-C with the stop sequence.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

bool WaitForLog(const CliProgramFolder& folder, const std::string& line, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (folder.LogText().find(line) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(CliPlayTest, PlaysANewSongToTheEnd)
{
    CliProgramFolder folder;
    // Quick plays at eight times the song tempo: a second or two.
    const CliRun run = folder.Run({"play", "new", "--structure", "Quick", "--structure-seed", "2",
                                   "--arrangement-seed", "2", "--save", "played.ktr"});
    EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    const std::string log = folder.LogText();
    const size_t started = log.find("Playback started: master tempo = ");
    const size_t ended = log.find("End of playback...");
    EXPECT_NE(started, std::string::npos) << log;
    EXPECT_NE(ended, std::string::npos);
    EXPECT_LT(started, ended);
    EXPECT_EQ(log.find("jest stop"), std::string::npos);
    EXPECT_NE(run.m_Out.find("Played "), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / "played.ktr"));
    // Not a terminal: no progress line drawn.
    EXPECT_EQ(run.m_Err.find("Playing "), std::string::npos) << run.m_Err;

    // The saved project plays as well.
    const CliRun again = folder.Run({"play", "played.ktr"});
    EXPECT_EQ(again.m_Status, 0) << again.m_Err;
}

TEST(CliPlayTest, CtrlCOrTermStopsCleanlyWith128PlusTheSignal)
{
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(signal);
        CliProgramFolder folder;
        auto process = folder.Start(
            {"play", "new", "--structure", "Rondo", "--structure-seed", "1", "--arrangement-seed", "1"});
        ASSERT_TRUE(process);
        ASSERT_TRUE(WaitForLog(folder, "Playback started", 60)) << folder.LogText();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        process->Signal(signal);
        const CliRun run = process->Wait(60);
        EXPECT_EQ(run.m_Status, status) << run.m_Err;
        EXPECT_NE(run.m_Out.find("Stopped after "), std::string::npos) << run.m_Out;
        // The playback thread took the stop request, stopped the song and ended;
        // the application then shut down normally.
        const std::string log = folder.LogText();
        const size_t stop = log.find("jest stop");
        EXPECT_NE(stop, std::string::npos) << log;
        EXPECT_NE(log.find("ending thread proc", stop), std::string::npos);
        EXPECT_EQ(log.find("End of playback..."), std::string::npos);
        EXPECT_NE(log.find("Destroying App class... DONE"), std::string::npos);
    }
}

TEST(CliPlayTest, DevicesListsTheSynthesizerFirst)
{
    CliProgramFolder folder;
    const CliRun run = folder.Run({"devices"});
    EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    EXPECT_EQ(run.m_Out.rfind("0: ", 0), 0u) << run.m_Out;
}

}  // namespace

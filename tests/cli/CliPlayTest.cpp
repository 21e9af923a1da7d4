// `play` and `devices`: playback to the end, Ctrl-C with the stop sequence.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <vector>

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

// Device 0 is the embedded synthesizer: on a machine without audio output it does
// not open, the log says so, and the tool warns once and plays silently.
std::string DeviceWarning(const CliProgramFolder& folder)
{
    if (folder.LogText().find("MidiOutputDevice -> Failed to open midi output device") == std::string::npos)
        return "";
    return "Warning: MIDI output device 0 (FluidSynth GM Synth) could not be opened; playing silently (see "
           "log.txt)\n";
}

const std::vector<std::string> kQuick = {
    "play", "new", "--structure", "Quick", "--structure-seed", "2", "--arrangement-seed", "2"};

const std::string kQuickReport =
    "Structure: Quick, seed 2\n"
    "Arrangement: Band, seed 2\n"
    "Song: 0:00 (0 s) at tempo 142, 1 part (A)\n"
    "Tracks: Piano (8 notes), Bass (3 notes), Drums (12 notes)\n";

TEST(CliPlayTest, PlaysANewSongToTheEnd)
{
    CliProgramFolder folder;
    // Quick plays at eight times the song tempo: a second or two.
    std::vector<std::string> args = kQuick;
    args.insert(args.end(), {"--save", "played.ktr"});
    const CliRun run = folder.Run(args);
    EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    const std::string log = folder.LogText();
    const size_t started = log.find("Playback started: master tempo = ");
    const size_t ended = log.find("End of playback...");
    EXPECT_NE(started, std::string::npos) << log;
    EXPECT_NE(ended, std::string::npos);
    EXPECT_LT(started, ended);
    EXPECT_EQ(log.find("jest stop"), std::string::npos);
    // All of standard output: the report, the file written, the time played (0.85 s of
    // music, whole seconds counted from the start).
    EXPECT_TRUE(
        std::regex_match(run.m_Out, std::regex(std::regex_replace(kQuickReport, std::regex(R"([()])"), R"(\$&)") +
                                               "Wrote project file: played\\.ktr\nPlayed 0:0[0-2]\n")))
        << run.m_Out;
    EXPECT_TRUE(std::filesystem::exists(folder / "played.ktr"));
    // Not a terminal: no progress line drawn, nothing on standard error but what the device said.
    EXPECT_EQ(run.m_Err, DeviceWarning(folder));

    // The saved project plays as well.
    const CliRun again = folder.Run({"play", "played.ktr"});
    EXPECT_EQ(again.m_Status, 0) << again.m_Err;
    EXPECT_TRUE(std::regex_match(again.m_Out, std::regex("(.*\n)*Played 0:0[0-2]\n"))) << again.m_Out;
}

// On a terminal the whole of standard error is the progress line (and the device's
// warning before it): the position from 00:00:01 through the song in playing order,
// the elapsed time and the total, redrawn in place, then the end of the line.
TEST(CliPlayTest, TheProgressLineFollowsTheSongToItsEnd)
{
    CliProgramFolder folder;
    const CliRun run = folder.RunOnTerminal(kQuick);
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    std::string err = run.m_Err;
    // The terminal turns each line end into CR LF.
    std::string warning = DeviceWarning(folder);
    if (!warning.empty() && warning.back() == '\n') {
        warning.pop_back();
        warning += "\r\n";
    }
    ASSERT_EQ(err.substr(0, warning.size()), warning) << err;
    err.erase(0, warning.size());
    ASSERT_TRUE(std::regex_match(err, std::regex(R"((\rPlaying \d\d:\d\d:\d\d  0:0[0-2] / 0:01)+\r\n)"))) << err;

    const std::regex frame(R"(\rPlaying (\d\d):(\d\d):(\d\d)  0:0([0-2]) / 0:01)");
    std::vector<std::string> positions;
    std::vector<int> previous{0, 0, 0, 0};
    for (auto it = std::sregex_iterator(err.begin(), err.end(), frame); it != std::sregex_iterator(); ++it) {
        const std::vector<int> now{std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])};
        EXPECT_GE(now, previous) << (*it)[0];  // part, bar, beat and elapsed time only go forward
        // One part (A) of 2 bars of 4 beats: the lead-in bar shows as part 00, then bars 01 to 04.
        EXPECT_TRUE(now[0] == 0 ? now[1] == 0 : now[0] == 1 && now[1] >= 1 && now[1] <= 4) << (*it)[0];
        EXPECT_TRUE(now[2] >= 1 && now[2] <= 4) << (*it)[0];
        positions.push_back((*it)[0]);
        previous = now;
    }
    ASSERT_GE(positions.size(), 3u);
    EXPECT_EQ(positions.front(), "\rPlaying 00:00:01  0:00 / 0:01");
    EXPECT_EQ(positions.back().substr(0, 12), "\rPlaying 01:");
    // The time played is said on standard output after the line ended.
    EXPECT_TRUE(std::regex_match(
        run.m_Out, std::regex(std::regex_replace(kQuickReport, std::regex(R"([()])"), R"(\$&)") + "Played 0:0[0-2]\n")))
        << run.m_Out;
}

TEST(CliPlayTest, CtrlCOrTermStopsCleanlyWith128PlusTheSignal)
{
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(signal);
        CliProgramFolder folder;
        auto process =
            folder.Start({"play", "new", "--structure", "Rondo", "--structure-seed", "1", "--arrangement-seed", "1"});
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

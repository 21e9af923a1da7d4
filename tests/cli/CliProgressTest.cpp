// The progress line: drawn in place on a terminal, absent elsewhere (the
// other tests run without a terminal and check that no line is drawn).
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(CliProgressTest, PlayAndBatchRedrawTheirLineOnATerminal)
{
    CliProgramFolder folder;
    const CliRun play = folder.RunOnTerminal(
        {"play", "new", "--structure", "Quick", "--structure-seed", "2", "--arrangement-seed", "2"});
    EXPECT_EQ(play.m_Status, 0) << play.m_Err;
    // part:bar:beat of the song and elapsed / total time, redrawn from the line's start.
    EXPECT_NE(play.m_Err.find("\rPlaying 01:01:0"), std::string::npos) << play.m_Err;
    // The total is the time playback takes, lead-in and closing bars included
    // (0.85 s at this seed's tempo), not the song's length of 0 seconds.
    EXPECT_NE(play.m_Err.find(" / 0:01"), std::string::npos);

    const CliRun batch = folder.RunOnTerminal({"batch", "--count", "2", "--first-seed", "5", "--out", "songs"});
    EXPECT_EQ(batch.m_Status, 0) << batch.m_Err;
    EXPECT_NE(batch.m_Err.find("\rSong 2 / 2 (seed 6)"), std::string::npos) << batch.m_Err;
}

}  // namespace

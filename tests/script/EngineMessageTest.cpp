/*
 * Sends text through OnEngineMessage and looks at both places it ends up: the log gets it with a
 * prefix, the front end's list gets it bare, cut to 1023 characters.
 */
#include "script/EngineMessage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;

TEST(OnEngineMessage, LogsWithPrefixAndListsWithoutIt)
{
    LogInTempFolder log;
    {
        // Headless: only the log.
        OnEngineMessage("before any window");
        EXPECT_TRUE(log.Has("MESSAGE FROM SCRIPT ENGINE: before any window"));
    }
    RecordingFrontEnd frontEnd;
    // The percent sign would come out garbled if the text were used as a printf format.
    OnEngineMessage("50% done\n");
    OnEngineMessage("two\n\n");
    OnEngineMessage(std::string(2000, 'x').c_str());
    EXPECT_TRUE(log.Has("MESSAGE FROM SCRIPT ENGINE: 50% done"));
    const auto messages = frontEnd.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "50% done");  // one trailing line feed dropped
    EXPECT_EQ(messages[1], "two\n");     // only one
    EXPECT_EQ(messages[2], std::string(1023, 'x'));
}

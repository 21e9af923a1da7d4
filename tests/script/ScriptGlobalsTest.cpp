// The global functions' arithmetic and the string type's additions, run from
// small inline scripts.
#include "ScriptTestEngine.h"

#include "base/Random.h"
#include "model/AppContext.h"
#include "model/Song.h"
#include "script/ScriptRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace AngelScript;
using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;

namespace {

// Fixture that compiles a short script body into a module of its own, runs it, and reads the
// outcome back from the log. Most tests use Eval, which goes through RunBody and LastScriptLine;
// those that expect an exception call RunBody and look for text in the log.
class ScriptGlobals : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Engine.m_Registered); }
    // Runs after a failed assertion too, so a song source set by one test does not carry over to
    // the next.
    void TearDown() override { SetCurrentSongSource(nullptr); }

    // Runs `body` as the body of "void Main()"; the result of the run.
    ScriptRunResult RunBody(const std::string& body)
    {
        ScriptEntry entry;
        entry.m_Name = "inline";
        // The counter gives every run a fresh module name, so a test can build many scripts on the
        // one engine.
        entry.m_Module = "inline" + std::to_string(m_Modules++);
        EXPECT_TRUE(m_Engine.Build(entry.m_Module, "void Main() {\n" + body + "\n}\n")) << body;
        return RunScriptFunction(m_Engine.Engine(), entry, "void Main()", {});
    }

    // The last "MESSAGE FROM SCRIPT: " line of the log, without the prefix.
    std::string LastScriptLine() const
    {
        std::string last;
        const std::string prefix = "MESSAGE FROM SCRIPT: ";
        // Later matches overwrite earlier ones; with no script line in the log the result is
        // empty.
        for (const auto& line : m_Log.Lines())
            if (line.rfind(prefix, 0) == 0)
                last = line.substr(prefix.size());
        return last;
    }

    std::string Eval(const std::string& expression)
    {
        // The leading empty string turns the value into text. The parentheses matter for
        // comparisons: + binds tighter than ==, so without them the string would be joined to the
        // left operand first.
        EXPECT_EQ(RunBody("Log(\"\" + (" + expression + "));"), ScriptRunResult::Finished) << expression;
        return LastScriptLine();
    }

    // Declared before the engine, so it is constructed first and destroyed last.
    LogInTempFolder m_Log;
    ScriptTestEngine m_Engine;
    int m_Modules = 0;
};

// The generator state whose next draw is `draw` (the step is invertible).
uint32_t StateBefore(uint32_t nextState)
{
    // 214013 is odd, so it has an inverse modulo 2^32 (Newton's iteration).
    uint32_t inverse = 214013u;
    // An odd number is its own inverse modulo 8, so the start value has 3 correct bits. Each pass
    // doubles them: 6, 12, 24, 48, so five passes more than cover 32 bits.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    // Undoes next = state * 214013 + 2531011, with unsigned wraparound standing in for modulo
    // 2^32.
    return (nextState - 2531011u) * inverse;
}

}  // namespace

TEST_F(ScriptGlobals, RndIntFollowsItsFormula)
{
    struct Case {
        int a, b;
    };
    // Includes b < a - 1, where the remainder by a negative divisor still counts up from a.
    const Case cases[] = {{3, 3}, {0, 9}, {-5, 5}, {10, 20}, {5, 0}, {0, 32767}};
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 7u, 12345u}) {
            RandomSeed(seed);
            const int r = RandomDraw();
            // Widened before subtracting so the span cannot overflow. For {5, 0} it is -4, and
            // since the draw is not negative the remainder is 0 to 3: a draw of 41 gives 5 + 1 =
            // 6.
            const int64_t modulus = static_cast<int64_t>(c.b) - c.a + 1;
            const int expected = static_cast<int>(c.a + r % modulus);
            // The draw above advanced the generator; seeding again lets the script's call get the
            // same one.
            RandomSeed(seed);
            EXPECT_EQ(Eval("RndInt(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")"),
                      std::to_string(expected))
                << c.a << ".." << c.b << " seed " << seed;
        }
    }
    // Extreme arguments do not overflow.
    RandomSeed(1);
    // The modulus is 2^32 here, so the draw of 41 is added unreduced to the lowest int.
    EXPECT_EQ(Eval("RndInt(-2147483647 - 1, 2147483647)"), std::to_string(-2147483647 - 1 + 41));
}

TEST_F(ScriptGlobals, RndIntWithAnEmptyModulusEndsTheRun)
{
    // 3 - 4 + 1 is 0, which leaves no remainder to take.
    EXPECT_EQ(RunBody("int x = RndInt(4, 3); Log(\"after\");"), ScriptRunResult::Exception);
    EXPECT_FALSE(m_Log.Contains("MESSAGE FROM SCRIPT: after"));
    EXPECT_TRUE(m_Log.Contains("RndInt"));
}

TEST_F(ScriptGlobals, RndFloatSpansTheWholeRange)
{
    RandomSeed(StateBefore(0x7FFF0000u));  // the next draw is 32767
    EXPECT_EQ(Eval("RndFloat(0.0, 1.0) == 1.0"), "true");
    RandomSeed(StateBefore(0x00000000u));  // the next draw is 0
    EXPECT_EQ(Eval("RndFloat(2.0, 3.0) == 2.0"), "true");
    RandomSeed(1);  // 41
    // The comparison is exact, so the expected value is computed in these very steps; another
    // order could round differently. The range runs downwards, giving about 0.9975.
    EXPECT_EQ(Eval("RndFloat(1.0, -1.0) == 1.0 + (41 * (1.0 / 32767)) * (-2.0)"), "true");
}

TEST_F(ScriptGlobals, ResetSeedRepeatsTheDrawsOfTheStage)
{
    SetSeed(99);
    EXPECT_EQ(RunBody("int a = RndInt(0, 1000); int b = RndInt(0, 1000); ResetSeed();"
                      "Log(\"\" + (a == RndInt(0, 1000) && b == RndInt(0, 1000)));"),
              ScriptRunResult::Finished);
    EXPECT_EQ(LastScriptLine(), "true");
}

TEST_F(ScriptGlobals, SongTempoComesFromTheCurrentSong)
{
    // No song source is set yet, so this is the tempo reported without a song.
    EXPECT_EQ(Eval("GetSongTempo()"), "120");
    // Static, so the lambda can read it without a capture.
    static Song* song = nullptr;
    song = new Song();
    song->m_Tempo = 97;
    SetCurrentSongSource([]() { return song; });
    EXPECT_EQ(Eval("GetSongTempo()"), "97");
    // Cleared before the release, so the source cannot hand out a song this test has let go.
    SetCurrentSongSource(nullptr);
    song->Release();
}

TEST_F(ScriptGlobals, OtherGlobals)
{
    EXPECT_EQ(Eval("sin(3.14159265358979 / 2)"), "1");
    EXPECT_EQ(Eval("CreateTime(-2, 3.5).m_Bar + \" \" + CreateTime(-2, 3.5).m_Pos"), "-2 3.5");
    EXPECT_EQ(Eval("GetRandomScale() != \"major (natural)\""), "true");
}

TEST_F(ScriptGlobals, LogWritesTheTextAsItStands)
{
    RecordingFrontEnd frontEnd;
    EXPECT_EQ(RunBody("Log(\"100% %s %d\");"), ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: 100% %s %d"));
    EXPECT_EQ(RunBody("Log(\"with line feed\\n\");"), ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: with line feed"));
    // The log line keeps the line feed (an empty line follows); the list drops it.
    const auto lines = m_Log.Lines();
    auto it = std::find(lines.begin(), lines.end(), "MESSAGE FROM SCRIPT: with line feed");
    ASSERT_NE(it, lines.end());
    ASSERT_NE(it + 1, lines.end());
    EXPECT_EQ(*(it + 1), "");
    const auto messages = frontEnd.Messages();
    // Guards the size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], " msg: 100% %s %d");
    EXPECT_EQ(messages.back(), " msg: with line feed");

    // The list keeps 1023 characters of the text itself, after the prefix.
    EXPECT_EQ(RunBody("string t; t.resize(2000); for (uint i = 0; i < t.length(); i++) t[i] = 121; Log(t);"),
              ScriptRunResult::Finished);
    // 121 is the character code of 'y'. Of the 2000 written, 1023 remain, and the prefix is not
    // counted among them.
    EXPECT_EQ(frontEnd.Messages().back(), " msg: " + std::string(1023, 'y'));
}

TEST_F(ScriptGlobals, StringConversionsReadLikeTheCLibrary)
{
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Leading blanks are skipped, trailing text is ignored, and text without a number gives 0. The
    // last case joins from left to right: "v2.5" then "1", not 2.5 + 1.
    const Case cases[] = {
        {"\"42abc\".toInt()", "42"}, {"\"  -7\".toInt()", "-7"},    {"\"\".toInt()", "0"},
        {"\"x1\".toInt()", "0"},     {"\"3.5x\".toFloat()", "3.5"}, {"\"-1e2\".toFloat()", "-100"},
        {"\"\".toFloat()", "0"},     {"\"abc\".length()", "3"},     {"\"v\" + 2.5 + 1 + \"/\" + 0.1f", "v2.51/0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(ScriptGlobals, StringIndexPastTheEndIsOutOfRange)
{
    // The valid indexes are 0 and 1, so the index equal to the length already ends the run.
    EXPECT_EQ(RunBody("string s = \"ab\"; uint8 c = s[2]; Log(\"after\");"), ScriptRunResult::Exception);
    EXPECT_TRUE(m_Log.Contains("Out of range"));
    EXPECT_FALSE(m_Log.Contains("MESSAGE FROM SCRIPT: after"));
}

// What a stage worker's run does to the process goes through one RunCapture.
// base/ProcessState.h lists every piece of process-wide state and says, on a
// "Stage worker:" line, what a run on a stage worker does with it; the list
// and the capture are held against each other here:
// - every entry of the map says how a stage worker treats it, in the words
//   the map defines (captured, own copy, read only, shared with a reason,
//   not reached);
// - every piece an entry says is captured is one RunCapture installs, and
//   every piece it installs is named by an entry;
// - each piece really keeps its state from the rest of the process: the
//   check makes a run's kind of access on a thread of its own, under a
//   capture, and looks at the process-wide state afterwards (and, without
//   the capture, sees the access arrive, so the check can fail).
// A new way for a script to reach shared state is a new entry of the map:
// without a "Stage worker:" line, or captured by a piece RunCapture does not
// have, it fails here (APlantedPieceThatNothingCapturesIsFound plants one).
#include "ScriptTestEngine.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/Random.h"
#include "model/Song.h"
#include "script/EngineMessage.h"
#include "script/RunCapture.h"
#include "script/ScriptMemoryGuard.h"
#include "script/ScriptRunner.h"
#include "script/SharedModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using testing_support::LogInTempFolder;
using testing_support::ReadFile;
using testing_support::RecordingFrontEnd;

namespace {

// --- The map ---

struct MapEntry {
    std::string m_Name;       // the first column, its lines joined
    std::string m_Treatment;  // what follows "Stage worker:", or empty
    int m_Tags = 0;           // how many "Stage worker:" lines it has
};

// The rows of the map's table: after the header ("Object or value", "Where", "Who touches
// it") and its dashes, a row whose first column starts at once begins an entry. Columns are
// where the header puts them.
std::vector<MapEntry> ReadMap(const std::string& text)
{
    std::vector<MapEntry> entries;
    std::istringstream in(text);
    size_t where = std::string::npos;
    size_t who = std::string::npos;
    std::vector<std::string> whoText;
    auto finish = [&] {
        if (entries.empty())
            return;
        std::string joined;
        for (const std::string& part : whoText)
            joined += (joined.empty() ? "" : " ") + part;
        whoText.clear();
        static const std::string kTag = "Stage worker:";
        MapEntry& entry = entries.back();
        for (size_t at = joined.find(kTag); at != std::string::npos; at = joined.find(kTag, at + 1))
            ++entry.m_Tags;
        if (const size_t at = joined.rfind(kTag); at != std::string::npos)
            entry.m_Treatment = std::regex_replace(joined.substr(at + kTag.size()), std::regex("^ +| +$"), "");
    };
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("//", 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        if (!inTable) {
            if (line.find("Object or value") != std::string::npos) {
                where = line.find("Where");
                who = line.find("Who touches it");
            } else if (who != std::string::npos && line.rfind("// ---", 0) == 0) {
                inTable = true;
            }
            continue;
        }
        auto column = [&](size_t from, size_t to) {
            const std::string part = from < line.size() ? line.substr(from, to - from) : std::string();
            return std::regex_replace(part, std::regex("^ +| +$"), "");
        };
        if (line.size() > 3 && line[3] != ' ') {
            finish();
            entries.push_back({column(3, where), "", 0});
        } else if (!entries.empty()) {
            const std::string more = column(3, where);
            if (!more.empty())
                entries.back().m_Name += " " + more;
        }
        if (!entries.empty()) {
            const std::string part = column(who, std::string::npos);
            if (!part.empty())
                whoText.push_back(part);
        }
    }
    finish();
    return entries;
}

bool IsPiece(const std::string& name)
{
    return std::find(std::begin(RunCapture::kPieces), std::end(RunCapture::kPieces), name) !=
           std::end(RunCapture::kPieces);
}

// Everything wrong between the map and the capture, one line each (none: they agree).
std::vector<std::string> Problems(const std::vector<MapEntry>& entries)
{
    std::vector<std::string> problems;
    std::vector<std::string> named;
    static const std::regex kCaptured(R"(captured \((.+)\))");
    static const std::regex kShared(R"(shared \(.+\))");
    static const std::regex kPlain(R"((own copy|read only|not reached)( \(.+\))?)");
    for (const MapEntry& entry : entries) {
        std::smatch match;
        if (entry.m_Tags == 0) {
            problems.push_back(entry.m_Name + ": says nothing of stage workers");
        } else if (entry.m_Tags > 1) {
            problems.push_back(entry.m_Name + ": says more than once what stage workers do");
        } else if (std::regex_match(entry.m_Treatment, match, kCaptured)) {
            std::istringstream pieces(match[1].str());
            for (std::string piece; std::getline(pieces, piece, ',');) {
                piece = std::regex_replace(piece, std::regex("^ +| +$"), "");
                named.push_back(piece);
                if (!IsPiece(piece))
                    problems.push_back(entry.m_Name + ": captured by \"" + piece +
                                       "\", which RunCapture does not install");
            }
        } else if (!std::regex_match(entry.m_Treatment, kShared) && !std::regex_match(entry.m_Treatment, kPlain)) {
            problems.push_back(entry.m_Name + ": \"" + entry.m_Treatment + "\" is not a way to treat it");
        }
    }
    for (const char* piece : RunCapture::kPieces)
        if (std::find(named.begin(), named.end(), piece) == named.end())
            problems.push_back(std::string("RunCapture installs \"") + piece + "\", which no entry names");
    return problems;
}

std::string MapText() { return ReadFile(std::string(KANTRIX_SOURCE_DIR) + "/base/ProcessState.h"); }

TEST(RunCapture, EveryPieceOfProcessStateSaysHowAStageWorkerTreatsIt)
{
    const std::vector<MapEntry> entries = ReadMap(MapText());
    ASSERT_GT(entries.size(), 20u) << "the map's table was not found";
    EXPECT_EQ(Problems(entries), std::vector<std::string>{});
}

// A row of the map's table as it stands there, with its columns where the header puts them.
std::string Row(const std::string& text, const std::string& object, const std::string& where, const std::string& who)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find("Object or value") == std::string::npos)
            continue;
        std::string row = "// " + object;
        row.resize(line.find("Where"), ' ');
        row += where;
        row.resize(line.find("Who touches it"), ' ');
        return row + who + "\n";
    }
    return "";
}

// What the map's check finds of a new piece of shared state a script can reach, planted at
// the end of the table: captured by a piece the capture does not have, and saying nothing.
TEST(RunCapture, APlantedPieceThatNothingCapturesIsFound)
{
    const std::string text = MapText();
    const std::string row = Row(text, "The tempo memo", "model/TempoMemo.cpp", "UI thread; every SetTempo writes it.");
    ASSERT_FALSE(row.empty());
    const std::string tagged = row + Row(text, "", "", "Stage worker: captured (tempo memo)");
    EXPECT_EQ(
        Problems(ReadMap(text + tagged)),
        std::vector<std::string>{"The tempo memo: captured by \"tempo memo\", which RunCapture does not install"});
    EXPECT_EQ(Problems(ReadMap(text + row)), std::vector<std::string>{"The tempo memo: says nothing of stage workers"});
    const std::string vague = row + Row(text, "", "", "Stage worker: fine");
    EXPECT_EQ(Problems(ReadMap(text + vague)),
              std::vector<std::string>{"The tempo memo: \"fine\" is not a way to treat it"});
}

// --- The pieces ---

// Runs `body` as a stage worker makes an item: on a thread of its own, under a capture.
CapturedItem OnAWorker(const std::function<void(RunCapture&)>& body)
{
    CapturedItem item;
    std::thread([&] {
        {
            RunCapture capture(item);
            body(capture);
        }
        AngelScript::asThreadCleanup();
    }).join();
    return item;
}

// The same access on a thread of its own, not captured: it reaches the process.
void Elsewhere(const std::function<void()>& body) { std::thread(body).join(); }

void HeldLogLines()
{
    LogInTempFolder log;
    const CapturedItem item = OnAWorker([](RunCapture&) { Log::Write("said on a worker"); });
    EXPECT_FALSE(log.Has("said on a worker"));
    EXPECT_EQ(item.m_Log, std::vector<std::string>{"said on a worker"});
    Elsewhere([] { Log::Write("said elsewhere"); });
    EXPECT_TRUE(log.Has("said elsewhere"));
}

void HeldMessages()
{
    RecordingFrontEnd frontEnd;
    const CapturedItem item =
        OnAWorker([](RunCapture&) { AppendToMessageList(MessageKind::ScriptLog, "on a worker", " msg: "); });
    EXPECT_TRUE(frontEnd.Messages().empty());
    ASSERT_EQ(item.m_Messages.size(), 1u);
    EXPECT_EQ(item.m_Messages[0].m_Line, " msg: on a worker");
    EXPECT_EQ(item.m_Messages[0].m_Kind, MessageKind::ScriptLog);
    Elsewhere([] { AppendToMessageList(MessageKind::ScriptLog, "elsewhere", " msg: "); });
    EXPECT_EQ(frontEnd.Messages().size(), 1u);
}

void OwnRandomStreamPiece()
{
    SetSeed(77);
    RandomDraw();
    const uint32_t state = RandomState();
    const int32_t seed = CurrentSeed();
    const CapturedItem item = OnAWorker([](RunCapture&) {
        SetSeed(5);
        RandomDraw();
    });
    EXPECT_EQ(RandomState(), state);
    EXPECT_EQ(CurrentSeed(), seed);
    EXPECT_TRUE(item.m_Random);
    EXPECT_EQ(item.m_Seed, 5);
    EXPECT_EQ(item.m_RandomState, 5u * 214013u + 2531011u);
    EXPECT_FALSE(item.m_NeedsCoreThread);
    // A draw before the item's first seed would have continued the stream of the items
    // before it: only the core thread can make that item.
    EXPECT_TRUE(OnAWorker([](RunCapture&) { RandomDraw(); }).m_NeedsCoreThread);
    EXPECT_FALSE(OnAWorker([](RunCapture&) {}).m_Random);
    Elsewhere([] { RandomDraw(); });
    EXPECT_NE(RandomState(), state);
}

void NoMessageBoxesPiece()
{
    RecordingFrontEnd frontEnd;
    int answer = 0;
    const CapturedItem item = OnAWorker(
        [&](RunCapture&) { answer = ShowMessage(nullptr, MB_YESNO | MB_DEFBUTTON2, "Warning", "asked on a worker"); });
    EXPECT_TRUE(frontEnd.Boxes().empty());
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(item.m_NeedsCoreThread);
    Elsewhere([] { ShowMessage(nullptr, MB_OK, "Warning", "asked elsewhere"); });
    EXPECT_EQ(frontEnd.Boxes().size(), 1u);
}

void SharedModelScopePiece()
{
    const int own = 0;
    const int other = 0;
    bool ownMayChange = false, otherMayChange = true, sharedInRun = false, sharedAfter = true;
    CapturedItem item = OnAWorker([&](RunCapture& capture) {
        capture.BeginRun(&own, size_t{1} << 20);
        ownMayChange = MayChange(&own);
        otherMayChange = MayChange(&other);
        sharedInRun = ModelIsShared();
        capture.EndRun();
        sharedAfter = ModelIsShared();
    });
    EXPECT_TRUE(ownMayChange);
    EXPECT_FALSE(otherMayChange);
    EXPECT_TRUE(sharedInRun);
    EXPECT_FALSE(sharedAfter);
    EXPECT_FALSE(item.m_NeedsCoreThread);
    // A change refused there is made on the core thread instead.
    item = OnAWorker([&](RunCapture& capture) {
        capture.BeginRun(&own, size_t{1} << 20);
        RefuseSharedModelChange(nullptr);
        capture.EndRun();
    });
    EXPECT_TRUE(item.m_NeedsCoreThread);
    // A unique part's runs reach only what their unique part owns: nothing is refused.
    OnAWorker([&](RunCapture& capture) {
        capture.BeginRun(nullptr, size_t{1} << 20);
        otherMayChange = MayChange(&other);
        capture.EndRun();
    });
    EXPECT_TRUE(otherMayChange);
}

void MemoryAccount()
{
    constexpr size_t kCap = size_t{1} << 20;
    size_t keptAtStart = 1, limitInRun = 0, limitAfter = 0, keptByHeldLine = 1, kept = 0;
    std::unique_ptr<char[]> block;
    const CapturedItem item = OnAWorker([&](RunCapture& capture) {
        // What the thread had counted before does not count against the run.
        ScriptMemoryGuard::Keep(size_t{4} << 20);
        capture.BeginRun(nullptr, kCap);
        keptAtStart = ScriptMemoryGuard::RegenerationKept();
        limitInRun = ScriptMemoryGuard::RunLimit();
        {
            ScriptMemoryGuard run;
            Log::Write("a line held for the take-over is the program's, not the run's");
        }
        keptByHeldLine = ScriptMemoryGuard::RegenerationKept();
        {
            ScriptMemoryGuard run;
            block.reset(new char[100000]);  // kept in the song, as a run's notes are
        }
        kept = capture.EndRun();
        limitAfter = ScriptMemoryGuard::RunLimit();
    });
    EXPECT_EQ(keptAtStart, 0u);
    EXPECT_LE(limitInRun, kCap);
    EXPECT_GT(limitAfter, kCap);
    EXPECT_EQ(keptByHeldLine, 0u);
    EXPECT_GE(kept, 100000u);
    ASSERT_EQ(item.m_Runs.size(), 1u);
    EXPECT_EQ(item.m_Runs[0].m_Kept, kept);
    EXPECT_GE(item.m_Runs[0].m_Peak, 100000u);
    // The core thread's account is untouched by the worker's runs.
    EXPECT_EQ(ScriptMemoryGuard::RegenerationKept(), 0u);
}

void DetachedRuns()
{
    ScriptTestEngine engine;
    ASSERT_TRUE(engine.m_Registered);
    ScriptEntry entry;
    entry.m_Name = "Endless";
    entry.m_Module = "capture-endless";
    entry.m_Path = "Endless.as";
    ASSERT_TRUE(engine.Build(entry.m_Module, "void GenerateStructure(Song@ s) { while (true) {} }"));
    const uint64_t steps = DefaultScriptStepBudget();
    SetDefaultScriptStepBudget(20000);
    BeginScriptRegeneration();
    Song* song = new Song();
    AngelScript::asPrepareMultithread();
    ScriptRunResult onWorker = ScriptRunResult::Finished;
    OnAWorker([&](RunCapture& capture) {
        capture.BeginRun(nullptr, size_t{64} << 20);
        onWorker = RunScriptFunction(engine.Engine(), entry, "void GenerateStructure(Song@)", {song});
        capture.EndRun();
    });
    EXPECT_EQ(onWorker, ScriptRunResult::Aborted);
    EXPECT_FALSE(ScriptStoppedInRegeneration(engine.Engine(), entry));
    // Made in order, the stop is kept: the script is not run again in the regeneration.
    Elsewhere([&] {
        RunScriptFunction(engine.Engine(), entry, "void GenerateStructure(Song@)", {song});
        AngelScript::asThreadCleanup();
    });
    EXPECT_TRUE(ScriptStoppedInRegeneration(engine.Engine(), entry));
    SetDefaultScriptStepBudget(steps);
    BeginScriptRegeneration();
    song->Release();
    engine.Engine()->DiscardModule(entry.m_Module.c_str());
}

TEST(RunCapture, EachPieceKeepsItsStateFromTheRestOfTheProcess)
{
    LogInTempFolder log;
    ScriptMemoryGuard::BeginRegeneration();
    const std::map<std::string, void (*)()> checks = {
        {"held log lines", HeldLogLines},
        {"held messages", HeldMessages},
        {"own random stream", OwnRandomStreamPiece},
        {"no message boxes", NoMessageBoxesPiece},
        {"shared-model scope", SharedModelScopePiece},
        {"memory account", MemoryAccount},
        {"detached runs", DetachedRuns},
    };
    for (const char* piece : RunCapture::kPieces) {
        SCOPED_TRACE(piece);
        const auto check = checks.find(piece);
        if (check == checks.end()) {
            ADD_FAILURE() << "nothing checks that RunCapture's \"" << piece << "\" keeps its state";
            continue;
        }
        check->second();
    }
    for (const auto& [piece, check] : checks)
        EXPECT_TRUE(IsPiece(piece)) << "a check of \"" << piece << "\", which RunCapture does not install";
}

// The take-over half: what the item held reaches the log, the message list and the random
// stream on the core thread, as if the item had been made there.
TEST(RunCapture, ReplayGivesTheCoreThreadWhatTheItemHeld)
{
    LogInTempFolder log;
    RecordingFrontEnd frontEnd;
    const CapturedItem item = OnAWorker([](RunCapture&) {
        SetSeed(9);
        Log::Write("first");
        AppendToMessageList(MessageKind::ScriptLog, "one", " msg: ");
        Log::Write("second");
        RandomDraw();
    });
    // Made here, the item would have left the stream at this state.
    SetSeed(9);
    RandomDraw();
    const uint32_t inOrder = RandomState();
    SetSeed(1);
    RunCapture::Replay(item);
    EXPECT_EQ(RandomState(), inOrder);
    EXPECT_EQ(CurrentSeed(), 9);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(frontEnd.Messages(), std::vector<std::string>{" msg: one"});
    // An item that neither seeded nor drew leaves the stream where it is.
    RunCapture::Replay(OnAWorker([](RunCapture&) { Log::Write("third"); }));
    EXPECT_EQ(RandomState(), inOrder);
    EXPECT_TRUE(log.Has("third"));
}

}  // namespace

#include "pipeline/StageWorkers.h"

#include "base/UncountedMemory.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "script/FirstValues.h"
#include "script/RunCapture.h"
#include "script/ScriptMemoryGuard.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <thread>

using namespace AngelScript;

namespace {

std::atomic<int> g_Threads{0};
std::atomic<size_t> g_From{kStageWorkersFrom};
StageWorkersReport g_Reports[kWorkerStages];

// Module user data (plain numbers, so the engine has nothing to free).
constexpr asPWORD kSerialTag = 0x4B525331;        // a number given to each module the workers copy
constexpr asPWORD kCopyOfTag = 0x4B525332;        // on a copy: the number of the module it copies
constexpr asPWORD kIndependenceTag = 0x4B525333;  // 1: declares independent runs, 2: does not
uintptr_t g_NextSerial = 1;

constexpr const char* kIndependenceDeclaration = "const bool kIndependentRuns";

uintptr_t SerialOf(asIScriptModule* module)
{
    auto serial = reinterpret_cast<uintptr_t>(module->GetUserData(kSerialTag));
    if (!serial) {
        serial = g_NextSerial++;
        module->SetUserData(reinterpret_cast<void*>(serial), kSerialTag);
    }
    return serial;
}

// The compiled code of a module, saved once and loaded into each copy: the copies run
// exactly what the module runs, whatever the file says by now.
class ByteStream : public asIBinaryStream {
public:
    int Write(const void* data, asUINT size) override
    {
        const auto* bytes = static_cast<const asBYTE*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        return 0;
    }
    int Read(void* data, asUINT size) override
    {
        if (size > m_Bytes.size() - m_Read)
            return -1;
        std::memcpy(data, m_Bytes.data() + m_Read, size);
        m_Read += size;
        return 0;
    }
    void Rewind() { m_Read = 0; }
    bool Empty() const { return m_Bytes.empty(); }

private:
    std::vector<asBYTE> m_Bytes;
    size_t m_Read = 0;
};

std::string CopyName(const ScriptEntry& entry, int worker) { return entry.m_Module + "#" + std::to_string(worker); }

// Makes sure worker `worker` has a current copy of the entry's module; false when it cannot.
bool PrepareCopy(asIScriptEngine* engine, const ScriptEntry& entry, int worker, ByteStream& code)
{
    asIScriptModule* original = engine->GetModule(entry.m_Module.c_str(), asGM_ONLY_IF_EXISTS);
    if (!original)
        return false;
    const uintptr_t serial = SerialOf(original);
    const std::string name = CopyName(entry, worker);
    asIScriptModule* copy = engine->GetModule(name.c_str(), asGM_ONLY_IF_EXISTS);
    if (copy && reinterpret_cast<uintptr_t>(copy->GetUserData(kCopyOfTag)) == serial)
        return true;
    if (code.Empty() && original->SaveByteCode(&code) < 0)
        return false;
    code.Rewind();
    // The copy's variables are the program's making, not a run's: outside the memory account.
    UncountedMemory uncounted;
    copy = engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
    const bool initialised = engine->GetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD) != 0;
    if (!copy || copy->LoadByteCode(&code) < 0 || (!initialised && copy->ResetGlobalVars() < 0)) {
        engine->DiscardModule(name.c_str());
        return false;
    }
    copy->SetUserData(reinterpret_cast<void*>(serial), kCopyOfTag);
    // Just loaded: its variables hold their first values, which every run starts from.
    RecordFirstValues(copy);
    return true;
}

// What one item's making on a stage worker left for the take-over.
struct Outcome {
    bool m_Made = false;
    bool m_Clean = true;  // every run finished with its script's copy (the capture says the rest)
    CapturedItem m_Captured;
};

// One stage's items being made on the stage workers: what the worker threads share.
struct StageOnWorkers {
    asIScriptEngine* m_Engine = nullptr;
    const WorkerItems* m_Items = nullptr;
    int m_Threads = 0;
    std::vector<Outcome> m_Outcomes;
    // Per worker: each script as its copy (the module's name changed) and the copy's entry function.
    struct Copy {
        ScriptEntry m_Entry;
        asIScriptFunction* m_Function;
    };
    std::vector<std::map<const ScriptEntry*, Copy>> m_Copies;
    std::atomic<size_t> m_Next{0};
    std::atomic<size_t> m_FirstUnclean{SIZE_MAX};
    // The memory account: what the regeneration kept before the stage, and what the
    // workers' runs have kept since. Each run on a worker may use a share of what is
    // left, so that all of them together stay within what one run in order may use.
    size_t m_KeptBefore = 0;
    std::atomic<size_t> m_KeptOnWorkers{0};
    // The lines held for the take-over; past kMaxHeldBytes the workers stop and the
    // rest is made in order, so a script that floods the log cannot fill the memory.
    std::atomic<size_t> m_HeldBytes{0};
    std::atomic<bool> m_Full{false};
};

constexpr size_t kMaxHeldBytes = size_t{64} << 20;

size_t HeldBytes(const Outcome& outcome)
{
    size_t bytes = 0;
    for (const std::string& line : outcome.m_Captured.m_Log)
        bytes += line.size() + sizeof(std::string);
    for (const HeldMessage& message : outcome.m_Captured.m_Messages)
        bytes += message.m_Line.size() + sizeof(HeldMessage);
    return bytes;
}

// The stage worker a thread is, while it is one, and the item it makes.
struct StageWorker {
    StageOnWorkers* m_Stage;
    int m_Index;
    Outcome* m_Outcome = nullptr;
    RunCapture* m_Capture = nullptr;
};
thread_local StageWorker* t_StageWorker = nullptr;

void MarkUnclean(StageOnWorkers& stage, size_t i)
{
    size_t first = stage.m_FirstUnclean.load(std::memory_order_relaxed);
    while (i < first && !stage.m_FirstUnclean.compare_exchange_weak(first, i))
        ;
}

// The engine makes some data of its own for a thread the first time a script runs
// on it; a worker has it made before its first item, so that no item's memory
// account holds it (in order, the core thread made it long ago). The
// run is captured like an item's, and what it said is dropped.
void WarmUp(StageOnWorkers& stage, int index)
{
    const auto& copies = stage.m_Copies[static_cast<size_t>(index)];
    if (copies.empty())
        return;
    const ScriptEntry& entry = copies.begin()->second.m_Entry;
    std::string description;
    CapturedItem dropped;
    RunCapture capture(dropped);
    RunDescription(stage.m_Engine, entry.m_Module, entry.m_Name, description);
}

// The body of stage worker `index`: it makes the next item not yet taken, each under a
// capture of its own, until none is left, one before it did not finish cleanly (past
// which everything is made again in order) or the held lines are full.
void StageWorkerMain(StageOnWorkers& stage, int index)
{
    WarmUp(stage, index);
    StageWorker worker{&stage, index};
    t_StageWorker = &worker;
    const WorkerItems& items = *stage.m_Items;
    for (;;) {
        const size_t i = stage.m_Next.fetch_add(1, std::memory_order_relaxed);
        if (i >= items.m_Count || i > stage.m_FirstUnclean.load(std::memory_order_relaxed) ||
            stage.m_Full.load(std::memory_order_relaxed))
            break;
        Outcome& outcome = stage.m_Outcomes[i];
        worker.m_Outcome = &outcome;
        {
            RunCapture capture(outcome.m_Captured);
            worker.m_Capture = &capture;
            try {
                items.m_Make(i);
            } catch (...) {
                outcome.m_Clean = false;
            }
            worker.m_Capture = nullptr;
        }
        if (outcome.m_Captured.m_NeedsCoreThread)
            outcome.m_Clean = false;
        outcome.m_Made = true;
        if (!outcome.m_Clean)
            MarkUnclean(stage, i);
        if (stage.m_HeldBytes.fetch_add(HeldBytes(outcome), std::memory_order_relaxed) > kMaxHeldBytes)
            stage.m_Full.store(true, std::memory_order_relaxed);
    }
    t_StageWorker = nullptr;
    asThreadCleanup();
}

// The one object of the shared song that a run of this category may change beside other
// workers: an ornamentation's part (argument 1), a render part's notes (argument 0). The
// unique part stages reach only what their own unique part owns, which no other item reads.
const void* OwnObject(int category, std::initializer_list<void*> objectArgs)
{
    const size_t own = category == Ornamentation ? 1 : category == Render ? 0 : objectArgs.size();
    return own < objectArgs.size() ? objectArgs.begin()[own] : nullptr;
}

// What one run on a worker may use: a share of what the regeneration has left. The
// take-over checks what it used against the limit it would have had in order.
size_t RunShare(const StageOnWorkers& stage)
{
    const size_t budget = ScriptMemoryGuard::RegenerationBudget();
    const size_t kept = stage.m_KeptBefore + stage.m_KeptOnWorkers.load(std::memory_order_relaxed);
    return (kept < budget ? budget - kept : 0) / 2 / static_cast<size_t>(stage.m_Threads);
}

// How many stage workers may make the items: 0 when they stay on this thread (one thread,
// few items, no engine, a stop asked for, or this is a stage worker already).
int WorkersFor(asIScriptEngine* engine, const WorkerItems& items)
{
    const int threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(StageWorkers()), items.m_Count));
    if (!engine || threads < 2 || items.m_Count < g_From.load() || ScriptStopRequested() || OnStageWorker())
        return 0;
    return threads;
}

// Gives every worker its copy of each script of the stage. False when a script may not run
// on workers (no declaration, stopped earlier in this regeneration) or cannot be copied.
bool PrepareCopies(StageOnWorkers& stage)
{
    stage.m_Copies.resize(static_cast<size_t>(stage.m_Threads));
    std::map<const ScriptEntry*, ByteStream> code;
    for (const ScriptEntry* entry : stage.m_Items->m_Scripts) {
        if (!entry || stage.m_Copies[0].count(entry))
            continue;
        if (!RunsIndependently(stage.m_Engine, *entry) || ScriptStoppedInRegeneration(stage.m_Engine, *entry))
            return false;
        for (int worker = 0; worker < stage.m_Threads; ++worker) {
            if (!PrepareCopy(stage.m_Engine, *entry, worker, code[entry]))
                return false;
            StageOnWorkers::Copy copy{*entry, nullptr};
            copy.m_Entry.m_Module = CopyName(*entry, worker);
            asIScriptModule* module = stage.m_Engine->GetModule(copy.m_Entry.m_Module.c_str(), asGM_ONLY_IF_EXISTS);
            copy.m_Function = module->GetFunctionByDecl(CategoryInfo(entry->m_Category).m_EntryDeclaration);
            stage.m_Copies[static_cast<size_t>(worker)].emplace(entry, std::move(copy));
        }
    }
    return true;
}

// Starts the workers and waits for them to end; answers how many started. A machine out of
// threads makes the items with those it has started; with none, nothing is made here and
// the take-over sends every item back to be made in order.
int RunWorkers(StageOnWorkers& stage)
{
    stage.m_KeptBefore = ScriptMemoryGuard::RegenerationKept();
    stage.m_Outcomes.resize(stage.m_Items->m_Count);
    asPrepareMultithread();
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(stage.m_Threads));
    for (int worker = 0; worker < stage.m_Threads; ++worker) {
        try {
            workers.emplace_back(StageWorkerMain, std::ref(stage), worker);
        } catch (const std::system_error&) {
            break;
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    return static_cast<int>(workers.size());
}

// The take-over, in the song's order, as if each item had been made here: each item's
// runs must fit the limits they would have had in order, and what they kept joins the
// regeneration's account. Answers the first item to make again in order (m_Count: none),
// with it and every item after it put back as they were.
size_t TakeOver(StageOnWorkers& stage, StageWorkersReport& report)
{
    const WorkerItems& items = *stage.m_Items;
    for (size_t i = 0; i < items.m_Count; ++i) {
        const Outcome& outcome = stage.m_Outcomes[i];
        bool clean = outcome.m_Made && outcome.m_Clean && !ScriptStopRequested();
        // Each run in order may use half of what the regeneration has left.
        const size_t keptBefore = ScriptMemoryGuard::RegenerationKept();
        for (const CapturedRun& run : outcome.m_Captured.m_Runs) {
            clean = clean && run.m_Peak < ScriptMemoryGuard::RunLimit();
            if (!clean)
                break;
            ScriptMemoryGuard::Keep(run.m_Kept);
        }
        if (!clean) {
            // The runs in order count what they keep themselves.
            ScriptMemoryGuard::BeginRegeneration();
            ScriptMemoryGuard::Keep(keptBefore);
            for (size_t j = i; j < items.m_Count; ++j)
                items.m_Undo(j);
            report.m_MadeAgain = items.m_Count - i;
            return i;
        }
        RunCapture::Replay(outcome.m_Captured);
        ++report.m_TakenOver;
    }
    return items.m_Count;
}

}  // namespace

void SetStageWorkers(int threads) { g_Threads.store(threads > 0 ? threads : 0); }

int StageWorkers()
{
    const int threads = g_Threads.load();
    if (threads > 0)
        return threads;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void SetStageWorkersFrom(size_t items) { g_From.store(items); }

bool RunsIndependently(asIScriptEngine* engine, const ScriptEntry& entry)
{
    asIScriptModule* module = engine ? engine->GetModule(entry.m_Module.c_str(), asGM_ONLY_IF_EXISTS) : nullptr;
    if (!module)
        return false;
    auto known = reinterpret_cast<uintptr_t>(module->GetUserData(kIndependenceTag));
    if (!known) {
        const int index = module->GetGlobalVarIndexByDecl(kIndependenceDeclaration);
        const void* value = index >= 0 ? module->GetAddressOfGlobalVar(static_cast<asUINT>(index)) : nullptr;
        known = value && *static_cast<const bool*>(value) ? 1 : 2;
        module->SetUserData(reinterpret_cast<void*>(known), kIndependenceTag);
    }
    return known == 1;
}

StageWorkersReport LastStageWorkersReport(WorkerStage stage) { return g_Reports[static_cast<int>(stage)]; }

bool OnStageWorker() { return t_StageWorker != nullptr; }

ScriptRunResult RunOnStageWorker(const ScriptEntry& script, int category, std::initializer_list<void*> objectArgs)
{
    StageWorker& worker = *t_StageWorker;
    StageOnWorkers& stage = *worker.m_Stage;
    Outcome& outcome = *worker.m_Outcome;
    const auto& copies = stage.m_Copies[static_cast<size_t>(worker.m_Index)];
    const auto copy = copies.find(&script);
    if (copy == copies.end()) {
        // A script the stage did not copy (an inner structure chose another): made in order.
        outcome.m_Clean = false;
        return ScriptRunResult::Failed;
    }
    ScriptRunOptions options;
    options.m_ResetGlobals = true;
    options.m_Function = copy->second.m_Function;
    worker.m_Capture->BeginRun(OwnObject(category, objectArgs), RunShare(stage));
    const ScriptRunResult result = RunScriptFunction(stage.m_Engine, copy->second.m_Entry,
                                                     CategoryInfo(category).m_EntryDeclaration, objectArgs, options);
    stage.m_KeptOnWorkers.fetch_add(worker.m_Capture->EndRun(), std::memory_order_relaxed);
    if (result != ScriptRunResult::Finished)
        outcome.m_Clean = false;
    return result;
}

size_t MakeOnWorkers(asIScriptEngine* engine, const WorkerItems& items)
{
    StageWorkersReport& report = g_Reports[static_cast<int>(items.m_Stage)];
    report = {};
    StageOnWorkers stage;
    stage.m_Engine = engine;
    stage.m_Items = &items;
    stage.m_Threads = WorkersFor(engine, items);
    if (stage.m_Threads == 0 || !PrepareCopies(stage))
        return 0;
    report.m_Threads = RunWorkers(stage);
    return TakeOver(stage, report);
}

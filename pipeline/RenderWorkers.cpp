#include "pipeline/RenderWorkers.h"

#include "base/Log.h"
#include "base/Random.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/RenderEvent.h"
#include "model/RenderPart.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "script/EngineMessage.h"
#include "script/FirstValues.h"
#include "script/ScriptMemoryGuard.h"
#include "script/ScriptRunner.h"
#include "script/SharedModel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>

using namespace AngelScript;

namespace {

std::atomic<int> g_Threads{0};
std::atomic<size_t> g_From{200};
RenderWorkersReport g_Report;

// Module user data (plain numbers, so the engine has nothing to free).
constexpr asPWORD kSerialTag = 0x4B525331;       // a number given to each module the workers copy
constexpr asPWORD kCopyOfTag = 0x4B525332;       // on a copy: the number of the module it copies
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

// What one render part's run on a worker left for the take-over.
struct Outcome {
    bool m_Ran = false;
    bool m_Clean = false;  // finished, and changed nothing but its own notes
    std::vector<std::string> m_Log;
    std::vector<HeldMessage> m_Messages;
    size_t m_Peak = 0;
    size_t m_Kept = 0;
    uint32_t m_RandomState = 0;
};

struct Stage {
    asIScriptEngine* m_Engine = nullptr;
    const std::vector<RenderPart*>* m_Parts = nullptr;
    std::vector<Outcome> m_Outcomes;
    // Per worker: the entry of each script as its copy (the module's name changed).
    std::vector<std::map<const ScriptEntry*, ScriptEntry>> m_Copies;
    std::atomic<size_t> m_Next{0};
    std::atomic<size_t> m_FirstUnclean{SIZE_MAX};
};

void Work(Stage& stage, int worker)
{
    {
        OwnRandomStream stream;
        SharedModelScope shared;
        const std::vector<RenderPart*>& parts = *stage.m_Parts;
        ScriptRunOptions options;
        options.m_ResetGlobals = true;
        options.m_Detached = true;
        for (;;) {
            const size_t i = stage.m_Next.fetch_add(1, std::memory_order_relaxed);
            // Past a run that did not finish cleanly everything is made again in order.
            if (i >= parts.size() || i > stage.m_FirstUnclean.load(std::memory_order_relaxed))
                break;
            RenderPart* part = parts[i];
            const RenderEvent* event = part->GetRenderEvent();
            if (!event)
                continue;
            Outcome& outcome = stage.m_Outcomes[i];
            const ScriptEntry& copy = stage.m_Copies[worker].at(event->m_Script);
            shared.Clear();
            ScriptMemoryGuard::BeginRegeneration();
            ScriptRunResult result;
            {
                Log::Hold log(outcome.m_Log);
                MessageListHold messages(outcome.m_Messages);
                SetSeed(event->m_Seed);
                result = RunScriptFunction(stage.m_Engine, copy, CategoryInfo(Render).m_EntryDeclaration, {part},
                                           options);
            }
            outcome.m_Peak = ScriptMemoryGuard::LastRunPeak();
            outcome.m_Kept = ScriptMemoryGuard::RegenerationKept();
            outcome.m_RandomState = RandomState();
            outcome.m_Clean = result == ScriptRunResult::Finished && !shared.Touched();
            outcome.m_Ran = true;
            if (!outcome.m_Clean) {
                size_t first = stage.m_FirstUnclean.load(std::memory_order_relaxed);
                while (i < first && !stage.m_FirstUnclean.compare_exchange_weak(first, i))
                    ;
            }
        }
    }
    asThreadCleanup();
}

// The shared objects the workers read whose positions are worked out on first use:
// worked out now, so that no worker writes them.
void FillPositionCaches(const std::vector<RenderPart*>& parts)
{
    for (RenderPart* part : parts) {
        if (part->m_Song)
            part->m_Song->Layout();
        if (part->m_UniquePart)
            part->m_UniquePart->PhraseStartBars();
    }
}

}  // namespace

void SetRenderWorkers(int threads) { g_Threads.store(threads > 0 ? threads : 0); }

int RenderWorkers()
{
    const int threads = g_Threads.load();
    if (threads > 0)
        return threads;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void SetRenderWorkersFrom(size_t renderParts) { g_From.store(renderParts); }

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

RenderWorkersReport LastRenderWorkersReport() { return g_Report; }

size_t RenderOnWorkers(asIScriptEngine* engine, const std::vector<RenderPart*>& parts)
{
    g_Report = {};
    const int threads = std::min<int>(RenderWorkers(), static_cast<int>(std::min<size_t>(parts.size(), 1024)));
    if (!engine || threads < 2 || parts.size() < g_From.load() || parts.empty() || ScriptStopRequested())
        return 0;

    // Every script of the stage must declare its runs independent, have its copies and
    // not have been stopped earlier in this regeneration.
    Stage stage;
    stage.m_Copies.resize(static_cast<size_t>(threads));
    std::map<const ScriptEntry*, ByteStream> code;
    for (RenderPart* part : parts) {
        const RenderEvent* event = part->GetRenderEvent();
        if (!event)
            continue;
        const ScriptEntry* entry = event->m_Script;
        if (!entry)
            return 0;
        if (stage.m_Copies[0].count(entry))
            continue;
        if (!RunsIndependently(engine, *entry) || ScriptStoppedInRegeneration(engine, *entry))
            return 0;
        for (int worker = 0; worker < threads; ++worker) {
            if (!PrepareCopy(engine, *entry, worker, code[entry]))
                return 0;
            ScriptEntry copy = *entry;
            copy.m_Module = CopyName(*entry, worker);
            stage.m_Copies[static_cast<size_t>(worker)].emplace(entry, std::move(copy));
        }
    }

    FillPositionCaches(parts);
    stage.m_Engine = engine;
    stage.m_Parts = &parts;
    stage.m_Outcomes.resize(parts.size());
    asPrepareMultithread();
    {
        std::vector<std::thread> workers;
        workers.reserve(static_cast<size_t>(threads));
        for (int worker = 0; worker < threads; ++worker)
            workers.emplace_back(Work, std::ref(stage), worker);
        for (std::thread& worker : workers)
            worker.join();
    }
    g_Report.m_Threads = threads;

    // The take-over, in the song's order, as if each part had run here.
    for (size_t i = 0; i < parts.size(); ++i) {
        const RenderEvent* event = parts[i]->GetRenderEvent();
        if (!event)
            continue;
        const Outcome& outcome = stage.m_Outcomes[i];
        if (!outcome.m_Ran || !outcome.m_Clean || outcome.m_Peak >= ScriptMemoryGuard::RunLimit() ||
            ScriptStopRequested()) {
            // Freed, not just emptied, so that the runs in order allocate (and count) their notes.
            for (size_t j = i; j < parts.size(); ++j)
                std::vector<Note>().swap(parts[j]->m_Notes);
            g_Report.m_MadeAgain = parts.size() - i;
            return i;
        }
        Log& log = Log::Instance();
        for (const std::string& line : outcome.m_Log)
            log.WriteLine(line);
        DeliverMessages(outcome.m_Messages);
        ScriptMemoryGuard::Keep(outcome.m_Kept);
        SetSeed(event->m_Seed);
        RandomSeed(outcome.m_RandomState);
        ++g_Report.m_TakenOver;
    }
    return parts.size();
}

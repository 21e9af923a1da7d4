// The script interface driven with hostile arguments: the input picks calls of
// registered methods of every model type and, for each parameter, a value from
// INT_MIN, -1, 0, huge values, NaN and infinities, empty and very long strings
// and times out of order. The calls run as a script over a small song; every
// fault must end the run (an exception), never read or write outside a list.
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptEntry.h"
#include "model/AppContext.h"
#include "model/RenderPart.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "output/MidiFileEncoder.h"
#include "script/ScriptInterface.h"
#include "script/ScriptMemoryGuard.h"
#include "script/ScriptRunner.h"
#include "support/MidiFileCheck.h"

#include <angelscript.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace AngelScript;

namespace {

// One kind of call target. m_Object is script source that is put before the method name, so it
// must be a valid expression inside the entry function that receives the call. The engine owns the
// functions in m_Methods.
struct Call {
    const char* m_Type;    // the registered type
    const char* m_Object;  // how the script reaches one
    std::vector<asIScriptFunction*> m_Methods;
};

// These three tables hold script source, not values. The smallest int is written as a subtraction
// because 2147483648 alone does not fit a signed 32-bit int.
const char* kInts[] = {"-2147483647 - 1", "-1", "0", "1", "2", "7", "12", "64", "1000", "2147483647"};
const char* kDoubles[] = {"g_Zero / g_Zero", "1.0 / g_Zero", "-1.0 / g_Zero", "-1.0", "0.0", "1e-300", "1e300", "0.5"};
// g_Long and g_Zero are globals that Script() declares, so these names must stay the same in both
// places.
const char* kStrings[] = {"\"\"", "\"major (natural)\"", "\"%s%n%x\"", "g_Long", "\"Drums\"", "\"\\n\""};

// State shared by every input of the process: one engine with the interface registered, and the
// list of callable methods read from it once.
struct Fuzz {
    asIScriptEngine* m_Engine = nullptr;
    ScriptCatalogue m_Catalogue;
    std::vector<Call> m_Calls;
    int m_Module = 0;

    Fuzz()
    {
        // The process id in the name keeps fuzzers that run side by side out of each other's
        // folder. The folder is set and created before the log is reopened.
        SetProgramFolder(ExecutableFolder() / ("fuzz-interface-" + std::to_string(::getpid())));
        std::error_code ec;
        std::filesystem::create_directories(ProgramFolder(), ec);
        Log::Instance().Reopen();
        // atexit takes a plain function, so the lambda captures nothing and asks for the folder
        // again at exit. The error code keeps a failed removal from throwing there.
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(ProgramFolder(), error);
        });
        m_Engine = asCreateScriptEngine();
        RegisterScriptInterface(m_Engine);
        SetCurrentCatalogue(&m_Catalogue);
        SetDefaultScriptStepBudget(200000);
        // 64 << 20 is 67108864 bytes, or 64 MiB. Together with the step budget it bounds what one
        // input may cost.
        ScriptMemoryGuard::SetByteBudget(size_t{64} << 20);
        // An input's first byte picks an entry by its position, modulo the seven entries, so
        // reordering or inserting entries changes what saved inputs do. The indices used here must
        // exist in the small song that each input gets.
        m_Calls = {{"Song", "s", {}},
                   {"UniquePart", "s.GetUniquePart(0)", {}},
                   {"Part", "s.GetPart(1)", {}},
                   {"Sentence", "s.GetUniquePart(0).GetSentence(0)", {}},
                   {"Phrase", "s.GetUniquePart(0).GetSentence(0).GetPhrase(0)", {}},
                   {"UniquePhrase", "s.GetUniquePart(0).GetUniquePhrase(0)", {}},
                   {"RenderPart", "r", {}}};
        for (Call& call : m_Calls) {
            asITypeInfo* type = m_Engine->GetTypeInfoByName(call.m_Type);
            // A type name the engine does not know leaves the method list empty, and Script() then
            // skips that entry instead of dividing by zero.
            for (asUINT i = 0; type && i < type->GetMethodCount(); ++i)
                call.m_Methods.push_back(type->GetMethodByIndex(i));
        }
    }

    // Turns one byte into source text for a parameter of the given type. For a Time the byte is
    // used twice: 200 gives 200 % 10 = 0 for the bar and 200 / 16 % 8 = 4 for the beat, hence
    // CreateTime(-2147483647 - 1, 0.0).
    std::string Argument(int typeId, uint8_t pick) const
    {
        if (typeId == asTYPEID_INT32)
            return kInts[pick % std::size(kInts)];
        if (typeId == asTYPEID_DOUBLE)
            return kDoubles[pick % std::size(kDoubles)];
        const asITypeInfo* type = m_Engine->GetTypeInfoById(typeId);
        const std::string name = type ? type->GetName() : "";
        if (name == "string")
            return kStrings[pick % std::size(kStrings)];
        if (name == "Time")
            return std::string("CreateTime(") + kInts[pick % std::size(kInts)] + ", " +
                   kDoubles[(pick / 16) % std::size(kDoubles)] + ")";
        // Any other type gets a plain 0. If a registered method takes a type that does not accept
        // 0, the script fails to build and the target aborts, so such a type needs its own branch
        // above.
        return "0";
    }

    // The script of the input: the calls of each entry function in the order given.
    std::string Script(const uint8_t* data, size_t size) const
    {
        // The loop makes 16 * 32 = 512 characters and three doublings make 4096. This comes before
        // the fuzzed calls, so g_Long is already filled when one of them faults.
        std::string song =
            "string g_Long;\ndouble g_Zero = 0;\nvoid GenerateStructure(Song@ s) {\n"
            "    for (int i = 0; i < 16; i++) g_Long += \"0123456789abcdef0123456789abcdef\";\n"
            "    g_Long += g_Long; g_Long += g_Long; g_Long += g_Long;\n";
        std::string render = "void Render(RenderPart@ r) {\n    Song@ s = null;\n";
        // Three bytes make one call: target, method, arguments. One or two bytes left at the end
        // are ignored, so 7 bytes give two calls at most. Writing at + 2 < size also avoids the
        // wrap that size - 2 would have for tiny inputs.
        for (size_t at = 0; at + 2 < size; at += 3) {
            const Call& call = m_Calls[data[at] % m_Calls.size()];
            if (call.m_Methods.empty())
                continue;
            asIScriptFunction* method = call.m_Methods[data[at + 1] % call.m_Methods.size()];
            std::string line = std::string("    ") + call.m_Object + "." + method->GetName() + "(";
            for (asUINT p = 0; p < method->GetParamCount(); ++p) {
                int typeId = 0;
                method->GetParam(p, &typeId);
                // Each further parameter shifts the byte by 37, wrapping at 256: a byte of 250
                // gives the second parameter 287 - 256 = 31, which as an int picks entry 1, "-1".
                line += (p ? ", " : "") + Argument(typeId, static_cast<uint8_t>(data[at + 2] + 37 * p));
            }
            // Calls on a RenderPart need r, which exists only in Render. The others go into
            // GenerateStructure, where s is the song.
            line += ");\n";
            (std::string(call.m_Type) == "RenderPart" ? render : song) += line;
        }
        return song + "}\n" + render + "}\n";
    }
};

Fuzz& Instance()
{
    static Fuzz fuzz;
    return fuzz;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz& fuzz = Instance();
    const std::string text = fuzz.Script(data, size);
    ScriptEntry entry;
    entry.m_Name = "Hostile";
    // The names alternate between fuzz0 and fuzz1, and asGM_ALWAYS_CREATE replaces any module that
    // still has the name, so modules do not pile up.
    entry.m_Module = "fuzz" + std::to_string(fuzz.m_Module++ % 2);
    asIScriptModule* module = fuzz.m_Engine->GetModule(entry.m_Module.c_str(), asGM_ALWAYS_CREATE);
    if (module->AddScriptSection("script", text.data(), text.size(), 0) < 0 || module->Build() < 0)
        std::abort();  // every generated call is well-formed

    // A small song with each kind of object the calls reach, and one render part.
    Song* song = new Song();
    // Three parts and two phrases keep every index used in m_Calls in range at the start, so a
    // fault comes from the arguments or from what earlier calls did to the song.
    song->SetParts(3);
    song->SetUniqueParts(2);
    for (int u = 0; u < 2; ++u) {
        UniquePart* unique = song->GetUniquePart(u);
        unique->SetSentences(1);
        unique->GetSentence(0)->SetPhrases(2);
        unique->SetUniquePhrases(2);
        unique->GetUniquePhrase(0)->SetBars(2);
        unique->GetUniquePhrase(0)->AddEvent(CreateTime(0, 0), CreateTime(0, 1));
        unique->LinkPhrases();
        unique->CollectEvents();
        unique->AddHarmonic(CreateTime(0, 0), 1, "maj");
    }
    song->AddTrack("Piano", 1, 100, 64);
    song->AddRenderEvent("none", 1, 0, 0, 100, 0, CreateTime(0, 0), 1.0);
    song->BuildRenderParts();

    BeginScriptRegeneration();
    // The result is ignored because a script fault is an accepted end. The structure run comes
    // first: it fills g_Long, which the render calls may pass on.
    RunScriptFunction(fuzz.m_Engine, entry, "void GenerateStructure(Song@)", {song});
    for (RenderPart* part : song->m_RenderParts)
        RunScriptFunction(fuzz.m_Engine, entry, "void Render(RenderPart@)", {part});
    // Whatever the notes, the file they make is one a player reads.
    song->CollectNotes();
    // The encoded bytes are read back by a separate checker. This runs after faulted scripts too,
    // so a half-finished song must still encode to a readable file.
    const midi_check::File file = midi_check::Read(EncodeMidiFile(*song, false));
    if (!file.m_Problem.empty()) {
        std::fprintf(stderr, "the MIDI file is broken: %s\n", file.m_Problem.c_str());
        std::abort();
    }
    song->Release();
    fuzz.m_Engine->DiscardModule(entry.m_Module.c_str());
    return 0;
}

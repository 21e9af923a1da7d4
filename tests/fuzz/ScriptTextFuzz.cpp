// The script text itself: the bytes as a stage script, checked and built the
// way the loader builds one (the refusals first, then the engine with the
// whole interface, global initialisers and the description run), and, where
// it defines them, its structure and render entry functions run over a small
// song. Seeded with the shipped library and the scripts that once crashed the
// engine, so that the engine's next limit is found here, not by a user: every
// text must be refused, fail to build or build, and every run end.
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "base/Scale.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptEntry.h"
#include "model/AppContext.h"
#include "model/RenderPart.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "output/MidiFileEncoder.h"
#include "script/ScriptBuild.h"
#include "script/ScriptInterface.h"
#include "script/ScriptMemoryGuard.h"
#include "script/ScriptRunner.h"
#include "support/MidiFileCheck.h"

#include <angelscript.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace AngelScript;

namespace {

struct Fuzz {
    asIScriptEngine* m_Engine = nullptr;
    ScriptCatalogue m_Catalogue;
    int m_Module = 0;

    Fuzz()
    {
        SetProgramFolder(ExecutableFolder() / ("fuzz-text-" + std::to_string(::getpid())));
        std::error_code ec;
        std::filesystem::create_directories(ProgramFolder(), ec);
        Log::Instance().Reopen();
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(ProgramFolder(), error);
        });
        m_Engine = asCreateScriptEngine();
        RegisterBuiltInScales();
        RegisterScriptInterface(m_Engine);
        SetCurrentCatalogue(&m_Catalogue);
        // Loops are found quickly and cost little each.
        SetDefaultScriptStepBudget(200000);
        SetDefaultScriptTimeBudget(1.0);
        ScriptMemoryGuard::SetByteBudget(size_t{64} << 20);
    }
};

Fuzz& Instance()
{
    static Fuzz fuzz;
    return fuzz;
}

// A small song with one render part per part.
Song* SmallSong()
{
    Song* song = new Song();
    song->SetUniqueParts(1);
    song->SetParts(2);
    UniquePart* unique = song->GetUniquePart(0);
    unique->SetSentences(1);
    unique->GetSentence(0)->SetPhrases(1);
    unique->SetUniquePhrases(1);
    unique->GetUniquePhrase(0)->SetBars(2);
    unique->GetUniquePhrase(0)->AddEvent(CreateTime(0, 0), CreateTime(0, 1));
    unique->LinkPhrases();
    unique->CollectEvents();
    unique->AddHarmonic(CreateTime(0, 0), 1, "maj");
    song->AddTrack("Piano", 1, 100, 64);
    song->AddRenderEvent("none", 1, 0, 0, 100, 0, CreateTime(0, 0), 1.0);
    song->BuildRenderParts();
    return song;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz& fuzz = Instance();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!ScriptBuild::Refusal(text).empty())
        return 0;

    ScriptEntry entry;
    entry.m_Name = "Fuzzed";
    entry.m_Module = "text" + std::to_string(fuzz.m_Module++ % 2);
    asIScriptModule* module = fuzz.m_Engine->GetModule(entry.m_Module.c_str(), asGM_ALWAYS_CREATE);
    if (!module || module->AddScriptSection("script", text.data(), text.size(), 0) < 0)
        return 0;
    BeginScriptRegeneration();
    if (ScriptBuild::Build(module, text, entry.m_Name) >= 0) {
        std::string description;
        RunDescription(fuzz.m_Engine, entry.m_Module, entry.m_Name, description);
        Song* song = SmallSong();
        RunScriptFunction(fuzz.m_Engine, entry, "void GenerateStructure(Song@)", {song});
        song->Release();
        song = SmallSong();
        for (RenderPart* part : song->m_RenderParts)
            RunScriptFunction(fuzz.m_Engine, entry, "void Render(RenderPart@)", {part});
        // Whatever the notes, the file they make is one a player reads.
        song->CollectNotes();
        const midi_check::File file = midi_check::Read(EncodeMidiFile(*song, false));
        if (!file.m_Problem.empty()) {
            std::fprintf(stderr, "the MIDI file is broken: %s\n", file.m_Problem.c_str());
            std::abort();
        }
        song->Release();
    }
    fuzz.m_Engine->DiscardModule(entry.m_Module.c_str());
    return 0;
}

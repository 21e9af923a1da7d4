// The stages that run below the song's structure: per unique part the inner
// structure, rhythm, harmony and melody scripts with the model's linking
// steps between them, per part the ornamentation, and the render scripts.
// Every stage reseeds the one generator with its stored seed first, so each
// stage's output depends only on its seed, its script and its input. The
// unique parts, the parts and the render parts may each be made on
// several cores (StageWorkers.h).
#include "pipeline/SongStages.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/Random.h"
#include "catalogue/ScriptCategory.h"
#include "model/Part.h"
#include "model/RenderEvent.h"
#include "model/RenderPart.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "pipeline/ProjectOwner.h"
#include "pipeline/StageScript.h"
#include "pipeline/StageWorkers.h"
#include "pipeline/UniquePartStages.h"
#include "script/ScriptRunner.h"

void RunUniquePartStages(UniquePart& unique)
{
    unique.ResetStructure();

    SetSeed(unique.m_StructureSeed);
    Log::Write(" Inner structure...");
    RunStageScript(unique.m_StructureScript, InnerStructure, {&unique});

    Log::Write(" Inner structure... ( linking )");
    unique.LinkPhrases();

    // One seed for all unique phrases: each phrase's rhythm follows from the draws before it.
    SetSeed(unique.m_RhythmSeed);
    for (size_t i = 0; i < unique.m_UniquePhrases.size(); ++i) {
        UniquePhrase* phrase = unique.m_UniquePhrases[i];
        Log::Write(" Rhythm on %d up / %d...", static_cast<int>(i), static_cast<int>(unique.m_UniquePhrases.size()));
        RunStageScript(unique.m_RhythmScript, Rhythm, {phrase});
        Log::Write(" - out = %d events", phrase->GetEvents());
    }

    Log::Write(" Rhythm... ( linking )");
    unique.CollectEvents();
    Log::Write(" - out = %d events in whole up", unique.GetEvents());

    SetSeed(unique.m_HarmonySeed);
    Log::Write(" Harmony...");
    // The one entry function checked during generation: a rebuild may have left the
    // harmony script without it, and the melody stage still runs.
    if (RunStageScript(unique.m_HarmonyScript, Harmony, {&unique}) == ScriptRunResult::NoFunction)
        ShowMessage(nullptr, MB_OK, "Error", "Can not find GenerateHarmony");

    SetSeed(unique.m_MelodySeed);
    Log::Write(" Melody...");
    RunStageScript(unique.m_MelodyScript, Melody, {&unique});
}

namespace {

AngelScript::asIScriptEngine* StageEngine()
{
    ProjectOwner* owner = CurrentProjectOwner();
    return owner ? owner->ScriptEngine() : nullptr;
}

// Makes the items on workers where they may be, the rest here in order.
void MakeItems(const WorkerItems& items)
{
    for (size_t i = MakeOnWorkers(StageEngine(), items); i < items.m_Count; ++i)
        items.m_Make(i);
}

// What the scripts of a unique part's stages may change of it beside its structure
// (which its stages make anew): put back before it is made again in order.
struct UniquePartSettings {
    int32_t m_Metrum = 4;
    ScriptEntry* m_Scripts[kScriptCategoryCount] = {};
    int32_t m_Seeds[kScriptCategoryCount] = {};
};

// The same of a part, for its ornamentation.
struct PartSettings {
    int32_t m_UniquePart = 0;
    double m_TempoFactor = 1.0;
    const Scale* m_Scale = nullptr;
    int32_t m_Transpose = 0;
    int32_t m_ArrHint = 1;
};

}  // namespace

void RunPartStages(Song& song)
{
    BeginScriptRegeneration();
    Log::Write(" Unique Parts = %d, Parts = %d", song.GetUniqueParts(), song.GetParts());

    // Each unique part's stages read and write that unique part alone.
    std::vector<UniquePartSettings> uniqueBefore(song.m_UniqueParts.size());
    WorkerItems uniques;
    uniques.m_Stage = WorkerStage::UniqueParts;
    uniques.m_Count = song.m_UniqueParts.size();
    for (size_t i = 0; i < song.m_UniqueParts.size(); ++i) {
        const UniquePart* unique = song.m_UniqueParts[i];
        UniquePartSettings& settings = uniqueBefore[i];
        settings.m_Metrum = unique->m_Metrum;
        for (const UniquePartStage& stage : kUniquePartStages) {
            settings.m_Scripts[stage.m_Category] = unique->StageScript(stage.m_Category);
            settings.m_Seeds[stage.m_Category] = unique->StageSeed(stage.m_Category);
            if (stage.m_Category != Ornamentation)
                uniques.m_Scripts.push_back(unique->StageScript(stage.m_Category));
        }
    }
    uniques.m_Make = [&song](size_t i) {
        Log::Write("Running scripts on unique part %d...", static_cast<int>(i));
        RunUniquePartStages(*song.m_UniqueParts[i]);
        Log::Write("Running scripts on unique part %d... DONE", static_cast<int>(i));
    };
    uniques.m_Undo = [&song, &uniqueBefore](size_t i) {
        UniquePart* unique = song.m_UniqueParts[i];
        const UniquePartSettings& settings = uniqueBefore[i];
        unique->m_Metrum = settings.m_Metrum;
        for (const UniquePartStage& stage : kUniquePartStages) {
            unique->SetStageScript(stage.m_Category, settings.m_Scripts[stage.m_Category]);
            unique->SetStageSeed(stage.m_Category, settings.m_Seeds[stage.m_Category]);
        }
        unique->ResetStructure();
    };
    MakeItems(uniques);
    song.FillPositionCaches();

    // A part's ornamentation writes that part's events and reads its unique part,
    // which the other parts of that unique part read too.
    std::vector<PartSettings> partBefore(song.m_Parts.size());
    WorkerItems parts;
    parts.m_Stage = WorkerStage::Ornamentation;
    parts.m_Count = song.m_Parts.size();
    for (size_t i = 0; i < song.m_Parts.size(); ++i) {
        const Part* part = song.m_Parts[i];
        partBefore[i] = {part->m_UniquePart, part->m_TempoFactor, part->m_Scale, part->m_Transpose, part->m_ArrHint};
        if (const UniquePart* unique = song.PartUniquePart(static_cast<int>(i)))
            parts.m_Scripts.push_back(unique->m_OrnamentationScript);
    }
    parts.m_Make = [&song](size_t i) {
        Part* part = song.m_Parts[i];
        part->m_Events.clear();
        UniquePart* unique = song.PartUniquePart(static_cast<int>(i));
        if (!unique) {
            // A part may name a unique part that does not exist; there is nothing to ornament.
            Log::Write("Part %d names no unique part (%d): ornamentation skipped", static_cast<int>(i),
                       part->m_UniquePart);
            return;
        }
        // Every occurrence of a unique part starts from the same seed.
        SetSeed(unique->m_OrnamentationSeed);
        Log::Write("Running ornamentation on part %d...", static_cast<int>(i));
        RunStageScript(unique->m_OrnamentationScript, Ornamentation, {unique, part});
        Log::Write("Running ornamentation on part %d... DONE", static_cast<int>(i));
    };
    parts.m_Undo = [&song, &partBefore](size_t i) {
        Part* part = song.m_Parts[i];
        const PartSettings& settings = partBefore[i];
        part->m_UniquePart = settings.m_UniquePart;
        part->m_TempoFactor = settings.m_TempoFactor;
        part->m_Scale = settings.m_Scale;
        part->m_Transpose = settings.m_Transpose;
        part->m_ArrHint = settings.m_ArrHint;
        EventList().swap(part->m_Events);
    };
    MakeItems(parts);
}

void RenderStage(Song& song)
{
    song.BuildRenderParts();
    // The render parts read the whole song; each writes its own notes.
    WorkerItems renders;
    renders.m_Stage = WorkerStage::Render;
    renders.m_Count = song.m_RenderParts.size();
    for (const RenderPart* renderPart : song.m_RenderParts)
        if (const RenderEvent* event = renderPart->GetRenderEvent())
            renders.m_Scripts.push_back(event->m_Script);
    renders.m_Make = [&song](size_t i) {
        RenderPart* renderPart = song.m_RenderParts[i];
        const RenderEvent* event = renderPart->GetRenderEvent();
        if (!event)
            return;
        // Render parts of one render event receive identical random sequences.
        SetSeed(event->m_Seed);
        RunStageScript(event->m_Script, Render, {renderPart});
    };
    // Freed, not just emptied, so that the runs in order allocate (and count) their notes.
    renders.m_Undo = [&song](size_t i) { std::vector<Note>().swap(song.m_RenderParts[i]->m_Notes); };
    song.FillPositionCaches();
    MakeItems(renders);
}

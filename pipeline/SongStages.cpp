// The stages that run below the song's structure: per unique part the inner
// structure, rhythm, harmony and melody scripts with the model's linking
// steps between them, per part the ornamentation, and the render scripts.
// Every stage reseeds the one generator with its stored seed first, so each
// stage's output depends only on its seed, its script and its input. The
// render parts may be made on several cores (RenderWorkers.h).
#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/Random.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "model/RenderEvent.h"
#include "model/RenderPart.h"
#include "pipeline/ProjectOwner.h"
#include "pipeline/RenderWorkers.h"
#include "pipeline/StageScript.h"
#include "script/ScriptRunner.h"
#include "catalogue/ScriptCategory.h"

void UniquePart::RunStages()
{
    ResetStructure();

    SetSeed(m_StructureSeed);
    Log::Write(" Inner structure...");
    RunStageScript(m_StructureScript, InnerStructure, {this});

    Log::Write(" Inner structure... ( linking )");
    LinkPhrases();

    // One seed for all unique phrases: each phrase's rhythm follows from the draws before it.
    SetSeed(m_RhythmSeed);
    for (size_t i = 0; i < m_UniquePhrases.size(); ++i) {
        UniquePhrase* phrase = m_UniquePhrases[i];
        Log::Write(" Rhythm on %d up / %d...", static_cast<int>(i), static_cast<int>(m_UniquePhrases.size()));
        RunStageScript(m_RhythmScript, Rhythm, {phrase});
        Log::Write(" - out = %d events", phrase->GetEvents());
    }

    Log::Write(" Rhythm... ( linking )");
    CollectEvents();
    Log::Write(" - out = %d events in whole up", GetEvents());

    SetSeed(m_HarmonySeed);
    Log::Write(" Harmony...");
    // The one entry function checked during generation: a rebuild may have left the
    // harmony script without it, and the melody stage still runs.
    if (RunStageScript(m_HarmonyScript, Harmony, {this}) == ScriptRunResult::NoFunction)
        ShowMessage(nullptr, MB_OK, "Error", "Can not find GenerateHarmony");

    SetSeed(m_MelodySeed);
    Log::Write(" Melody...");
    RunStageScript(m_MelodyScript, Melody, {this});
}

void Song::RunPartStages()
{
    BeginScriptRegeneration();
    Log::Write(" Unique Parts = %d, Parts = %d", GetUniqueParts(), GetParts());

    for (size_t i = 0; i < m_UniqueParts.size(); ++i) {
        Log::Write("Running scripts on unique part %d...", static_cast<int>(i));
        m_UniqueParts[i]->RunStages();
        Log::Write("Running scripts on unique part %d... DONE", static_cast<int>(i));
    }

    for (size_t i = 0; i < m_Parts.size(); ++i) {
        Part* part = m_Parts[i];
        part->m_Events.clear();
        UniquePart* unique = PartUniquePart(static_cast<int>(i));
        if (!unique) {
            // A part may name a unique part that does not exist; there is nothing to ornament.
            Log::Write("Part %d names no unique part (%d): ornamentation skipped", static_cast<int>(i),
                       part->m_UniquePart);
            continue;
        }
        // Every occurrence of a unique part starts from the same seed.
        SetSeed(unique->m_OrnamentationSeed);
        Log::Write("Running ornamentation on part %d...", static_cast<int>(i));
        RunStageScript(unique->m_OrnamentationScript, Ornamentation, {unique, part});
        Log::Write("Running ornamentation on part %d... DONE", static_cast<int>(i));
    }
}

void Song::RenderStage()
{
    BuildRenderParts();
    // Workers make what they may; the rest is made here, in order.
    ProjectOwner* owner = CurrentProjectOwner();
    const size_t from = RenderOnWorkers(owner ? owner->ScriptEngine() : nullptr, m_RenderParts);
    for (size_t i = from; i < m_RenderParts.size(); ++i) {
        RenderPart* renderPart = m_RenderParts[i];
        const RenderEvent* event = renderPart->GetRenderEvent();
        if (!event)
            continue;
        // Render parts of one render event receive identical random sequences.
        SetSeed(event->m_Seed);
        RunStageScript(event->m_Script, Render, {renderPart});
    }
}

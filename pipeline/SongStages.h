#pragma once
// The stages that run below the song's structure, over the model objects they
// fill: per unique part the inner structure, rhythm, harmony and melody
// scripts with the model's linking steps between them, per part the
// ornamentation, and the render scripts. UI thread (the thread that owns the
// model); the items of a stage may be made on stage workers (StageWorkers.h).
class Song;
class UniquePart;

// Stages 2 to 5 for one unique part: its structure discarded, then inner
// structure, linking, rhythm per unique phrase, collection, harmony, melody.
void RunUniquePartStages(UniquePart& unique);
// Stages 2 to 6 over the song: every unique part's stages, then every part's ornamentation.
void RunPartStages(Song& song);
// BuildRenderParts, then every render part's script.
void RenderStage(Song& song);

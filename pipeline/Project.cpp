/*
 * Makes a song by running scripts in stages, and turns a project into its file form and back. A
 * new project starts with the structure stage; a loaded one takes tempo, parts and unique parts
 * from the file instead. Both then go through RunScripts, which runs the part stages and, on a
 * full run, arrangement, rendering and the collecting of notes. A full run needs the project to be
 * current first, because scripts reach the song through it.
 */
#include "pipeline/Project.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Scale.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/AppContext.h"
#include "model/Part.h"
#include "model/ProjectFile.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "model/UniquePart.h"
#include "pipeline/ProjectOwner.h"
#include "pipeline/SongStages.h"
#include "pipeline/StageScript.h"
#include "pipeline/UniquePartStages.h"
#include "script/ScriptRunner.h"

namespace {

// A script that is not set is saved as an empty name.
std::string NameOf(const ScriptEntry* entry) { return entry ? entry->m_Name : std::string(); }

}  // namespace

// Runs no scripts: Load fills the empty song from a file before any stage runs.
Project::Project() { m_Song = new Song(); }

// Without makeCurrent the run is a short one: it ends after the part stages, with no arrangement
// and no collected notes.
Project::Project(ScriptEntry* structureScript, int32_t structureSeed, ScriptEntry* arrangementScript,
                 int32_t arrangementSeed, bool makeCurrent)
{
    Log::Write("Creating new project...");
    m_StructureScript = structureScript;
    m_StructureSeed = structureSeed;
    m_ArrangementScript = arrangementScript;
    m_ArrangementSeed = arrangementSeed;
    // Scripts reach the song through the current project (GetSongTempo, EndsSong),
    // so it must be current before the first one runs.
    if (makeCurrent)
        MakeCurrent();
    m_Song = new Song();
    RunStructureStage();
    RunScripts(makeCurrent);
}

Project::~Project()
{
    // Deleted while current (instead of through App::SetProject): the playback
    // thread reads this project's song, so it ends first, and App must not keep it.
    if (ProjectOwner* owner = CurrentProjectOwner())
        owner->ForgetProject(this);
    if (m_Song)
        m_Song->Release();
    m_Song = nullptr;
}

void Project::MakeCurrent()
{
    if (ProjectOwner* owner = CurrentProjectOwner())
        owner->AdoptProject(this);
}

// A file that cannot be read gives null before any Project is made, so the current one stays in
// place. When `content` is given it receives a copy of the file as read.
Project* Project::Load(const std::string& path, std::string& error, ProjectFile* content)
{
    Log::Write("Creating new project (load) ...");
    Log::Write("Project Load...");
    ProjectFile file;
    if (!file.Read(path, error)) {
        Log::Write("%s", error.c_str());
        return nullptr;
    }
    auto* project = new Project();
    project->FromFile(file);
    if (content)
        *content = file;
    // Only a file that read completely replaces the current project.
    project->MakeCurrent();
    // The structure stage is left out, as it would replace the parts and tempo just taken from the
    // file. This has to follow MakeCurrent, for the scripts' sake.
    project->RunScripts(true);
    return project;
}

void Project::RunStructureStage()
{
    Log::Write("Generating project structure...");
    BeginScriptRegeneration();
    // Seeded right before the script, so the same seed and script give the same draws, for the
    // tempo below as well.
    SetSeed(m_StructureSeed);
    RunStageScript(m_StructureScript, Structure, {m_Song});

    // The tempo comes from the same stream, after the script's draws.
    const int r = RandomDraw();
    // One third of the draws each: 120 flat, 90 to 149, or 50 to 209. The last two take a second
    // draw: 75 gives 90 + 75 % 60 = 105 in the middle case. Any draw added before this changes the
    // tempo that a seed leads to.
    if (r % 3 == 0)
        m_Song->m_Tempo = 120;
    else if (r % 3 == 1)
        m_Song->m_Tempo = 90 + RandomDraw() % 60;
    else
        m_Song->m_Tempo = 50 + RandomDraw() % 160;
}

void Project::RunArrangementStage()
{
    Log::Write("Generating project arrangement...");
    // Its own seed makes the arrangement's draws independent of how many the earlier stages took.
    SetSeed(m_ArrangementSeed);
    // Cleared first, so that running the stage again does not add to the previous arrangement.
    m_Song->ClearArrangement();
    RunStageScript(m_ArrangementScript, Arrangement, {m_Song});
}

// Works on the structure the song already has. The order is fixed: the arrangement comes after the
// part stages, rendering after the arrangement, and the notes are collected last.
void Project::RunScripts(bool full)
{
    Log::Write("Running scripts...");
    if (!m_Song)
        return;
    RunPartStages(*m_Song);
    if (!full)
        return;
    RunArrangementStage();
    RenderStage(*m_Song);
    m_Song->CollectNotes();
}

// Writes a snapshot made by ToFile. A failure is logged, and the caller gets false with the text
// in `error`.
bool Project::Save(const std::string& path, std::string& error) const
{
    if (ToFile().Write(path, error))
        return true;
    Log::Write("%s", error.c_str());
    return false;
}

bool Project::UsesScript(const ScriptEntry* entry) const
{
    // Without this check null would match a project whose structure or arrangement script is not
    // set.
    if (!entry)
        return false;
    if (entry == m_StructureScript || entry == m_ArrangementScript)
        return true;
    return m_Song && m_Song->UsesScript(entry);
}

// Builds a new Timeline on every call, so a caller that needs the length often should keep it.
int Project::LengthSeconds() const { return m_Song ? Timeline(*m_Song).LengthSeconds() : 0; }

// Scripts and scales are stored by name rather than by pointer, and FromFile looks them up again.
// Neither arrangement nor notes are stored, since Load makes them anew.
ProjectFile Project::ToFile() const
{
    ProjectFile file;
    file.m_Title = m_Title;
    file.m_Author = m_Author;
    file.m_Notes = m_Notes;
    file.m_StructureScript = NameOf(m_StructureScript);
    file.m_StructureSeed = m_StructureSeed;
    file.m_ArrangementScript = NameOf(m_ArrangementScript);
    file.m_ArrangementSeed = m_ArrangementSeed;
    // Without a song only the texts, scripts and seeds are filled in; both lists of parts stay
    // empty.
    if (!m_Song)
        return file;
    file.m_Tempo = m_Song->m_Tempo;
    for (const UniquePart* u : m_Song->m_UniqueParts) {
        ProjectFile::UniquePartRecord record;
        record.m_Metrum = u->m_Metrum;
        // The table gives, for each stage, the record members that hold its seed and script name.
        // FromFile walks the same table, so the two directions stay in step.
        for (const UniquePartStage& stage : kUniquePartStages) {
            record.*stage.m_FileSeed = u->StageSeed(stage.m_Category);
            record.*stage.m_FileScript = NameOf(u->StageScript(stage.m_Category));
        }
        file.m_UniqueParts.push_back(std::move(record));
    }
    for (const Part* p : m_Song->m_Parts) {
        ProjectFile::PartRecord record;
        record.m_UniquePart = p->m_UniquePart;
        record.m_TempoFactor = p->m_TempoFactor;
        record.m_Transpose = p->m_Transpose;
        record.m_ArrHint = p->m_ArrHint;
        record.m_Scale = p->GetScale();
        file.m_Parts.push_back(std::move(record));
    }
    return file;
}

// Replaces the whole song but runs no script; the caller has to follow it with RunScripts to get
// notes.
void Project::FromFile(const ProjectFile& file)
{
    m_Title = file.m_Title;
    m_Author = file.m_Author;
    m_Notes = file.m_Notes;
    // Looked up by name within the script's category.
    m_StructureScript = FindCurrentScript(Structure, file.m_StructureScript);
    m_StructureSeed = file.m_StructureSeed;
    m_ArrangementScript = FindCurrentScript(Arrangement, file.m_ArrangementScript);
    m_ArrangementSeed = file.m_ArrangementSeed;

    if (m_Song)
        m_Song->Release();
    m_Song = new Song();
    m_Song->m_Tempo = file.m_Tempo;
    // Parts first, then unique parts, as the structure script would make them;
    // everything the file holds is then overwritten from it.
    m_Song->SetParts(static_cast<int>(file.m_Parts.size()));
    m_Song->SetUniqueParts(static_cast<int>(file.m_UniqueParts.size()));

    // Bounded by both sizes, so neither list is read past its end should the song hold fewer
    // entries than the file.
    for (size_t i = 0; i < file.m_UniqueParts.size() && i < m_Song->m_UniqueParts.size(); ++i) {
        const auto& record = file.m_UniqueParts[i];
        UniquePart* u = m_Song->m_UniqueParts[i];
        u->m_Metrum = record.m_Metrum;
        for (const UniquePartStage& stage : kUniquePartStages) {
            // Sets only seed and script; the stage itself runs later, in RunScripts.
            u->SetStageSeed(stage.m_Category, record.*stage.m_FileSeed);
            u->SetStageScript(stage.m_Category, FindCurrentScript(stage.m_Category, record.*stage.m_FileScript));
        }
    }
    for (size_t i = 0; i < file.m_Parts.size() && i < m_Song->m_Parts.size(); ++i) {
        const auto& record = file.m_Parts[i];
        Part* p = m_Song->m_Parts[i];
        p->m_UniquePart = record.m_UniquePart;
        p->m_TempoFactor = record.m_TempoFactor;
        p->m_Transpose = record.m_Transpose;
        p->m_ArrHint = record.m_ArrHint;
        // FindScale shows its own message for an unknown name; the part then gets the first scale.
        const Scale* scale = FindScale(record.m_Scale);
        p->m_Scale = scale ? scale : ScaleAt(0);
    }
}

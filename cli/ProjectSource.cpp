/*
 * Makes a project the current one, from chosen scripts and seeds or from a file, and reports what
 * it was made of. For a new project, ResolveScripts finds the two song scripts, the longer New
 * settles and reports the seeds, and the shorter New builds it. Load leaves the reading to the
 * application object, then compares the names stored in the file with the scripts now in use. The
 * projects returned belong to the application object, so callers must not delete them.
 */
#include "cli/ProjectSource.h"

#include "app/App.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "cli/CliSession.h"
#include "cli/Reporter.h"
#include "cli/ScriptChoice.h"
#include "cli/SeedDrawer.h"
#include "model/ProjectFile.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"
#include "pipeline/UniquePartStages.h"

#include <set>

bool ProjectSource::ResolveScripts(CliSession& session, const CliNewProject& choice, Reporter& reporter,
                                   Scripts& scripts, std::string& error)
{
    const ScriptCatalogue& catalogue = session.GetApp().Scripts();
    // The first category that fails supplies `error`: without a structure script the arrangement
    // is not looked up.
    scripts.m_Structure = ScriptChoice::Resolve(catalogue, Structure, choice.m_Structure, reporter, error);
    if (!scripts.m_Structure)
        return false;
    scripts.m_Arrangement = ScriptChoice::Resolve(catalogue, Arrangement, choice.m_Arrangement, reporter, error);
    return scripts.m_Arrangement != nullptr;
}

Project* ProjectSource::New(CliSession& session, const CliNewProject& choice, Reporter& reporter, std::string& error)
{
    Scripts scripts;
    // Scripts come first, so a failed choice ends here before any seed is drawn or reported.
    if (!ResolveScripts(session, choice, reporter, scripts, error))
        return nullptr;
    // Drawn in the dialog's order: structure seed first, then arrangement seed.
    SeedDrawer seeds;
    const int32_t structureSeed = seeds.Take(choice.m_StructureSeed);
    const int32_t arrangementSeed = seeds.Take(choice.m_ArrangementSeed);
    reporter.Info("Structure: " + scripts.m_Structure->m_Name + ", seed " + std::to_string(structureSeed) +
                  (choice.m_StructureSeed ? "" : " (drawn)"));
    reporter.Info("Arrangement: " + scripts.m_Arrangement->m_Name + ", seed " + std::to_string(arrangementSeed) +
                  (choice.m_ArrangementSeed ? "" : " (drawn)"));
    return New(scripts, structureSeed, arrangementSeed);
}

Project* ProjectSource::New(const Scripts& scripts, int32_t structureSeed, int32_t arrangementSeed)
{
    // Current from its construction on: the application object owns it.
    Project* project = new Project(scripts.m_Structure, structureSeed, scripts.m_Arrangement, arrangementSeed, true);
    // Handed out only while it is the current project; otherwise the caller gets null.
    return App::Instance().CurrentProject() == project ? project : nullptr;
}

Project* ProjectSource::Load(const std::string& path, Reporter& reporter, std::string& error)
{
    // The names as the file has them, to tell where the closest script stood in.
    ProjectFile file;
    Project* project = App::Instance().LoadProject(path, error, &file);
    if (!project)
        return nullptr;
    const bool named = true;
    std::set<std::string> said;
    // Silent when the script in use has the stored name, or when there is none. The set holds
    // category number plus name, so a name that three unique parts share is told once. The insert
    // runs last in the test, so exact matches are not recorded.
    auto compare = [&](int category, const std::string& stored, const ScriptEntry* taken) {
        if (!named || !taken || stored == taken->m_Name || !said.insert(std::to_string(category) + stored).second)
            return;
        reporter.Info(ScriptChoice::TookClosest(category, stored, taken->m_Name));
    };
    compare(Structure, file.m_StructureScript, project->m_StructureScript);
    compare(Arrangement, file.m_ArrangementScript, project->m_ArrangementScript);
    const Song* song = project->m_Song;
    // Records and unique parts are paired by index, and the shorter list ends the loop.
    for (size_t u = 0; named && song && u < file.m_UniqueParts.size() && u < song->m_UniqueParts.size(); ++u) {
        const ProjectFile::UniquePartRecord& stored = file.m_UniqueParts[u];
        const UniquePart* part = song->m_UniqueParts[u];
        // m_FileScript is a pointer to member: it picks the record's name field for this stage.
        for (const UniquePartStage& stage : kUniquePartStages)
            compare(stage.m_Category, stored.*stage.m_FileScript, part->StageScript(stage.m_Category));
    }
    auto name = [](const ScriptEntry* entry) { return entry ? entry->m_Name : std::string("(none)"); };
    reporter.Info("Structure: " + name(project->m_StructureScript) + ", seed " +
                  std::to_string(project->m_StructureSeed));
    reporter.Info("Arrangement: " + name(project->m_ArrangementScript) + ", seed " +
                  std::to_string(project->m_ArrangementSeed));
    return project;
}

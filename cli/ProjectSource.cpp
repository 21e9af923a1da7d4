#include "cli/ProjectSource.h"

#include "app/App.h"
#include "cli/CliSession.h"
#include "cli/Reporter.h"
#include "cli/ScriptChoice.h"
#include "cli/SeedDrawer.h"
#include "pipeline/Project.h"
#include "script/ScriptCategory.h"

bool ProjectSource::ResolveScripts(CliSession& session, const CliNewProject& choice, Reporter& reporter,
                                   Scripts& scripts, std::string& error)
{
    const ScriptCatalogue& catalogue = session.GetApp().m_Scripts;
    scripts.m_Structure = ScriptChoice::Resolve(catalogue, Structure, choice.m_Structure, reporter, error);
    if (!scripts.m_Structure)
        return false;
    scripts.m_Arrangement = ScriptChoice::Resolve(catalogue, Arrangement, choice.m_Arrangement, reporter, error);
    return scripts.m_Arrangement != nullptr;
}

Project* ProjectSource::New(CliSession& session, const CliNewProject& choice, Reporter& reporter, std::string& error)
{
    Scripts scripts;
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
    return App::Instance().m_Project == project ? project : nullptr;
}

Project* ProjectSource::Load(const std::string& path, std::string& error) { return Project::Load(path, error); }

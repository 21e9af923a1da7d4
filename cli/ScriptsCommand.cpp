/*
 * Lists the catalogue on the reporter's info stream: for each category a heading with its folder
 * and count, then its scripts in catalogue order. The files that failed to load follow, each with
 * its own message lines indented below it.
 */
#include "cli/ScriptsCommand.h"

#include "app/App.h"
#include "catalogue/ScriptCategory.h"
#include "cli/CliSession.h"
#include "cli/ExitStatus.h"
#include "cli/Reporter.h"

int ScriptsCommand::Run(CliSession& session, Reporter& reporter)
{
    const ScriptCatalogue& catalogue = session.GetApp().Scripts();
    for (int category = 0; category < kScriptCategoryCount; ++category) {
        const ScriptCategoryInfo& info = CategoryInfo(category);
        const int count = catalogue.Count(category);
        reporter.Info(std::string(info.m_DisplayName) + " (scripts/" + info.m_Folder + "): " + std::to_string(count) +
                      (count == 1 ? " script" : " scripts"));
        for (int i = 0; i < count; ++i) {
            const ScriptEntry* entry = catalogue.At(category, i);
            reporter.Info("  " + entry->m_Name + " - " + entry->m_Description);
        }
    }
    const auto& failures = session.Failures();
    // The heading for failures is left out when there are none.
    if (failures.empty())
        return kExitOk;
    reporter.Info("Failed to load: " + std::to_string(failures.size()) + (failures.size() == 1 ? " file" : " files"));
    for (const CliSession::LoadFailure& failure : failures) {
        reporter.Info(std::string("  ") + CategoryInfo(failure.m_Category).m_Folder + "/" + failure.m_File);
        for (const std::string& line : failure.m_Lines)
            reporter.Info("    " + line);
    }
    // Failed files are part of the listing, not a failure of the command, so the status is the
    // same as without them.
    return kExitOk;
}

/*
 * Gets a project by loading or making it, reports it and writes its outputs, and turns the first
 * failure or interruption on the way into the exit status.
 */
#include "cli/NewCommand.h"

#include "cli/CliSession.h"
#include "cli/ExitStatus.h"
#include "cli/InterruptHandler.h"
#include "cli/ProjectSource.h"
#include "cli/Reporter.h"
#include "cli/SongOutputs.h"
#include "cli/SongReport.h"

int NewCommand::Run(const CliOptions& options, CliSession& session, Reporter& reporter)
{
    std::string error;
    Project* project = options.m_Command == CliCommand::Load
                           ? ProjectSource::Load(options.m_ProjectFile, reporter, error)
                           : ProjectSource::New(session, options.m_New, reporter, error);
    if (!project) {
        reporter.Error(error);
        return kExitFailure;
    }
    // A signal that came while the project was being made ends the run before the report and the
    // outputs.
    if (InterruptHandler::Requested())
        return kExitInterrupted;
    SongReport::Print(*project, reporter);
    switch (SongOutputs::Write(*project, options.m_Outputs, session.FrontEnd(), reporter)) {
    case SongOutputs::Result::Written: return kExitOk;
    case SongOutputs::Result::Interrupted: return kExitInterrupted;
    case SongOutputs::Result::Failed: break;
    }
    return kExitFailure;
}

// kantrix-cli: the command-line front end on the Kantrix core.
#include "base/Log.h"
#include "catalogue/ScriptCategory.h"
#include "cli/BatchCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/CliSession.h"
#include "cli/CommandLine.h"
#include "cli/DevicesCommand.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "cli/InterruptHandler.h"
#include "cli/NewCommand.h"
#include "cli/OutputFile.h"
#include "cli/PlayCommand.h"
#include "cli/Reporter.h"
#include "cli/ScriptsCommand.h"
#include "cli/SongOutputs.h"
#include "output/LibraryMessages.h"
#include "output/SoundFont.h"
#include "pipeline/StageWorkers.h"

#include <cstdio>
#include <exception>

namespace {

int RunCommand(const CliOptions& options)
{
    Reporter reporter;
    // The tool's own lines must not mix with data written to standard output.
    const CliOutputs& outputs = options.m_Outputs;
    bool dataOnStdout = false;
    for (const std::string* target :
         {&outputs.m_Midi, &outputs.m_Wav, &outputs.m_Save, &outputs.m_Json, &outputs.m_MusicXml})
        dataOnStdout = dataOnStdout || OutputFile::IsStandardOutput(*target);
    reporter.SetInfoToStderr(dataOnStdout);

    std::string error;
    if (!SongOutputs::Check(options.m_Outputs, error)) {
        std::fprintf(stderr, "kantrix-cli %s: %s\n", CommandLine::CommandName(options.m_Command), error.c_str());
        return kExitUsage;
    }
    if (!options.m_SoundFont.empty())
        SetSoundFontCandidates({options.m_SoundFont});

    InterruptHandler::Install();
    LibraryMessages::RouteToLog();
    if (options.m_Command == CliCommand::Devices)
        return DevicesCommand::Run(reporter);

    CliFrontEnd frontEnd(options.m_Verbose);
    frontEnd.SetBeforePrint([&reporter] { reporter.BeforePrint(); });
    CliSession session(frontEnd);
    if (!session.Start(error)) {
        reporter.Error(error);
        return kExitFailure;
    }
    session.LoadScripts();
    // A failed build has shown its message box; the other failures only reach the
    // log and the Output page's list, so they are said here, once each.
    for (const CliSession::LoadFailure& failure : session.Failures()) {
        if (!failure.m_BoxShown)
            reporter.Warning(std::string(CategoryInfo(failure.m_Category).m_Folder) + "/" + failure.m_File +
                             " was not loaded" + (failure.m_Lines.empty() ? "" : ": " + failure.m_Lines.back()));
    }
    if (InterruptHandler::Requested())
        return kExitInterrupted;

    int status = kExitFailure;
    switch (options.m_Command) {
    case CliCommand::New:
    case CliCommand::Load: status = NewCommand::Run(options, session, reporter); break;
    case CliCommand::Play: status = PlayCommand::Run(options, session, reporter); break;
    case CliCommand::Scripts: status = ScriptsCommand::Run(session, reporter); break;
    case CliCommand::Batch: status = BatchCommand::Run(options, session, reporter); break;
    default: break;
    }
    // The application object outlives main; it must not reach this front end then.
    frontEnd.Detach();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLine::Result parsed = CommandLine::Parse(argc, argv);
    if (!parsed.m_Ok) {
        std::fprintf(stderr, "%s\n", parsed.m_Error.c_str());
        return kExitUsage;
    }
    const CliOptions& options = parsed.m_Options;
    if (options.m_Command == CliCommand::Help) {
        std::fputs(HelpText::For(options.m_HelpTopic).c_str(), stdout);
        return kExitOk;
    }
    if (options.m_Command == CliCommand::Version) {
        std::fputs(HelpText::Version().c_str(), stdout);
        return kExitOk;
    }
    if (options.m_BatchWorker > 0) {
        Log::SetFileName("log-worker-" + std::to_string(options.m_BatchWorker) + ".txt");
        // The batch already keeps every core busy with one worker process each: no stage workers.
        SetStageWorkers(1);
    }
    try {
        const int status = RunCommand(options);
        // The commands say "interrupted"; the status tells which signal asked.
        return status == kExitInterrupted ? InterruptHandler::ExitStatus() : status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Error: unexpected failure\n");
    }
    return kExitFailure;
}

#pragma once
// Writes the outputs a command asked for (project file, MIDI file, JSON
// summary, audio) of the current project: all or none. Every file is first
// written beside its target; only when all of them are complete do they
// replace their targets, so a failure or Ctrl-C never leaves a partial file.
#include "cli/CliOptions.h"

#include <functional>
#include <string>

class CliFrontEnd;
class Project;
class Reporter;

class SongOutputs {
public:
    enum class Result { Written, Failed, Interrupted };

    // Checks the outputs' form before anything runs: no two outputs at one path.
    static bool Check(const CliOutputs& outputs, std::string& error);
    // Writes them; on failure one error line has been printed (by the core's message
    // box or here). With `announce`, each written file is reported with `reporter.Info`.
    // `beforeCommit` runs once every file is complete, just before the first target is
    // replaced; when it answers false (having said why) nothing is replaced.
    static Result Write(Project& project, const CliOutputs& outputs, CliFrontEnd& frontEnd, Reporter& reporter,
                        bool announce = true, const std::function<bool()>& beforeCommit = {});
};

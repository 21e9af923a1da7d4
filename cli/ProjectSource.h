#pragma once
// Makes the application's current project: a new one as the new-project
// dialog makes it (full pipeline), or one loaded from a project file.
#include "cli/CliOptions.h"

#include <string>

class CliSession;
class Project;
class Reporter;
struct ScriptEntry;

class ProjectSource {
public:
    // The two song-level scripts of a new project, resolved once (batch reuses them).
    struct Scripts {
        ScriptEntry* m_Structure = nullptr;
        ScriptEntry* m_Arrangement = nullptr;
    };
    static bool ResolveScripts(CliSession& session, const CliNewProject& choice, Reporter& reporter, Scripts& scripts,
                               std::string& error);

    // A new current project; the seeds taken (given or drawn) are reported. Null with
    // `error` when a category has no script.
    static Project* New(CliSession& session, const CliNewProject& choice, Reporter& reporter, std::string& error);
    // The same with seeds and scripts already settled, reporting nothing.
    static Project* New(const Scripts& scripts, int32_t structureSeed, int32_t arrangementSeed);
    // The project of a file, regenerated; null with `error` naming the file. Its
    // scripts and seeds are reported, and so is every script name of the file that
    // was not loaded and gave way to the closest one (the song then differs).
    static Project* Load(const std::string& path, Reporter& reporter, std::string& error);
};

#pragma once
// Script edits followed while the song plays: which scripts the current project
// uses, whether one was saved, and what a save does: the scripts are rebuilt and
// the song regenerated here, on the core thread, while the playback thread plays
// on; the new music is handed to the player, which takes it at the next bar line
// (output/SongPlayback.h); a script that does not build leaves the old music
// playing. What happened reaches the front end as FrontEnd::ScriptEditFollowed.
//
// App owns one and forwards its control surface (SetFollowScriptEdits,
// PollScriptEdits, ScriptEditsSaved) to it. Threads: the core thread only.
#include "base/FrontEnd.h"
#include "script/ScriptWatch.h"

#include <angelscript.h>

#include <string>
#include <vector>

class Player;
class Project;
class ScriptCatalogue;

class ScriptEditFollower {
public:
    // What Poll works on: App's own.
    struct Core {
        Project* m_Project;
        ScriptCatalogue& m_Scripts;
        AngelScript::asIScriptEngine* m_Engine;
        const WindowHandle* m_MainWindow;
        Player& m_Player;
    };

    void SetOn(bool on);
    bool IsOn() const { return m_On; }

    // App::PollScriptEdits.
    bool Poll(const Core& core);
    // App::ScriptEditsSaved.
    bool Saved(const Core& core);

private:
    // Whether the song plays and follows; the watch then covers the scripts it uses.
    bool Watching(const Core& core);
    bool ReportTakeOvers(Player& player);
    bool FollowSaves(const Core& core, const std::vector<ScriptWatch::Save>& saves);
    static void Report(const FollowReport& report);

    bool m_On = false;
    ScriptWatch m_Watch;
    // The play and project the watch was made for: a new play (or a new project) may
    // use other scripts.
    unsigned m_WatchedStart = 0;
    const Project* m_WatchedProject = nullptr;
    bool m_HasWatch = false;
    // The scripts whose saves made the music offered and not yet reported as taken.
    std::vector<std::string> m_Offered;
};

/*
 * Poll drives the work: it first reports music the player has taken or refused, then looks for new
 * saves and passes them to FollowSaves, which rebuilds, regenerates and offers the result to the
 * player. Watching gates this second step and keeps the watch matched to the running play and
 * project. The two steps are linked by m_Offered: names noted when music is offered are read back
 * by ReportTakeOvers in a later poll.
 */
#include "app/ScriptEditFollower.h"

#include "base/Log.h"
#include "base/ThreadCheck.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptEntry.h"
#include "model/Song.h"
#include "output/Player.h"
#include "output/SongPlayback.h"
#include "output/TempoCheck.h"
#include "pipeline/Project.h"
#include "script/EngineMessage.h"
#include "script/ScriptLoader.h"

#include <algorithm>

namespace {

// The scripts a project uses, in catalogue order.
std::vector<ScriptEntry*> ScriptsInUse(const Project& project, const ScriptCatalogue& scripts)
{
    std::vector<ScriptEntry*> used;
    for (int category = 0; category < kScriptCategoryCount; ++category)
        for (int i = 0; i < scripts.Count(category); ++i)
            if (ScriptEntry* entry = scripts.At(category, i); project.UsesScript(entry))
                used.push_back(entry);
    return used;
}

std::string Names(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The clock's part and bar as the play position counts them (the lead-in bar -1, -1).
void DisplayPosition(int part, int bar, FollowReport& report)
{
    // Only part 0 is shifted, because its bar 0 is the lead-in: clock (0, 3) is shown as part 0,
    // bar 2, and (0, 0) as -1, -1, while (2, 3) stays as it is.
    if (part != 0) {
        report.m_Part = part;
        report.m_Bar = bar;
    } else if (bar >= 1) {
        report.m_Part = 0;
        report.m_Bar = bar - 1;
    } else {
        report.m_Part = -1;
        report.m_Bar = -1;
    }
}

}  // namespace

void ScriptEditFollower::SetOn(bool on)
{
    if (m_On == on)
        return;
    m_On = on;
    // Watched afresh when turned on: the scripts' builds may have moved on meanwhile.
    m_HasWatch = false;
    // The names in m_Offered are kept, so music offered before following was turned off is still
    // reported with its scripts when the player takes it.
    m_Watch.Clear();
    Log::Write(on ? "Following script edits" : "Not following script edits");
}

void ScriptEditFollower::Report(const FollowReport& report)
{
    if (FrontEnd* frontEnd = CurrentFrontEnd())
        frontEnd->ScriptEditFollowed(report);
}

bool ScriptEditFollower::Watching(const Core& core)
{
    Project* project = core.m_Project;
    if (!m_On || !project || !project->m_Song || !IsPlaying(*project->m_Song))
        return false;
    if (!m_HasWatch || m_WatchedStart != core.m_Player.Starts() || m_WatchedProject != project) {
        m_Watch.Watch(ScriptsInUse(*project, core.m_Scripts));
        m_WatchedStart = core.m_Player.Starts();
        m_WatchedProject = project;
        m_HasWatch = true;
    } else {
        // A script the song no longer uses (another was chosen on a page) may have been
        // removed from the catalogue since the watch was made.
        m_Watch.KeepOnly(core.m_Scripts);
    }
    return true;
}

bool ScriptEditFollower::Saved(const Core& core) { return Watching(core) && !m_Watch.Saved().empty(); }

bool ScriptEditFollower::ReportTakeOvers(Player& player)
{
    const std::vector<MusicTakeOver> taken = player.TakeReleasedMusic();
    for (const MusicTakeOver& t : taken) {
        FollowReport report;
        report.m_Scripts = m_Offered;
        switch (t.m_Release) {
        case ScoreRelease::Replaced:
            report.m_Outcome = FollowOutcome::Swapped;
            DisplayPosition(t.m_Part, t.m_Bar, report);
            break;
        case ScoreRelease::ReplacedAtPart:
            report.m_Outcome = FollowOutcome::FromPartStart;
            DisplayPosition(t.m_Part, t.m_Bar, report);
            break;
        case ScoreRelease::Refused:
            report.m_Outcome = FollowOutcome::Stopped;
            report.m_Part = t.m_Part;
            report.m_Bar = -1;
            break;
        }
        Report(report);
    }
    // While newer music still waits, its names must survive for its own report.
    if (!taken.empty() && !NewerMusicWaits())
        m_Offered.clear();
    return !taken.empty();
}

bool ScriptEditFollower::Poll(const Core& core)
{
    KANTRIX_ASSERT_UI_THREAD();
    // Runs before the Watching check, which fails once the song has ended or following is off; a
    // take-over from before that would otherwise go unreported.
    bool reported = ReportTakeOvers(core.m_Player);
    if (!Watching(core))
        return reported;
    const std::vector<ScriptWatch::Save> saves = m_Watch.Saved();
    if (saves.empty())
        return reported;
    // FollowSaves stands on the left of the ||, since the other order would skip the saves
    // whenever a take-over had been reported.
    return FollowSaves(core, saves) || reported;
}

// Needs Watching to have returned true in the same poll, because project and song are dereferenced
// here. Returns whether a report was sent: false only when the player no longer takes the offer.
bool ScriptEditFollower::FollowSaves(const Core& core, const std::vector<ScriptWatch::Save>& saves)
{
    Project& project = *core.m_Project;
    Song& song = *project.m_Song;
    FollowReport report;
    bool structure = false;
    for (const ScriptWatch::Save& save : saves) {
        report.m_Scripts.push_back(save.m_Entry->m_Name);
        structure = structure || save.m_Entry == project.m_StructureScript;
        // Built or not, this save is not tried again.
        m_Watch.Tried(save.m_Entry, save.m_Time);
    }
    Log::Write("Following script edits: %s saved", Names(report.m_Scripts).c_str());

    FrontEnd* frontEnd = CurrentFrontEnd();
    if (frontEnd)
        frontEnd->StorePages();

    // Every changed script is rebuilt, as at an update; only the song's own decide
    // whether its music changes.
    ScriptLoader(core.m_Engine, core.m_Scripts, core.m_MainWindow).UpdateScripts();
    std::vector<std::string> failed;
    // The result of UpdateScripts is not used, as it also covers scripts outside this song. A
    // script counts as failed while its m_LastWrite is older than the save: saved at 10:05 with
    // m_LastWrite still 10:00, it did not build.
    for (const ScriptWatch::Save& save : saves)
        if (save.m_Entry->m_LastWrite < save.m_Time)
            failed.push_back(save.m_Entry->m_Name);
    if (!failed.empty()) {
        report.m_Outcome = FollowOutcome::Kept;
        report.m_Reason = Names(failed) + (failed.size() == 1 ? " does" : " do") + " not build";
        Log::Write("Following script edits: %s; the song plays on unchanged", report.m_Reason.c_str());
        Report(report);
        return true;
    }

    // Reached only when every saved script has built, so a failed one leaves the structure and the
    // generated music as they were. The structure is remade first so that RunScripts works on the
    // new one.
    if (structure) {
        project.RemakeStructure();
        report.m_StructureRemade = true;
    }
    project.RunScripts(true);

    const int length = project.LengthSeconds();
    if (frontEnd) {
        frontEnd->ShowLength(length / 60, length % 60);
        frontEnd->SongRegenerated();
    }
    // The regenerated song may use other scripts (a render script the arrangement names now).
    m_Watch.Watch(ScriptsInUse(project, core.m_Scripts));

    // By now the project already holds the new song and the front end has its length; Kept refers
    // here only to the music being played.
    if (const auto refusal = FindUnplayableTempo(song)) {
        report.m_Outcome = FollowOutcome::Kept;
        report.m_Reason = *refusal;
        EngineMessagef(MessageKind::Information, "%s", refusal->c_str());
        Log::Write("Following script edits: the new song cannot be played; the old one plays on");
        Report(report);
        return true;
    }
    if (!core.m_Player.OfferNewerMusic(song)) {
        // It ended while the song was made: the next play has the new music anyway.
        Log::Write("Following script edits: the song ended before its new music was ready");
        return false;
    }
    // Names add up across offers until the player takes the music: with A already waiting, a save
    // of A and B gives A, B, each once.
    for (const std::string& name : report.m_Scripts)
        if (std::find(m_Offered.begin(), m_Offered.end(), name) == m_Offered.end())
            m_Offered.push_back(name);
    report.m_Outcome = FollowOutcome::Waiting;
    Report(report);
    return true;
}

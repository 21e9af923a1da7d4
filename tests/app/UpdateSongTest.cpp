// App::UpdateSong on the fixture program folder: its steps in order, the
// regeneration with what the pages stored, and a failed script rebuild that
// leaves the song as it was.
#include "pipeline/PipelineTestApp.h"

#include "catalogue/ScriptCategory.h"
#include "output/SongPlayback.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace pipeline_test;

// Stores an edit into the project when asked, as a page would, and notes
// the log line written just before it was asked.
class PagesFrontEnd : public testing_support::RecordingFrontEnd {
public:
    void StorePages() override
    {
        ++m_Stored;
        const auto lines = m_Log.Lines();
        m_LastLineBeforeStore = lines.empty() ? "" : lines.back();
        if (m_Transpose >= 0)
            App::Instance().CurrentProject()->m_Song->m_Parts[1]->m_Transpose = m_Transpose;
    }

    LogSince m_Log;
    int m_Stored = 0;
    int m_Transpose = -1;
    std::string m_LastLineBeforeStore;
};

// Rewrites a script file with a modification time safely after its last build.
void Rewrite(const ScriptEntry& entry, const std::string& text)
{
    testing_support::WriteFile(entry.m_Path, text);
    static int step = 0;
    std::filesystem::last_write_time(entry.m_Path,
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10 + ++step));
}

TEST(UpdateSong, StepsInOrderThenRegeneratesWithTheStoredEdits)
{
    Project* project = NewCurrentProject("abacus", 100, "band", 101);
    const std::string before = Snapshot(*project->m_Song);
    ASSERT_EQ(project->m_Song->m_Parts[1]->m_UniquePart, 1);

    PagesFrontEnd frontEnd;
    frontEnd.m_Transpose = (project->m_Song->m_Parts[1]->m_Transpose + 4) % 12;
    LogSince log;
    ASSERT_TRUE(App::Instance().UpdateSong());

    std::string missing;
    EXPECT_TRUE(log.InOrder(
        {"UPDATING SONG...", "end nastapil... zaraz???", "end nastapil...",
         "MESSAGE FROM SCRIPT ENGINE: Updating scripts...", "MESSAGE FROM SCRIPT ENGINE: Updating scripts... DONE",
         "Running scripts...", "Generating project arrangement..."},
        &missing))
        << missing;
    EXPECT_EQ(frontEnd.m_Stored, 1);
    EXPECT_EQ(frontEnd.m_LastLineBeforeStore, "end nastapil...");
    EXPECT_GE(frontEnd.m_ResetPlayControls, 1);
    const int length = project->LengthSeconds();
    EXPECT_EQ(frontEnd.m_Length,
              "Length: " + std::to_string(length / 60) + " mins " + std::to_string(length % 60) + " sec");
    EXPECT_TRUE(App::Instance().IsRunning());  // idle until playback starts
    App::Instance().StopPlaybackThread();

    // The stored transpose reached the music: part 1's notes moved, the rest stayed.
    const Song& song = *project->m_Song;
    EXPECT_EQ(song.m_Parts[1]->m_Transpose, frontEnd.m_Transpose);
    EXPECT_NE(Snapshot(song), before);
    EXPECT_EQ(EventsText(song.m_Parts[0]->m_Events).size() > 0, true);
    ASSERT_EQ(song.m_Tracks.size(), 3u);
}

TEST(UpdateSong, FailedRebuildKeepsTheSongAndReportsFailure)
{
    Project* project = NewCurrentProject("abacus", 200, "band", 201);
    const std::string before = Snapshot(*project->m_Song);
    ScriptEntry* melody = Script(Melody, "walk");
    ASSERT_NE(melody, nullptr);
    const std::string good = testing_support::ReadFile(melody->m_Path);

    PagesFrontEnd frontEnd;
    Rewrite(*melody, "void CreateMelody(UniquePart@ u) { this does not build }");
    LogSince log;
    EXPECT_FALSE(App::Instance().UpdateSong());
    EXPECT_TRUE(log.Has("MESSAGE FROM SCRIPT ENGINE: Changes detected in script: walk"));
    EXPECT_FALSE(log.Has("Running scripts..."));
    EXPECT_EQ(Snapshot(*project->m_Song), before);
    EXPECT_EQ(frontEnd.m_Length, "Length: 0 mins 0 sec");
    EXPECT_FALSE(App::Instance().IsRunning());

    // Mended, the next update rebuilds it and regenerates the same song.
    Rewrite(*melody, good);
    EXPECT_TRUE(App::Instance().UpdateSong());
    App::Instance().StopPlaybackThread();
    EXPECT_EQ(Snapshot(*project->m_Song), before);
}

TEST(UpdateSong, WhilePlayingStopsPlaybackFirst)
{
    Project* project = NewCurrentProject("abacus", 300, "band", 301);
    App& app = App::Instance();
    ASSERT_TRUE(app.UpdateSong());
    ASSERT_TRUE(app.PlayCurrentSong());
    ASSERT_TRUE(IsPlaying(*project->m_Song));

    PagesFrontEnd frontEnd;
    LogSince log;
    ASSERT_TRUE(app.UpdateSong());
    // The playing thread ended (and lowered the playing flag) before the pages stored.
    EXPECT_TRUE(log.InOrder({"UPDATING SONG...", "end nastapil... zaraz???", "ending thread proc", "end nastapil...",
                             "Running scripts..."}));
    EXPECT_EQ(frontEnd.m_LastLineBeforeStore, "end nastapil...");
    EXPECT_FALSE(IsPlaying(*project->m_Song));
    EXPECT_GE(frontEnd.m_ResetPlayControls, 1);
    EXPECT_TRUE(app.IsRunning());  // restarted, idle
    app.StopPlaybackThread();
}

TEST(UpdateSong, DeletingTheCurrentProjectEndsPlaybackBeforeTheSongGoes)
{
    Project* project = NewCurrentProject("abacus", 400, "band", 401);
    App& app = App::Instance();
    ASSERT_TRUE(app.UpdateSong());
    ASSERT_TRUE(app.PlayCurrentSong());
    ASSERT_TRUE(app.IsRunning());

    delete project;  // not through App::SetProject
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.CurrentProject(), nullptr);
}

TEST(UpdateSong, WithoutProjectOnlyUpdatesTheScripts)
{
    TestApp();
    App::Instance().SetProject(nullptr);
    testing_support::RecordingFrontEnd frontEnd;
    EXPECT_TRUE(App::Instance().UpdateSong());
    App::Instance().StopPlaybackThread();
    EXPECT_EQ(frontEnd.m_Length, "Length: 0 mins 0 sec");
}

}  // namespace

// Saving and loading whole projects: the loaded project regenerates the
// saved song from its stored structure, and a bad file changes nothing.
#include "pipeline/PipelineTestApp.h"

#include "base/Scale.h"
#include "catalogue/ScriptCategory.h"
#include "model/ProjectFile.h"

#include <gtest/gtest.h>

namespace {

using namespace pipeline_test;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The song is turned into text before saving and compared with the text of the loaded song, so one
// comparison covers the tempo, parts, events, tracks and render data that Snapshot prints.
TEST(ProjectLoad, LoadedProjectRegeneratesTheSavedSong)
{
    TempDir dir;
    Project* saved = NewCurrentProject("abacus", 555, "band", 556);
    // Snapshot prints none of these three texts, so each is checked by itself after loading; the
    // empty notes cover a text of length zero.
    saved->m_Title = "My song";
    saved->m_Author = "Me";
    saved->m_Notes = "";
    const std::string song = Snapshot(*saved->m_Song);
    std::string error;
    ASSERT_TRUE(saved->Save((dir / "a.ktr").string(), error)) << error;

    // Constructed only after the first project was generated and saved, so the log lines of that
    // generation lie before its start and cannot disturb the checks below.
    LogSince log;
    Project* loaded = Project::Load((dir / "a.ktr").string(), error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(App::Instance().CurrentProject(), loaded);
    EXPECT_EQ(Snapshot(*loaded->m_Song), song);
    EXPECT_EQ(loaded->m_Title, "My song");
    EXPECT_EQ(loaded->m_Author, "Me");
    EXPECT_EQ(loaded->m_Notes, "");
    EXPECT_EQ(Name(loaded->m_StructureScript), "abacus");
    EXPECT_EQ(loaded->m_StructureSeed, 555);
    EXPECT_EQ(loaded->m_ArrangementSeed, 556);
    EXPECT_TRUE(log.InOrder({"Creating new project (load) ...", "Project Load...", "Running scripts...",
                             "Generating project arrangement..."}));
    // The structure has to come from the file; running its stage again would log this line.
    EXPECT_FALSE(log.Has("Generating project structure..."));

    // Save, load, save: the same bytes.
    ASSERT_TRUE(loaded->Save((dir / "b.ktr").string(), error)) << error;
    // Comparing bytes also catches a stored value that changes on loading but that Snapshot does
    // not print.
    EXPECT_EQ(ReadFile(dir / "b.ktr"), ReadFile(dir / "a.ktr"));
}

TEST(ProjectLoad, StoredTempoAndStructureStayAndNamesFindTheClosestScript)
{
    // No project is created first here, so the scripts must be loaded explicitly before Load looks
    // up their names.
    TestApp();
    ProjectFile file;
    file.m_Title = "Hand made";
    file.m_StructureScript = "abacus";
    file.m_StructureSeed = 1;
    file.m_ArrangementScript = "bandd";  // renamed since: the closest name is taken
    file.m_ArrangementSeed = 2;
    file.m_Tempo = 77;  // a tempo the structure stage would have to draw
    ProjectFile::UniquePartRecord u;
    u.m_Metrum = 3;
    // Also an inexact name: it has to resolve to "four bars", as checked below.
    u.m_StructureScript = "four bar";
    u.m_RhythmScript = "beats";
    u.m_HarmonyScript = "chords";
    u.m_MelodyScript = "walk";
    u.m_OrnamentationScript = "octaves";
    u.m_RhythmSeed = 17;
    file.m_UniqueParts = {u};
    ProjectFile::PartRecord p;
    p.m_Scale = "major (natural)";
    p.m_Transpose = 5;
    p.m_TempoFactor = 0.5;
    // A copy of p, so the two parts differ only in hint and scale.
    ProjectFile::PartRecord q = p;
    q.m_ArrHint = 3;
    q.m_Scale = "no such scale";
    file.m_Parts = {p, q};
    TempDir dir;
    std::string error;
    ASSERT_TRUE(file.Write(dir / "hand.ktr", error)) << error;

    // Has to exist before Load runs, because the message about the unknown scale is raised during
    // loading.
    testing_support::RecordingFrontEnd frontEnd;
    Project* loaded = Project::Load((dir / "hand.ktr").string(), error);
    ASSERT_NE(loaded, nullptr) << error;
    const Song& song = *loaded->m_Song;
    EXPECT_EQ(song.m_Tempo, 77);
    ASSERT_EQ(song.m_UniqueParts.size(), 1u);
    ASSERT_EQ(song.m_Parts.size(), 2u);
    EXPECT_EQ(Name(loaded->m_ArrangementScript), "band");
    EXPECT_EQ(Name(song.m_UniqueParts[0]->m_StructureScript), "four bars");
    EXPECT_EQ(song.m_UniqueParts[0]->m_Metrum, 3);
    EXPECT_EQ(song.m_UniqueParts[0]->m_RhythmSeed, 17);
    // The test puts no bar count into the record; the four bars come from running the inner
    // structure script that was found.
    EXPECT_EQ(song.m_UniqueParts[0]->GetBars(), 4);
    EXPECT_EQ(song.m_Parts[0]->m_Transpose, 5);
    // 0.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(song.m_Parts[0]->m_TempoFactor, 0.5);
    EXPECT_EQ(song.m_Parts[1]->m_ArrHint, 3);
    // An unknown scale: the lookup's own message, then the table's first scale.
    EXPECT_EQ(song.m_Parts[1]->GetScale(), ScaleAt(0)->m_Name);
    EXPECT_FALSE(frontEnd.Boxes().empty());
    // Generated from the stored structure: tracks with notes.
    ASSERT_EQ(song.m_Tracks.size(), 3u);
    EXPECT_FALSE(song.m_Tracks[0].m_Notes.empty());
}

TEST(ProjectLoad, BadFileLeavesTheCurrentProjectAsItWas)
{
    TempDir dir;
    Project* current = NewCurrentProject("abacus", 9, "band", 10);
    const std::string song = Snapshot(*current->m_Song);
    std::string error;
    ASSERT_TRUE(current->Save((dir / "good.ktr").string(), error)) << error;
    const std::string good = ReadFile(dir / "good.ktr");

    // Cut inside the last part's arrangement hint, just before its scale name.
    const size_t lastScale = 4 + current->m_Song->m_Parts[2]->GetScale().size();
    // Counts the name's characters plus four more bytes: a name of ten characters gives 14, and
    // the cut below then drops 16 bytes, the last two of them from the hint.
    struct Case {
        const char* name;
        // Only the end of the message; the check in the loop puts the common beginning and the
        // path before it.
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() - lastScale - 2), "file ends inside part 2"},
        {"empty", "", "file ends inside the header"},
    };
    for (const auto& c : cases) {
        const auto path = dir / (std::string(c.name) + ".ktr");
        WriteFile(path, c.bytes);
        // Cleared so that the message of the previous case cannot satisfy this one.
        error.clear();
        EXPECT_EQ(Project::Load(path.string(), error), nullptr) << c.name;
        EXPECT_EQ(error, "Can not load project " + path.string() + ": " + c.error) << c.name;
        EXPECT_EQ(App::Instance().CurrentProject(), current) << c.name;
        // The same pointer is not enough: the song behind it must also be unchanged by the failed
        // load.
        EXPECT_EQ(Snapshot(*current->m_Song), song) << c.name;
    }
    // The error text still holds the "empty" case's message here, but that lacks the phrase
    // searched for next, so a stale text cannot pass.
    EXPECT_EQ(Project::Load((dir / "missing.ktr").string(), error), nullptr);
    EXPECT_NE(error.find("can not open the file"), std::string::npos) << error;
    EXPECT_EQ(App::Instance().CurrentProject(), current);
}

TEST(ProjectLoad, ProjectFileOfAProjectHoldsItsChoices)
{
    const Project& project = *NewCurrentProject("abacus", 61, "band", 62);
    // Checks the record in memory, without writing a file.
    const ProjectFile file = project.ToFile();
    EXPECT_EQ(file.m_StructureScript, "abacus");
    EXPECT_EQ(file.m_StructureSeed, 61);
    EXPECT_EQ(file.m_ArrangementScript, "band");
    EXPECT_EQ(file.m_Tempo, project.m_Song->m_Tempo);
    ASSERT_EQ(file.m_UniqueParts.size(), 2u);
    // Index 1 rather than 0, so a record filled from the first unique part would show wherever the
    // two differ.
    const UniquePart& u = *project.m_Song->m_UniqueParts[1];
    EXPECT_EQ(file.m_UniqueParts[1].m_HarmonySeed, u.m_HarmonySeed);
    EXPECT_EQ(file.m_UniqueParts[1].m_StructureSeed, u.m_StructureSeed);
    // The record holds the script's name where the song holds a pointer to its entry.
    EXPECT_EQ(file.m_UniqueParts[1].m_StructureScript, u.m_StructureScript->m_Name);
    ASSERT_EQ(file.m_Parts.size(), 3u);
    EXPECT_EQ(file.m_Parts[1].m_UniquePart, 1);
    EXPECT_EQ(file.m_Parts[1].m_TempoFactor, project.m_Song->m_Parts[1]->m_TempoFactor);
    // Pins the value itself, since the comparison above would also hold if both sides were wrong;
    // it relies on the fixture structure giving part 1 this factor.
    EXPECT_DOUBLE_EQ(file.m_Parts[1].m_TempoFactor, 0.75);
    EXPECT_EQ(file.m_Parts[1].m_Scale, project.m_Song->m_Parts[1]->GetScale());
}

}  // namespace

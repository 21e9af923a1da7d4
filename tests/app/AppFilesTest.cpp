// The files of the control surface: each output stores the front end's edits
// first, then checks, writes through the safe writer and reports; one
// SongExport checks its song once for all the files written of it.
#include "pipeline/PipelineTestApp.h"

#include "app/SongExport.h"
#include "model/Part.h"
#include "output/SongMidiExport.h"
#include "output/SongScoreExport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace pipeline_test;
using testing_support::ReadFile;
using testing_support::TempDir;

// A page that stores its field (the title) into the project when asked.
class TitlePageFrontEnd : public testing_support::RecordingFrontEnd {
public:
    // Counts the call before looking for a project, so m_Stored also rises when no project is
    // current. The title goes into the project itself, which is how an output made after this call
    // can pick it up.
    void StorePages() override
    {
        ++m_Stored;
        if (Project* project = App::Instance().CurrentProject())
            project->m_Title = m_Title;
    }

    std::string m_Title = "Typed into the page";
    int m_Stored = 0;
};

// The typed title is put nowhere but in the front end's field, so finding it in the saved file
// proves that the pages were stored before the project was written.
TEST(AppFiles, SavingStoresThePagesFirstAndSaysWhatFailed)
{
    App& app = TestApp();
    NewCurrentProject("abacus", 300, "band", 301);
    TitlePageFrontEnd frontEnd;
    TempDir dir;
    std::string error;
    ASSERT_TRUE(app.SaveProject((dir / "song.ktr").string(), error)) << error;
    EXPECT_EQ(frontEnd.m_Stored, 1);
    EXPECT_NE(ReadFile(dir / "song.ktr").find("Typed into the page"), std::string::npos);

    // A folder in the way: the reason comes back for the caller to show, and nothing is written.
    std::filesystem::create_directory(dir / "taken.ktr");
    EXPECT_FALSE(app.SaveProject((dir / "taken.ktr").string(), error));
    EXPECT_EQ(error, "Can not save project " + (dir / "taken.ktr").string() + ": it is a folder");
    EXPECT_TRUE(frontEnd.Boxes().empty());
}

TEST(AppFiles, TheExportsWriteWhatTheOutputLayerWrites)
{
    App& app = TestApp();
    Project* project = NewCurrentProject("abacus", 310, "band", 311);
    TitlePageFrontEnd frontEnd;
    TempDir dir;
    std::string error;
    ASSERT_TRUE(app.ExportMidi((dir / "app.mid").string(), error));
    EXPECT_TRUE(error.empty());
    // Checked before the direct export below, so the count belongs to the App call alone: one
    // output asks the pages once.
    EXPECT_EQ(frontEnd.m_Stored, 1);
    ASSERT_TRUE(ExportMidi(*project->m_Song, (dir / "direct.mid").string()));
    // The files are compared byte for byte, so nothing in them may depend on the file name or the
    // moment of writing.
    EXPECT_EQ(ReadFile(dir / "app.mid"), ReadFile(dir / "direct.mid"));
    EXPECT_TRUE(frontEnd.Boxes().empty());
}

TEST(AppFiles, TheScoreCarriesThePagesTitleAndRefusesANameOfAnotherKind)
{
    App& app = TestApp();
    Project* project = NewCurrentProject("abacus", 330, "band", 331);
    TitlePageFrontEnd frontEnd;
    TempDir dir;
    std::string error;
    ASSERT_TRUE(app.ExportScore((dir / "app.musicxml").string(), error)) << error;
    EXPECT_EQ(frontEnd.m_Stored, 1);
    const std::string score = ReadFile(dir / "app.musicxml");
    EXPECT_NE(score.find("<work-title>Typed into the page</work-title>"), std::string::npos);
    // This has to come after the App export: StorePages has by then overwritten m_Title in the
    // project, and with the earlier title the two scores would differ.
    ASSERT_TRUE(ExportScore(*project->m_Song, {project->m_Title, project->m_Author}, (dir / "direct.xml").string()));
    EXPECT_EQ(score, ReadFile(dir / "direct.xml"));
    ASSERT_TRUE(app.ExportScore((dir / "app.mxl").string(), error));
    // An .mxl score is a ZIP archive, and a ZIP file with entries begins with these four bytes.
    // The extension alone picked the compressed form.
    EXPECT_EQ(ReadFile(dir / "app.mxl").substr(0, 4), "PK\x03\x04");

    // Another extension: said in `error` for the caller, no file, no box.
    EXPECT_FALSE(app.ExportScore((dir / "song.pdf").string(), error));
    EXPECT_EQ(error,
              "Can not write " + (dir / "song.pdf").string() + ": a score is written as .musicxml, .xml or .mxl");
    EXPECT_FALSE(std::filesystem::exists(dir / "song.pdf"));
    EXPECT_TRUE(frontEnd.Boxes().empty());
}

TEST(AppFiles, ASongThatCanNotPlayIsRefusedByEveryExportAndEachSaysSo)
{
    App& app = TestApp();
    Project* project = NewCurrentProject("abacus", 320, "band", 321);
    // A factor of zero brings the part's tempo to zero, which the message shows as 0.000. Index 0
    // here is "Part 1" in that text.
    project->m_Song->m_Parts[0]->m_TempoFactor = 0.0;
    TempDir dir;
    testing_support::WriteFile(dir / "old.mid", "an older file");
    testing_support::RecordingFrontEnd frontEnd;
    // One object serves all three exports, yet each refused call must show its own box, hence the
    // three boxes expected below.
    SongExport exports = app.ExportSong();
    std::string error;
    // The target already exists, so the refusal must come before the file is opened for writing,
    // or the older content would be lost.
    EXPECT_FALSE(exports.Midi((dir / "old.mid").string(), error));
    EXPECT_FALSE(exports.Audio((dir / "new.wav").string(), AudioExportOptions{}, nullptr, error));
    EXPECT_FALSE(exports.Score((dir / "new.musicxml").string(), ScoreFormat::Plain, "new.musicxml", error));
    EXPECT_TRUE(error.empty());  // said in the core's box
    const auto boxes = frontEnd.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "Error");
        // rfind with position 0 matches at the start alone, which makes this a prefix test; the
        // rest of the message is left open.
        EXPECT_EQ(box.text.rfind("Part 1 plays at 0.000 beats per minute", 0), 0u) << box.text;
    }
    EXPECT_EQ(ReadFile(dir / "old.mid"), "an older file");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.musicxml"));
}

TEST(AppFiles, WithoutASongNothingIsWrittenAndNothingIsSaid)
{
    testing_support::RecordingFrontEnd frontEnd;
    SongExport exports(nullptr);
    TempDir dir;
    // Filled beforehand so that the check below shows the failing call emptying the string, rather
    // than leaving it untouched.
    std::string error = "left over";
    EXPECT_FALSE(exports.Midi((dir / "x.mid").string(), error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(exports.SongTimeline(), nullptr);
    EXPECT_TRUE(frontEnd.Boxes().empty());
    // Looks at the whole folder instead of x.mid, so a temporary file left behind would fail the
    // test too.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace

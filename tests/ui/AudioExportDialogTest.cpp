// "Export to audio" from the window: the file type by extension with the
// loudness normalised and said afterwards, and a cancel pressed in the
// progress dialog that leaves no file, keeps an existing one and says nothing.
#include "app/SongExport.h"
#include "music/LibraryApp.h"
#include "output/OutputSong.h"
#include "ui/window/AudioExportDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

// Twenty seconds of a C major chord pulse on a piano, so the render reports progress
// several times.
std::unique_ptr<OutputSong> ChordSong()
{
    auto song = std::make_unique<OutputSong>(std::vector<PartShape>{{10, 4}});
    (*song).AddTrack("Piano");
    for (int beat = 4; beat < 44; ++beat)
        for (int pitch : {60, 64, 67})
            (*song).AddNote(0, beat, beat + 0.9, pitch, 90);
    return song;
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Presses Cancel in the progress dialog as soon as it is up.
void CancelWhenShown()
{
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w);
                progress && progress->objectName() == "audioExportProgress")
                progress->cancel();
    });
}

// `make screenshots` (or anyone) sets KANTRIX_SCREENSHOTS to a folder for the pictures:
// the progress dialog as soon as it is up.
void PictureWhenShown()
{
    const char* folder = std::getenv("KANTRIX_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    const QString path = QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("audio_export_progress.png"));
    QTimer::singleShot(0, [path] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w);
                progress && progress->objectName() == "audioExportProgress") {
                QDir().mkpath(QFileInfo(path).path());
                progress->grab().save(path);
            }
    });
}

class AudioExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachFrontEnd(&music_test::Boxes());
        m_Boxes = music_test::Boxes().Boxes().size();
    }

    std::vector<testing_support::RecordedBox> NewBoxes() const
    {
        auto boxes = music_test::Boxes().Boxes();
        return {boxes.begin() + static_cast<long>(m_Boxes), boxes.end()};
    }

    // The exports of the chord song, as the window hands them over for the current one.
    SongExport& Exports() { return m_Exports.emplace(m_Song->get()); }

    std::unique_ptr<OutputSong> m_Song = ChordSong();
    std::optional<SongExport> m_Exports;
    testing_support::TempDir m_Dir;
    size_t m_Boxes = 0;
};

TEST_F(AudioExportDialogTest, WritesTheTypeOfTheExtensionAndSaysTheLoudness)
{
    struct Case {
        const char* name;
        std::string magic;
    };
    for (const Case& c : {Case{"song.wav", "RIFF"}, Case{"song.flac", "fLaC"}, Case{"song.OGG", "OggS"}}) {
        SCOPED_TRACE(c.name);
        const auto path = m_Dir / c.name;
        m_Boxes = music_test::Boxes().Boxes().size();
        PictureWhenShown();
        ASSERT_TRUE(AudioExportDialog::Export(nullptr, Exports(), QString::fromStdString(path.string())));
        EXPECT_EQ(testing_support::ReadFile(path).substr(0, 4), c.magic);
        const auto boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Kantrix: Export");
        EXPECT_NE(boxes[0].text.find(c.name), std::string::npos);
        EXPECT_NE(boxes[0].text.find("Loudness -16.0 LUFS"), std::string::npos) << boxes[0].text;
    }
    // No progress dialog stays behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
}

TEST_F(AudioExportDialogTest, CancelLeavesNoFileAndKeepsAnExistingOne)
{
    const auto fresh = m_Dir / "fresh.flac";
    CancelWhenShown();
    EXPECT_FALSE(AudioExportDialog::Export(nullptr, Exports(), QString::fromStdString(fresh.string())));
    EXPECT_TRUE(FilesIn(m_Dir.Path()).empty());

    const auto existing = m_Dir / "existing.wav";
    testing_support::WriteFile(existing, "the take from yesterday");
    CancelWhenShown();
    EXPECT_FALSE(AudioExportDialog::Export(nullptr, Exports(), QString::fromStdString(existing.string())));
    EXPECT_EQ(testing_support::ReadFile(existing), "the take from yesterday");
    EXPECT_EQ(FilesIn(m_Dir.Path()), std::vector<std::string>{"existing.wav"});
    EXPECT_TRUE(NewBoxes().empty());  // a cancel is no failure to report
}

TEST_F(AudioExportDialogTest, UnknownExtensionIsSaidAndWritesNothing)
{
    const auto path = m_Dir / "song.mp3";
    EXPECT_FALSE(AudioExportDialog::Export(nullptr, Exports(), QString::fromStdString(path.string())));
    EXPECT_TRUE(FilesIn(m_Dir.Path()).empty());
    const auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_NE(boxes[0].text.find("unknown audio file type"), std::string::npos);
}

}  // namespace

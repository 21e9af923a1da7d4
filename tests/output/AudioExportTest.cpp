/*
 * Renders small songs to audio files and checks both the sound that comes out and what happens to
 * the target file when an export fails or is cancelled. The tests build an OutputSong, export it
 * into a TempDir, then read the file back or list the folder to catch leftovers. Message boxes are
 * captured by a RecordingFrontEnd, which has to exist before the export that shows them. Tests
 * that need the synthesizer skip when FindSoundFont finds nothing. The soundfont candidates, the
 * file size limit and the SIGXFSZ handler belong to the whole process, so a test that changes one
 * puts it back.
 */
#include "model/Song.h"
#include "output/Loudness.h"
#include "output/SongAudioExport.h"
#include "output/SoundFont.h"

#include "OutputSong.h"
#include "support/AudioFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include <sndfile.h>
#include <sys/resource.h>

using testing_support::ReadAudioSamples;
using testing_support::ReadFile;
using testing_support::RecordingFrontEnd;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The caller must make sure that four bytes exist at this offset, since nothing is checked here.
// Copying with memcpy also works at offsets that are not aligned for a uint32_t.
uint32_t U32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);  // little-endian machine, little-endian file
    return v;
}

uint16_t U16(const std::string& b, size_t at)
{
    uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Directory iteration has no defined order, so the names are sorted to compare equal to a fixed
// list. Subfolders are listed by name but not entered.
std::vector<std::string> FolderEntries(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Restores the standard soundfont places when a test replaced them.
struct SoundFontPlaces {
    // A failed ASSERT returns from the test body at once; a destructor still runs on that path, so
    // later tests do not inherit the replaced list.
    ~SoundFontPlaces() { SetSoundFontCandidates({}); }
};

}  // namespace

TEST(ExportAudio, RendersTheSongToStereo16BitWav)
{
    if (!FindSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    TempDir dir;
    OutputSong song({{2, 4}});
    song.AddTrack("Piano");
    song.AddNote(0, 4.0, 6.0, 60, 110);
    song.AddNote(0, 6.0, 8.0, 64, 110);
    const auto path = dir / "song.wav";
    ASSERT_TRUE(ExportAudio(*song, path.string()));

    const std::string wav = ReadFile(path);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    // The chunk is searched for because other chunks may stand before it. Its fields start 8 bytes
    // in, after the four-letter id and the 32-bit size: format tag at 8, channels at 10, sample
    // rate at 12, bits at 22.
    const size_t fmt = wav.find("fmt ");
    ASSERT_NE(fmt, std::string::npos);
    EXPECT_EQ(U16(wav, fmt + 8), 1);   // PCM
    EXPECT_EQ(U16(wav, fmt + 10), 2);  // stereo
    EXPECT_EQ(U32(wav, fmt + 12), 44100u);
    EXPECT_EQ(U16(wav, fmt + 22), 16);  // bits per sample
    const size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    // A stereo 16-bit frame takes 4 bytes, so a data size of 882000 would be 220500 frames, or 5
    // seconds.
    const double seconds = U32(wav, data + 4) / 4.0 / 44100.0;
    // The notes end at beat 8 (4 s); the synthesizer's release tail follows.
    EXPECT_GT(seconds, 4.5);
    EXPECT_LT(seconds, 8.0);
    EXPECT_NE(wav.find_first_not_of('\0', data + 8), std::string::npos);  // not silence
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"song.wav"});
}

TEST(ExportAudio, WithoutSoundfontFailsClearlyAndLeavesTheTargetAlone)
{
    SoundFontPlaces restore;
    RecordingFrontEnd frontEnd;
    TempDir dir;
    // The only candidate is a file that does not exist, so this test gives the same result on
    // machines with and without a soundfont.
    SetSoundFontCandidates({dir / "nowhere.sf2"});
    OutputSong song({{2, 4}});
    const auto path = dir / "song.wav";
    WriteFile(path, "earlier render");
    EXPECT_FALSE(ExportAudio(*song, path.string()));
    ASSERT_EQ(frontEnd.Boxes().size(), 1u);
    EXPECT_EQ(frontEnd.Boxes()[0].caption, "Error");
    // Calling rfind with position 0 tests for a prefix, which leaves the rest of the message free
    // to change.
    EXPECT_EQ(frontEnd.Boxes()[0].text.rfind("Can not export audio: no General MIDI soundfont found", 0), 0u);
    EXPECT_EQ(ReadFile(path), "earlier render");
}

TEST(ExportAudio, UnwritableFolderFailsWithoutLeavingAFile)
{
    if (!FindSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    RecordingFrontEnd frontEnd;
    TempDir dir;
    OutputSong song({{1, 4}});
    const auto path = dir / "missing" / "song.wav";
    EXPECT_FALSE(ExportAudio(*song, path.string()));
    ASSERT_EQ(frontEnd.Boxes().size(), 1u);
    EXPECT_EQ(frontEnd.Boxes()[0].text, "Can not open file " + path.string());
    EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

// The renderer fills the writer's temporary file by its name: a full disk half-way
// keeps the earlier render, and a render that completes replaces it keeping its mode.
TEST(ExportAudio, AFullDiskKeepsTheEarlierRenderAndASuccessKeepsItsMode)
{
    if (!FindSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    testing_support::LogInTempFolder log;
    RecordingFrontEnd frontEnd;
    TempDir dir;
    OutputSong song({{2, 4}});
    song.AddTrack("Piano");
    song.AddNote(0, 4.0, 8.0, 60, 110);
    const auto path = dir / "song.wav";
    WriteFile(path, "earlier render");
    // A file newly created under a common umask would be 0644, so 0600 shows whether the
    // replacement took over the old mode.
    std::filesystem::permissions(path, std::filesystem::perms(0600));

    // In this process, not a child: the synthesizer's worker threads do not survive a fork.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit fails with
    // an error that the export can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 64 KiB holds about 0.37 s of 16-bit stereo at 44100 Hz, far less than this song, so the
    // failure comes during the render. Only the soft limit drops, which lets the process raise it
    // again.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are back, so the checks
    // run under normal conditions.
    const bool written = ExportAudio(*song, path.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    ASSERT_EQ(frontEnd.Boxes().size(), 1u);
    EXPECT_EQ(frontEnd.Boxes()[0].text, "Can not write file " + path.string());
    EXPECT_EQ(ReadFile(path), "earlier render");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"song.wav"});

    ASSERT_TRUE(ExportAudio(*song, path.string()));
    EXPECT_EQ(ReadFile(path).substr(0, 4), "RIFF");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"song.wav"});
}

TEST(ExportAudio, ByExtensionNormalisedToTheTargetLoudnessUnderTheCeiling)
{
    if (!FindSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    testing_support::LogInTempFolder log;
    TempDir dir;
    OutputSong song({{4, 4}});
    song.AddTrack("Piano");
    // Sixteen one-beat notes run from beat 4 to beat 20 without a gap, giving the loudness
    // measurement a steady signal.
    for (int k = 0; k < 16; ++k)
        song.AddNote(0, 4.0 + k, 5.0 + k, 60 + (k % 5) * 2, 70);
    const struct {
        const char* name;
        int format;
    } files[] = {{"song.wav", SF_FORMAT_WAV}, {"song.flac", SF_FORMAT_FLAC}, {"song.ogg", SF_FORMAT_OGG}};
    for (const auto& f : files) {
        AudioExportResult result;
        ASSERT_TRUE(ExportSongAudio(*song.get(), (dir / f.name).string(), AudioExportOptions{}, &result)) << f.name;
        EXPECT_TRUE(result.m_Normalized);
        SF_INFO info;
        const std::vector<float> samples = ReadAudioSamples(dir / f.name, info);
        // The mask drops the sample encoding and leaves only the container type.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, f.format) << f.name;
        double lufs = 0, peak = 0;
        std::string error;
        ASSERT_TRUE(Loudness::Measure(samples, static_cast<unsigned>(info.samplerate), lufs, peak, error)) << error;
        EXPECT_NEAR(lufs, -16.0, 1.0) << f.name;
        EXPECT_LE(peak, f.format == SF_FORMAT_OGG ? -0.5 : -0.9) << f.name;  // lossy coding moves peaks a little
    }
    EXPECT_TRUE(log.Contains("Loudness: "));

    AudioExportOptions plain;
    plain.m_Normalize = false;
    AudioExportResult result;
    ASSERT_TRUE(ExportSongAudio(*song.get(), (dir / "plain.wav").string(), plain, &result));
    EXPECT_FALSE(result.m_Normalized);
    // The two files come from the same song, so different bytes show that switching normalisation
    // off changes the samples written.
    EXPECT_NE(ReadFile(dir / "plain.wav"), ReadFile(dir / "song.wav"));
}

TEST(ExportAudio, ACancelledExportLeavesNoFileAndKeepsAnExistingOne)
{
    if (!FindSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    testing_support::LogInTempFolder log;
    RecordingFrontEnd frontEnd;
    TempDir dir;
    OutputSong song({{8, 4}});
    song.AddTrack("Piano");
    song.AddNote(0, 4.0, 30.0, 60, 100);
    WriteFile(dir / "kept.wav", "earlier render");

    int calls = 0;
    AudioExportOptions options;
    options.m_Progress = [&](double share) {
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 1.0);
        // The first two calls answer true and the third answers false, which stops the export. The
        // counter is set back to 0 for each file, so both are cancelled at the same point.
        return ++calls < 3;
    };
    for (const char* name : {"kept.wav", "new.wav"}) {
        AudioExportResult result;
        calls = 0;
        EXPECT_FALSE(ExportSongAudio(*song.get(), (dir / name).string(), options, &result)) << name;
        EXPECT_TRUE(result.m_Cancelled);
    }
    EXPECT_EQ(ReadFile(dir / "kept.wav"), "earlier render");
    // Neither new.wav nor a temporary file may remain.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"kept.wav"});
    EXPECT_TRUE(frontEnd.Boxes().empty());  // a cancel is the user's own choice: no message
}

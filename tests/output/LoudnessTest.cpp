// The loudness normaliser on signals whose levels are known, the audio file
// writer by extension, and one song of the shipped library rendered and
// normalised end to end (when a soundfont is installed).
#include "output/Loudness.h"
#include "output/SongAudioRender.h"
#include "output/SoundFont.h"

#include "model/Song.h"
#include "model/Timeline.h"
#include "music/LibraryApp.h"
#include "pipeline/Project.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

using testing_support::TempDir;

namespace {

// At this rate a 1 kHz wave has exactly 48 samples per period, and one of them falls on the crest,
// so the highest sample equals the amplitude.
constexpr unsigned kRate = 48000;

// A 1 kHz sine of the given peak amplitude on both channels.
std::vector<float> Sine(double seconds, double amplitude)
{
    // Frames are interleaved left, right, so the vector holds twice as many floats as frames. An
    // amplitude of 0.1 is 20 * log10(0.1) = -20 dBFS.
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> stereo(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * 1000.0 * f / kRate));
        stereo[f * 2] = v;
        stereo[f * 2 + 1] = v;
    }
    return stereo;
}

// Takes the highest sample of either channel in the frames from fromFrame up to but not including
// toFrame, without interpolating between samples. The range must lie inside the signal, and pure
// silence gives minus infinity.
double PeakDb(const std::vector<float>& stereo, size_t fromFrame, size_t toFrame)
{
    float peak = 0;
    for (size_t f = fromFrame; f < toFrame; ++f)
        peak = std::max({peak, std::fabs(stereo[f * 2]), std::fabs(stereo[f * 2 + 1])});
    return 20 * std::log10(peak);
}

}  // namespace

TEST(Loudness, ASineOfKnownLevelMeasuresAndReachesTheTarget)
{
    // A 1 kHz sine peaking at -20 dBFS on both channels of a stereo signal reads -20 LUFS.
    std::vector<float> audio = Sine(10, 0.1);
    double lufs = 0, peak = 0;
    std::string error;
    ASSERT_TRUE(Loudness::Measure(audio, kRate, lufs, peak, error)) << error;
    EXPECT_NEAR(lufs, -20.0, 0.2);
    EXPECT_NEAR(peak, -20.0, 0.1);

    LoudnessReport report;
    // Normalize works in place: from here on the vector holds the louder signal. The gain is the
    // distance to the default target, -16 - (-20) = 4 dB.
    ASSERT_TRUE(Loudness().Normalize(audio, kRate, report, error)) << error;
    EXPECT_NEAR(report.loudnessBefore, -20.0, 0.2);
    EXPECT_NEAR(report.gainDb, 4.0, 0.2);
    EXPECT_NEAR(report.loudnessAfter, -16.0, 0.1);
    EXPECT_NEAR(report.truePeakAfter, -16.0, 0.2);
    EXPECT_LT(report.maxReductionDb, 0.01) << "a sine this far under the ceiling needs no limiting";
    ASSERT_TRUE(Loudness::Measure(audio, kRate, lufs, peak, error));
    EXPECT_NEAR(lufs, -16.0, 0.1);
    // The first and last second are left out, so only the steady part of the wave is compared.
    EXPECT_NEAR(PeakDb(audio, kRate, 9 * kRate), -16.0, 0.1) << "plain gain: the wave keeps its shape";

    // Another target.
    Loudness::Settings settings;
    settings.targetLufs = -23;
    // A fresh sine is needed because the earlier one was already raised to -16. From -20 to -23
    // the gain is -3 dB.
    audio = Sine(10, 0.1);
    ASSERT_TRUE(Loudness(settings).Normalize(audio, kRate, report, error));
    EXPECT_NEAR(report.loudnessAfter, -23.0, 0.1);
    EXPECT_NEAR(report.gainDb, -3.0, 0.2);
}

TEST(Loudness, ALoudTransientIsLimitedWhileTheRestKeepsItsGain)
{
    // A quiet sine (-30 LUFS) with a full-scale burst of 20 ms in the middle:
    // reaching -16 LUFS needs +14 dB, which would put the burst at +14 dBFS.
    std::vector<float> audio = Sine(12, 0.0316);
    const size_t burst = 6 * kRate;
    // kRate / 50 is 960 frames, or 20 ms, starting at second 6.
    for (size_t f = burst; f < burst + kRate / 50; ++f) {
        const float v = static_cast<float>(std::sin(2 * M_PI * 3000.0 * f / kRate));
        // The right channel is the left one inverted. Their sum is zero, so the burst can only be
        // found by looking at the channels separately.
        audio[f * 2] = v;
        audio[f * 2 + 1] = -v;
    }
    LoudnessReport report;
    std::string error;
    ASSERT_TRUE(Loudness().Normalize(audio, kRate, report, error)) << error;
    EXPECT_GT(report.truePeakBefore, -0.5);
    EXPECT_NEAR(report.loudnessAfter, -16.0, 0.5);
    EXPECT_LE(report.truePeakAfter, -1.0);
    EXPECT_GT(report.maxReductionDb, 12.0) << "the burst had to come down by about 15 dB";
    double lufs = 0, peak = 0;
    ASSERT_TRUE(Loudness::Measure(audio, kRate, lufs, peak, error));
    EXPECT_LE(peak, -1.0) << "an independent measurement of the result";
    // Well away from the burst (beyond look-ahead and release) the sine has the plain gain.
    const double expected = 20 * std::log10(0.0316) + report.gainDb;
    // Both windows, seconds 1 to 5 and 8 to 11, stay at least a second clear of the burst. With a
    // gain near 14 dB the expected level is about -16 dBFS.
    EXPECT_NEAR(PeakDb(audio, 1 * kRate, 5 * kRate), expected, 0.1);
    EXPECT_NEAR(PeakDb(audio, 8 * kRate, 11 * kRate), expected, 0.1);
    // Reduction begins before the burst (look-ahead), not after it.
    EXPECT_LT(PeakDb(audio, burst - kRate / 400, burst), expected - 1.0);
}

TEST(Loudness, SilenceAndBadInputAreLeftAsTheyAre)
{
    std::vector<float> silence(kRate * 4, 0.0f);
    LoudnessReport report;
    std::string error;
    // Silence counts as success: no finite gain could bring it to the target, so the gain stays 0
    // and the samples are untouched.
    ASSERT_TRUE(Loudness().Normalize(silence, kRate, report, error)) << error;
    EXPECT_TRUE(report.silent);
    EXPECT_EQ(report.gainDb, 0.0);
    EXPECT_EQ(silence, std::vector<float>(kRate * 4, 0.0f));
    EXPECT_NE(report.Describe().find("silent"), std::string::npos);

    // Three floats cannot be split into left and right pairs, so the call must fail, fill in the
    // error and leave the input alone.
    std::vector<float> odd(3, 0.5f);
    EXPECT_FALSE(Loudness().Normalize(odd, kRate, report, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(odd, std::vector<float>(3, 0.5f));
    EXPECT_FALSE(Loudness().Normalize(silence, 0, report, error));
}

TEST(AudioFile, WritesWavFlacAndOggByExtensionAndRefusesOthers)
{
    TempDir dir;
    StereoAudio audio;
    audio.sampleRate = 44100;
    // Sine computes with kRate, so these 48000 frames last about 1.09 s at 44100 Hz. Only format
    // and frame count are checked below, so the shifted pitch does not matter.
    audio.samples = Sine(1, 0.5);
    struct Case {
        const char* name;
        int major;
    };
    for (const Case& c : {Case{"a.wav", SF_FORMAT_WAV}, Case{"b.FLAC", SF_FORMAT_FLAC}, Case{"c.ogg", SF_FORMAT_OGG}}) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        std::string error;
        ASSERT_TRUE(WriteAudioFile(path.string(), audio, error)) << error;
        // libsndfile expects the format field to be zero when opening a file for reading, hence
        // the braces.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 44100);
        // The tolerance of 2048 frames is about 46 ms at this rate.
        EXPECT_NEAR(static_cast<double>(info.frames), static_cast<double>(audio.Frames()), 2048);
        sf_close(file);
    }
    // A wrong extension writes nothing; a failed write leaves the old file alone.
    std::string error;
    EXPECT_FALSE(WriteAudioFile((dir / "d.mp3").string(), audio, error));
    EXPECT_NE(error.find("d.mp3"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "d.mp3"));
    // Only the last extension counts and its case is ignored; an unsupported one gives an empty
    // string.
    EXPECT_EQ(AudioFileType("x.Wav"), "wav");
    EXPECT_EQ(AudioFileType("x.wav.txt"), "");
    EXPECT_FALSE(WriteAudioFile((dir / "no such folder" / "e.wav").string(), audio, error));
    // The empty braces make the end iterator. Three entries are the three files written in the
    // loop, so the refused writes left nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
}

TEST(Loudness, ARenderedSongOfTheLibraryReachesTheTarget)
{
    if (!FindSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    App& app = music_test::LibraryApp();
    Project* project = new Project(app.Scripts().At(Structure, 0), 7, app.Scripts().At(Arrangement, 0), 3, true);
    StereoAudio audio;
    std::string error;
    ASSERT_TRUE(RenderSongAudio(*project->m_Song, Timeline(*project->m_Song), audio, error)) << error;
    EXPECT_GT(audio.Seconds(), 20.0);
    LoudnessReport report;
    ASSERT_TRUE(Loudness().Normalize(audio.samples, audio.sampleRate, report, error)) << error;
    std::printf("%s\n", report.Describe().c_str());
    double lufs = 0, peak = 0;
    ASSERT_TRUE(Loudness::Measure(audio.samples, audio.sampleRate, lufs, peak, error));
    // The tolerance is wider than for the plain sine, because limiting the peaks of real music can
    // also lower its loudness.
    EXPECT_NEAR(lufs, -16.0, 1.0);
    EXPECT_LE(peak, -1.0);
    // Without this check, a render that already lay within 1 LU of the target would pass even if
    // Normalize did nothing.
    EXPECT_LT(report.loudnessBefore, -18.0) << "the raw render is quieter than the target";
}

#include "output/MidiOutputDevice.h"

#include "output/MidiDeviceList.h"
#include "output/RecordingBackend.h"
#include "output/SoundFont.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::LogInTempFolder;

namespace {

struct PackCase {
    int status, channel, data1, data2;
    uint32_t packed;
};

}  // namespace

TEST(MidiOutputDevice, ShortMessagePacksStatusChannelAndData)
{
    const PackCase cases[] = {
        {0x90, 3, 60, 100, 0x00643C93},   // bytes, lowest first: 93 3C 64 00
        {0x80, 15, 127, 100, 0x00647F8F},
        {0xB0, 9, 0x7B, 0, 0x00007BB9},   // all notes off on the drum channel
        {0xC0, 2, 40, 0, 0x000028C2},
        {0xFF, 0, 0, 0, 0x000000FF},      // system reset: status only
        {0x90, 0, 300, -1, 0x00FF2C90},   // each part is used as a byte
    };
    for (const auto& c : cases) {
        auto backend = std::make_unique<RecordingBackend>();
        RecordingBackend& recording = *backend;
        MidiOutputDevice device(0, std::move(backend));
        device.ShortMessage(c.status, c.channel, c.data1, c.data2);
        EXPECT_EQ(MidiOutputDevice::Pack(c.status, c.channel, c.data1, c.data2), c.packed);
        EXPECT_EQ(recording.Packed(), std::vector<uint32_t>{c.packed}) << std::hex << c.packed;
    }
}

TEST(MidiOutputDevice, VolumeScalesThePercentageToBothChannels)
{
    auto backend = std::make_unique<RecordingBackend>();
    RecordingBackend& recording = *backend;
    MidiOutputDevice device(0, std::move(backend));
    for (int percent : {0, 37, 100, 250, -5})
        device.SetVolume(percent);
    // 100 stays just below full scale; out-of-range values are held to 0..100
    // instead of spilling one channel's level into the other's.
    EXPECT_EQ(recording.Volumes(), (std::vector<uint32_t>{0, 24235u | 24235u << 16, 65500u | 65500u << 16,
                                                          65500u | 65500u << 16, 0}));
}

TEST(MidiOutputDevice, OpeningIsLoggedWithTheDriverName)
{
    LogInTempFolder log;
    MidiOutputDevice device(0, std::make_unique<RecordingBackend>(0, "Test Port"));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MidiOutputDevice -> Device 0 opened", " Driver Name: Test Port"}));
}

TEST(MidiOutputDevice, FailedDeviceSwallowsEveryCall)
{
    LogInTempFolder log;
    MidiOutputDevice device(0, nullptr);
    EXPECT_FALSE(device.IsOpen());
    device.ShortMessage(0x90, 0, 60, 100);
    device.SetVolume(50);
    device.Close();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"MidiOutputDevice -> Failed to open midi output device"});
}

TEST(MidiOutputDevice, CloseReleasesTheBackendAndLaterCallsAreDropped)
{
    auto backend = std::make_unique<RecordingBackend>();
    RecordingBackend& recording = *backend;
    MidiOutputDevice device(0, std::move(backend));
    device.ShortMessage(0x90, 0, 60, 100);
    device.Close();
    EXPECT_TRUE(recording.IsClosed());
    EXPECT_FALSE(device.IsOpen());
    device.ShortMessage(0x80, 0, 60, 100);
    device.SetVolume(10);
    EXPECT_EQ(recording.Packed().size(), 1u);
    EXPECT_TRUE(recording.Volumes().empty());
}

// The real devices: on a desktop device 0 opens; on a build machine without
// audio output or MIDI service each logs the failure line and stays silent.
TEST(MidiOutputDevice, RealDevicesOpenOrFailCleanly)
{
    for (int number : {0, 1, 1000}) {
        LogInTempFolder log;
        MidiOutputDevice device(number);
        const auto lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        if (device.IsOpen()) {
            EXPECT_EQ(lines[0], "MidiOutputDevice -> Device " + std::to_string(number) + " opened");
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[1].rfind(" Driver Name: ", 0), 0u);
        } else {
            EXPECT_EQ(lines[0], "MidiOutputDevice -> Failed to open midi output device");
        }
        device.ShortMessage(0x90, 0, 60, 100);
        device.ShortMessage(0x80, 0, 60, 100);
        device.SetVolume(80);
        device.Close();
    }
    EXPECT_FALSE(MidiOutputDevice(1000).IsOpen());
}

// Device 0 without a General MIDI soundfont: the failure line, and a device
// that stays silent whatever it is sent (the audio output is never opened).
TEST(MidiOutputDevice, SynthesizerWithoutSoundfontFailsToOpenAndRunsSilent)
{
    struct RestorePlaces {
        ~RestorePlaces() { SetSoundFontCandidates({}); }
    } restore;
    LogInTempFolder log;
    SetSoundFontCandidates({log.Folder() / "nowhere.sf2"});
    MidiOutputDevice device(0);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"MidiOutputDevice -> Failed to open midi output device"});
    device.ShortMessage(0x90, 0, 60, 100);
    device.SetVolume(50);
    device.Close();
}

TEST(MidiOutputDevice, DeviceListStartsWithTheSynthesizer)
{
    const auto names = ListMidiOutputDevices();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "FluidSynth GM Synth");
}

#include "output/MidiOutputDevice.h"

#include "output/MidiDeviceList.h"
#include "output/RecordingBackend.h"
#include "output/RtMidiBackend.h"
#include "output/SoundFont.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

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
        {0x90, 3, 60, 100, 0x00643C93},                                    // bytes, lowest first: 93 3C 64 00
        {0x80, 15, 127, 100, 0x00647F8F}, {0xB0, 9, 0x7B, 0, 0x00007BB9},  // all notes off on the drum channel
        {0xC0, 2, 40, 0, 0x000028C2},     {0xFF, 0, 0, 0, 0x000000FF},     // system reset: status only
        {0x90, 0, 300, -1, 0x00FF2C90},                                    // each part is used as a byte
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
    EXPECT_EQ(recording.Volumes(),
              (std::vector<uint32_t>{0, 24235u | 24235u << 16, 65500u | 65500u << 16, 65500u | 65500u << 16, 0}));
}

TEST(MidiOutputDevice, OpeningIsLoggedWithTheDriverName)
{
    LogInTempFolder log;
    MidiOutputDevice device(0, std::make_unique<RecordingBackend>(0, "Test Port"));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"MidiOutputDevice -> Device 0 opened", " Driver Name: Test Port"}));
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

// Whether the machine offers an audio output the synthesizer can play through: a
// sound card's playback device, or the socket of a PulseAudio or PipeWire server.
bool AudioOutputPresent()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p')
            return true;
    }
    const char* server = std::getenv("PULSE_SERVER");
    if (server && *server)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    const std::filesystem::path folder(runtime);
    return std::filesystem::exists(folder / "pulse" / "native", error) ||
           std::filesystem::exists(folder / "pipewire-0", error);
}

// The real devices open exactly when the machine has them: device 0 when there is a
// General MIDI soundfont and an audio output, device n when the system has n MIDI
// ports, never a number past them. Opened or not, every call is taken.
TEST(MidiOutputDevice, RealDevicesOpenExactlyWhenTheMachineHasThem)
{
    const std::vector<std::string> ports = RtMidiBackend::PortNames();
    const int past = static_cast<int>(ports.size()) + 1;
    const struct {
        int number;
        bool opens;
        std::string name;  // a pattern for the driver name
    } cases[] = {
        {0, FindSoundFont().has_value() && AudioOutputPresent(),
         "FluidSynth GM Synth \\(.+\\.sf2, (pulseaudio|pipewire|alsa)\\)"},
        {1, !ports.empty(), ports.empty() ? "" : ".+"},
        {past, false, ""},
        {1000, false, ""},
        {-1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        LogInTempFolder log;
        MidiOutputDevice device(c.number);
        EXPECT_EQ(device.IsOpen(), c.opens);
        const auto lines = log.Lines();
        if (c.opens) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], "MidiOutputDevice -> Device " + std::to_string(c.number) + " opened");
            EXPECT_TRUE(std::regex_match(lines[1], std::regex(" Driver Name: " + c.name))) << lines[1];
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{"MidiOutputDevice -> Failed to open midi output device"});
        }
        device.ShortMessage(0x90, 0, 60, 100);
        device.ShortMessage(0x80, 0, 60, 100);
        device.SetVolume(80);
        device.Close();
        EXPECT_FALSE(device.IsOpen());
    }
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

#include "output/FluidSynthBackend.h"

#include "output/MidiMessage.h"
#include "output/SoundFont.h"

#include <fluidsynth.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void CollectOption(void* data, const char* /*name*/, const char* option)
{
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

// The desktop's audio outputs this FluidSynth was built with, in the order
// they are tried.
std::vector<std::string> AudioDrivers(fluid_settings_t* settings)
{
    std::vector<std::string> offered;
    fluid_settings_foreach_option(settings, "audio.driver", &offered, CollectOption);
    std::vector<std::string> drivers;
    for (const char* wanted : {"pulseaudio", "pipewire", "alsa"})
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end())
            drivers.emplace_back(wanted);
    return drivers;
}

}  // namespace

std::unique_ptr<FluidSynthBackend> FluidSynthBackend::Open()
{
    const auto soundFont = FindSoundFont();
    if (!soundFont)
        return nullptr;

    std::unique_ptr<FluidSynthBackend> backend(new FluidSynthBackend);
    backend->m_Settings = new_fluid_settings();
    if (!backend->m_Settings)
        return nullptr;
    fluid_settings_setint(backend->m_Settings, "audio.period-size", kPeriodSize);
    fluid_settings_setint(backend->m_Settings, "audio.periods", kPeriods);
    fluid_settings_setnum(backend->m_Settings, "synth.gain", kFullScaleGain);
    fluid_settings_setstr(backend->m_Settings, "audio.pulseaudio.media-role", "music");

    backend->m_Synth = new_fluid_synth(backend->m_Settings);
    if (!backend->m_Synth)
        return nullptr;

    // The audio output first: on a machine without one the large soundfont
    // is not loaded for nothing.
    std::string driverName;
    for (const auto& driver : AudioDrivers(backend->m_Settings)) {
        fluid_settings_setstr(backend->m_Settings, "audio.driver", driver.c_str());
        backend->m_Driver = new_fluid_audio_driver(backend->m_Settings, backend->m_Synth);
        if (backend->m_Driver) {
            driverName = driver;
            break;
        }
    }
    if (!backend->m_Driver)
        return nullptr;

    if (fluid_synth_sfload(backend->m_Synth, soundFont->c_str(), 1) == FLUID_FAILED)
        return nullptr;

    backend->m_Name = "FluidSynth GM Synth (" + soundFont->filename().string() + ", " + driverName + ")";
    return backend;
}

FluidSynthBackend::~FluidSynthBackend() { Close(); }

void FluidSynthBackend::Close()
{
    // The driver pulls audio from the synth on its own thread: it goes first.
    if (m_Driver)
        delete_fluid_audio_driver(m_Driver);
    m_Driver = nullptr;
    if (m_Synth)
        delete_fluid_synth(m_Synth);
    m_Synth = nullptr;
    if (m_Settings)
        delete_fluid_settings(m_Settings);
    m_Settings = nullptr;
}

void FluidSynthBackend::Send(uint32_t message)
{
    if (!m_Synth)
        return;
    const int status = MessageStatus(message);
    const int channel = status & 0x0F;
    const int data1 = MessageData1(message);
    const int data2 = MessageData2(message);
    // The synth's API takes its own lock per call (synth.threadsafe-api), so
    // both threads may send. Values out of MIDI's range are refused by it.
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(m_Synth, channel, data1); break;
    case 0x90:
        if (data2 == 0)
            fluid_synth_noteoff(m_Synth, channel, data1);
        else
            fluid_synth_noteon(m_Synth, channel, data1, data2);
        break;
    case 0xA0: fluid_synth_key_pressure(m_Synth, channel, data1, data2); break;
    case 0xB0: fluid_synth_cc(m_Synth, channel, data1, data2); break;
    case 0xC0: fluid_synth_program_change(m_Synth, channel, data1); break;
    case 0xD0: fluid_synth_channel_pressure(m_Synth, channel, data1); break;
    case 0xE0: fluid_synth_pitch_bend(m_Synth, channel, (data1 & 0x7F) | ((data2 & 0x7F) << 7)); break;
    case 0xF0:
        if (status == 0xFF)
            fluid_synth_system_reset(m_Synth);
        break;
    default: break;  // a data byte without a status: nothing to play
    }
}

void FluidSynthBackend::SetVolume(uint32_t levels)
{
    if (!m_Synth)
        return;
    // The synth has one gain: the mean of the two channel levels.
    const double left = levels & 0xFFFF;
    const double right = (levels >> 16) & 0xFFFF;
    const double level = (left + right) / 2.0 / 65535.0;
    fluid_synth_set_gain(m_Synth, static_cast<float>(level * kFullScaleGain));
}

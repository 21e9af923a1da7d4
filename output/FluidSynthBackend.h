#pragma once
// MIDI output device 0: the embedded FluidSynth General MIDI synthesizer,
// playing through the desktop's audio output.
#include "output/MidiBackend.h"

#include <fluidsynth/types.h>

#include <memory>

class FluidSynthBackend : public MidiBackend {
public:
    // A synth with the GM soundfont on the first audio driver that opens
    // (pulseaudio, pipewire, alsa), or null when there is no soundfont or
    // no audio output.
    static std::unique_ptr<FluidSynthBackend> Open();
    ~FluidSynthBackend() override;

    void Send(uint32_t message) override;
    void SetVolume(uint32_t levels) override;
    void Close() override;
    std::string Name() const override { return m_Name; }

    // The synthesizer's gain at full volume (100 %): loud enough for one
    // track, with headroom for sixteen channels of a dense arrangement.
    static constexpr float kFullScaleGain = 0.5f;
    // Audio period in frames: FluidSynth applies events at period
    // boundaries, so this bounds the timing error (64 frames = 1.5 ms at 44.1 kHz).
    static constexpr int kPeriodSize = 64;
    static constexpr int kPeriods = 4;

private:
    FluidSynthBackend() = default;

    fluid_settings_t* m_Settings = nullptr;
    fluid_synth_t* m_Synth = nullptr;
    fluid_audio_driver_t* m_Driver = nullptr;
    std::string m_Name;
};

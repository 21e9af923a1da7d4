#pragma once
// MIDI output devices 1..n: the system's MIDI ports through RtMidi.
#include "output/MidiBackend.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiOut;

class RtMidiBackend : public MidiBackend {
public:
    // Opens port `port` (0-based) of the system's MIDI outputs; null when
    // there is no such port or no MIDI service (no ALSA sequencer).
    static std::unique_ptr<RtMidiBackend> Open(unsigned port);
    // Names of the system's MIDI output ports; empty without a MIDI service.
    static std::vector<std::string> PortNames();
    ~RtMidiBackend() override;

    void Send(uint32_t message) override;
    // A system port has no output volume of its own; the call is accepted
    // and has no effect (channel volumes stay the tracks' own).
    void SetVolume(uint32_t levels) override;
    void Close() override;
    std::string Name() const override { return m_Name; }

private:
    RtMidiBackend() = default;

    // RtMidi's ALSA output encodes through one shared buffer: one message at a time.
    std::mutex m_Lock;
    std::unique_ptr<RtMidiOut> m_Out;
    std::string m_Name;
};

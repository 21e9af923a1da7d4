#pragma once
// Where a MidiOutputDevice's messages go: the embedded synthesizer, a system
// MIDI port, or a recording kept for tests and measurements. Every call is
// one complete operation, safe to make from the user-interface thread and
// the playback thread at once; none throws.
#include <cstdint>
#include <string>

class MidiBackend {
public:
    virtual ~MidiBackend() = default;

    // One packed short message: status byte lowest, then data 1, then data 2.
    virtual void Send(uint32_t message) = 0;
    // Output volume as the classic multimedia service takes it: the left
    // level in the low 16 bits, the right level in the high 16 bits.
    virtual void SetVolume(uint32_t levels) = 0;
    // Releases the port; later calls are ignored.
    virtual void Close() = 0;
    // The product name the device reports (" Driver Name: %s").
    virtual std::string Name() const = 0;
};

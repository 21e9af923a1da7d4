#pragma once
// One MIDI output device: device 0 is the embedded General MIDI synthesizer,
// devices 1..n the system's MIDI ports. Packs short messages and scales the
// volume; a device that failed to open swallows every call, so the system
// runs on without sound.
//
// Threads: ShortMessage, SetVolume and IsOpen may be called from the UI thread
// and the playback thread at once (each call is one whole operation of the
// backend). Construction, Close and destruction happen while no other thread
// sends through the device (App swaps devices only with its playback thread ended).
#include "output/MidiBackend.h"

#include <atomic>
#include <cstdint>
#include <memory>

class MidiOutputDevice {
public:
    // Opens device `deviceNumber` and logs "MidiOutputDevice -> Device %d opened"
    // and " Driver Name: %s", or "MidiOutputDevice -> Failed to open midi output device".
    explicit MidiOutputDevice(int deviceNumber);
    // The same on a backend of the caller's (a recording for tests); null means
    // the device failed to open. The device keeps the backend until it is destroyed.
    MidiOutputDevice(int deviceNumber, std::unique_ptr<MidiBackend> backend);
    ~MidiOutputDevice();

    // A closed device that swallows every call and says nothing in the log: what the
    // idle playback thread holds before any device was opened.
    static MidiOutputDevice& Silent();

    MidiOutputDevice(const MidiOutputDevice&) = delete;
    MidiOutputDevice& operator=(const MidiOutputDevice&) = delete;

    // Sends (status | channel) + data1 x 256 + data2 x 65536, each used as a byte.
    void ShortMessage(int status, int channel, int data1, int data2);
    // Sets both output levels to percent x 655 (100 stays just below full scale).
    void SetVolume(int percent);
    void Close();
    bool IsOpen() const { return m_Open.load(); }

    // The packed form ShortMessage sends.
    static uint32_t Pack(int status, int channel, int data1, int data2);
    // Both levels, left low and right high, for a percentage (held to 0..100).
    static uint32_t VolumeLevels(int percent);

private:
    MidiOutputDevice() = default;  // Silent()
    void Opened(int deviceNumber);

    std::unique_ptr<MidiBackend> m_Backend;
    std::atomic<bool> m_Open{false};
};

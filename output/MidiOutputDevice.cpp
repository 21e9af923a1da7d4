/*
 * Opens a backend by number and forwards packed messages and volume levels to it. Both public
 * constructors end in Opened, which raises m_Open only when there is a backend. Sending, volume
 * and closing test that flag first, so a null backend is never called.
 */
#include "output/MidiOutputDevice.h"

#include "base/Log.h"
#include "output/FluidSynthBackend.h"
#include "output/RtMidiBackend.h"

#include <algorithm>

namespace {

std::unique_ptr<MidiBackend> OpenBackend(int deviceNumber)
{
    if (deviceNumber == 0)
        return FluidSynthBackend::Open();
    // Device 1 is port 0; a negative number gives null, which Opened logs as a failure.
    if (deviceNumber > 0)
        return RtMidiBackend::Open(static_cast<unsigned>(deviceNumber - 1));
    return nullptr;
}

}  // namespace

MidiOutputDevice::MidiOutputDevice(int deviceNumber) : m_Backend(OpenBackend(deviceNumber)) { Opened(deviceNumber); }

MidiOutputDevice::MidiOutputDevice(int deviceNumber, std::unique_ptr<MidiBackend> backend)
    : m_Backend(std::move(backend))
{
    Opened(deviceNumber);
}

void MidiOutputDevice::Opened(int deviceNumber)
{
    if (!m_Backend) {
        Log::Write("MidiOutputDevice -> Failed to open midi output device");
        return;
    }
    m_Open = true;
    Log::Write("MidiOutputDevice -> Device %d opened", deviceNumber);
    Log::Write(" Driver Name: %s", m_Backend->Name().c_str());
}

MidiOutputDevice::~MidiOutputDevice() { Close(); }

MidiOutputDevice& MidiOutputDevice::Silent()
{
    static MidiOutputDevice silent;
    return silent;
}

uint32_t MidiOutputDevice::Pack(int status, int channel, int data1, int data2)
{
    // Status 0x90, channel 3, data 60 and 100 pack to 0x643C93.
    const uint32_t statusByte = static_cast<uint8_t>(status | channel);
    return statusByte + static_cast<uint32_t>(static_cast<uint8_t>(data1)) * 256u +
           static_cast<uint32_t>(static_cast<uint8_t>(data2)) * 65536u;
}

uint32_t MidiOutputDevice::VolumeLevels(int percent)
{
    // Above 100 the level would spill out of its 16 bits into the other channel's.
    const uint32_t level = static_cast<uint32_t>(std::clamp(percent, 0, 100)) * 655u;
    // 50 percent gives 32750 on each side.
    return level | (level << 16);
}

void MidiOutputDevice::ShortMessage(int status, int channel, int data1, int data2)
{
    if (m_Open)
        m_Backend->Send(Pack(status, channel, data1, data2));
}

void MidiOutputDevice::SetVolume(int percent)
{
    if (m_Open)
        m_Backend->SetVolume(VolumeLevels(percent));
}

void MidiOutputDevice::Close()
{
    // The exchange lets only the first call reach the backend, so the destructor does nothing more
    // after an explicit Close.
    if (m_Open.exchange(false))
        m_Backend->Close();
}

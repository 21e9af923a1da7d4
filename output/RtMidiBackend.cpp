#include "output/RtMidiBackend.h"

#include "output/MidiMessage.h"

#include <rtmidi/RtMidi.h>

namespace {

// RtMidi reports warnings through this callback instead of printing them;
// errors still arrive as RtMidiError, caught where each call is made.
void IgnoreWarning(RtMidiError::Type, const std::string&, void*) {}

std::unique_ptr<RtMidiOut> CreateOut()
{
    auto out = std::make_unique<RtMidiOut>();
    out->setErrorCallback(IgnoreWarning, nullptr);
    return out;
}

}  // namespace

std::unique_ptr<RtMidiBackend> RtMidiBackend::Open(unsigned port)
{
    try {
        auto out = CreateOut();
        if (port >= out->getPortCount())
            return nullptr;
        std::string name = out->getPortName(port);
        out->openPort(port, "Kantrix");
        if (!out->isPortOpen())
            return nullptr;
        std::unique_ptr<RtMidiBackend> backend(new RtMidiBackend);
        backend->m_Out = std::move(out);
        backend->m_Name = std::move(name);
        return backend;
    } catch (const RtMidiError&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::vector<std::string> RtMidiBackend::PortNames()
{
    std::vector<std::string> names;
    try {
        auto out = CreateOut();
        const unsigned count = out->getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(out->getPortName(i));
    } catch (const RtMidiError&) {
        names.clear();
    } catch (const std::exception&) {
        names.clear();
    }
    return names;
}

RtMidiBackend::~RtMidiBackend() { Close(); }

void RtMidiBackend::Close()
{
    std::lock_guard lock(m_Lock);
    try {
        if (m_Out)
            m_Out->closePort();
    } catch (const RtMidiError&) {
    }
    m_Out.reset();
}

void RtMidiBackend::Send(uint32_t message)
{
    // A data byte with its top bit set would read as a new status on the
    // wire and derail the receiver: only the seven bits MIDI carries go out.
    const unsigned char bytes[3] = {MessageStatus(message), static_cast<unsigned char>(MessageData1(message) & 0x7F),
                                    static_cast<unsigned char>(MessageData2(message) & 0x7F)};
    const int length = MessageLength(bytes[0]);
    if (length == 0)
        return;
    std::lock_guard lock(m_Lock);
    if (!m_Out)
        return;
    try {
        m_Out->sendMessage(bytes, static_cast<size_t>(length));
    } catch (const RtMidiError&) {
        // A port that went away mid-song: the song plays on silently.
    }
}

void RtMidiBackend::SetVolume(uint32_t) {}

#pragma once
// A MIDI backend that records into a recording the test keeps: the device
// that owns the backend may be destroyed (App swaps devices) while the test
// still reads what reached it. And the check that a recording leaves no note
// sounding.
#include "output/MidiBackend.h"
#include "output/MidiMessage.h"
#include "output/RecordingBackend.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class SharedRecording : public MidiBackend {
public:
    explicit SharedRecording(std::shared_ptr<RecordingBackend> recording) : m_Recording(std::move(recording)) {}

    void Send(uint32_t message) override { m_Recording->Send(message); }
    void SetVolume(uint32_t levels) override { m_Recording->SetVolume(levels); }
    void Close() override { m_Recording->Close(); }
    std::string Name() const override { return m_Recording->Name(); }

private:
    std::shared_ptr<RecordingBackend> m_Recording;
};

// The notes still sounding after `sent`, as "channel <c> key <k>" (empty when none):
// a note on (status 9n, velocity above 0) sounds until a note off of its key on its
// channel (8n, or 9n with velocity 0) or an All Notes Off (Bn 7B) on its channel.
inline std::vector<std::string> HangingNotes(const std::vector<uint32_t>& sent)
{
    std::set<std::pair<int, int>> sounding;
    for (uint32_t message : sent) {
        const int status = MessageStatus(message);
        const int channel = status & 0x0F;
        const int kind = status & 0xF0;
        if (kind == 0x90 && MessageData2(message) > 0)
            sounding.insert({channel, MessageData1(message)});
        else if (kind == 0x80 || kind == 0x90)
            sounding.erase({channel, MessageData1(message)});
        else if (kind == 0xB0 && MessageData1(message) == 0x7B)
            for (auto it = sounding.begin(); it != sounding.end();)
                it = it->first == channel ? sounding.erase(it) : std::next(it);
    }
    std::vector<std::string> out;
    for (const auto& [channel, key] : sounding) {
        char text[48];
        std::snprintf(text, sizeof text, "channel %d key %d", channel, key);
        out.push_back(text);
    }
    return out;
}

// How many note ons (velocity above 0) `sent` holds.
inline int NoteOns(const std::vector<uint32_t>& sent)
{
    int count = 0;
    for (uint32_t message : sent)
        count += (MessageStatus(message) & 0xF0) == 0x90 && MessageData2(message) > 0;
    return count;
}

}  // namespace testing_support

#pragma once
// A MIDI backend that keeps every message with the steady-clock time it was
// sent at, for tests and the latency measurement. Every call takes its lock,
// so any thread may send and any thread may read what was recorded.
#include "output/MidiBackend.h"

#include <chrono>
#include <mutex>
#include <vector>

struct RecordedMessage {
    uint32_t message = 0;
    std::chrono::steady_clock::time_point time;
};

class RecordingBackend : public MidiBackend {
public:
    // `expected` messages are reserved up front, so that recording during a
    // measured run does not allocate.
    explicit RecordingBackend(size_t expected = 0, std::string name = "Recording");

    void Send(uint32_t message) override;
    void SetVolume(uint32_t levels) override;
    void Close() override;
    std::string Name() const override { return m_Name; }

    std::vector<RecordedMessage> Messages() const;
    // Just the packed messages, in order.
    std::vector<uint32_t> Packed() const;
    std::vector<uint32_t> Volumes() const;
    bool IsClosed() const;
    void Clear();

private:
    std::string m_Name;
    mutable std::mutex m_Lock;
    std::vector<RecordedMessage> m_Messages;
    std::vector<uint32_t> m_Volumes;
    bool m_Closed = false;
};

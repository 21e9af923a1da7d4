#pragma once
// A Standard MIDI File read as strictly as a player reads it: the header, each
// track chunk's length, every delta time and length as a variable-length number
// of at most four bytes (0x0FFFFFFF), status bytes on every event (the export
// uses no running status), data bytes below 0x80, and the end of each track.
// Header only: the fuzz targets use it as well as the tests.
#include <cstdint>
#include <string>
#include <vector>

namespace midi_check {

struct Event {
    int64_t m_Tick = 0;   // absolute, from the start of the track
    std::string m_Bytes;  // status byte and the rest, without the delta
};

struct File {
    std::vector<std::vector<Event>> m_Tracks;
    std::string m_Problem;  // empty when the file is sound
};

inline File Read(const std::string& bytes)
{
    File file;
    size_t at = 0;
    auto fail = [&](const std::string& why) {
        file.m_Problem = why + " at byte " + std::to_string(at);
        return file;
    };
    auto u32 = [&](size_t p) {
        return (uint32_t(uint8_t(bytes[p])) << 24) | (uint32_t(uint8_t(bytes[p + 1])) << 16) |
               (uint32_t(uint8_t(bytes[p + 2])) << 8) | uint32_t(uint8_t(bytes[p + 3]));
    };
    if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0 || u32(4) != 6)
        return fail("no MIDI header");
    const int tracks = (uint8_t(bytes[10]) << 8) | uint8_t(bytes[11]);
    at = 14;
    for (int t = 0; t < tracks; ++t) {
        if (at + 8 > bytes.size() || bytes.compare(at, 4, "MTrk") != 0)
            return fail("track " + std::to_string(t) + " missing");
        const size_t end = at + 8 + u32(at + 4);
        if (end > bytes.size())
            return fail("track " + std::to_string(t) + " longer than the file");
        at += 8;
        auto varLen = [&](uint32_t& value) {
            value = 0;
            for (int n = 0; n < 4; ++n) {
                if (at >= end)
                    return false;
                const uint8_t b = uint8_t(bytes[at++]);
                value = (value << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    return true;
            }
            return false;  // a fifth byte: "Invalid variable length number"
        };
        std::vector<Event> events;
        int64_t tick = 0;
        bool ended = false;
        while (at < end && !ended) {
            uint32_t delta = 0;
            if (!varLen(delta))
                return fail("a delta time over 0x0FFFFFFF in track " + std::to_string(t));
            tick += delta;
            if (at >= end)
                return fail("an event cut off in track " + std::to_string(t));
            const size_t from = at;
            const uint8_t status = uint8_t(bytes[at++]);
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                if (status == 0xFF && at < end)
                    ended = uint8_t(bytes[at++]) == 0x2F;
                uint32_t length = 0;
                if (!varLen(length) || at + length > end)
                    return fail("a bad length in track " + std::to_string(t));
                at += length;
            } else if (status & 0x80) {
                const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                for (int d = 0; d < data; ++d)
                    if (at >= end || (uint8_t(bytes[at++]) & 0x80))
                        return fail("a bad data byte in track " + std::to_string(t));
            } else {
                return fail("no status byte in track " + std::to_string(t));
            }
            events.push_back({tick, bytes.substr(from, at - from)});
        }
        if (!ended || at != end)
            return fail("track " + std::to_string(t) + " does not end with its end-of-track event");
        file.m_Tracks.push_back(std::move(events));
    }
    return file;
}

}  // namespace midi_check

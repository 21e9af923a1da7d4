#pragma once
// Reading packed short messages (status lowest, data 1, data 2) back apart.
#include <cstdint>

inline uint8_t MessageStatus(uint32_t message) { return static_cast<uint8_t>(message & 0xFF); }
inline uint8_t MessageData1(uint32_t message) { return static_cast<uint8_t>((message >> 8) & 0xFF); }
inline uint8_t MessageData2(uint32_t message) { return static_cast<uint8_t>((message >> 16) & 0xFF); }

// Bytes on the wire for a status byte: channel messages take one or two data
// bytes, system messages what their kind needs. 0 for a data byte (no status).
inline int MessageLength(uint8_t status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3;  // program change, channel pressure: one data byte
    switch (status) {
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
    }
}

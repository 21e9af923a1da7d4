/*
 * Appends numbers, text and chunks to one growing byte string. The offset BeginChunk answers must
 * go back to EndChunk once the content is written, because the length covers everything up to the
 * current end.
 */
#include "output/MidiFileWriter.h"

#include <cassert>

void WriteVarLen(std::string& out, uint32_t value)
{
    // A fifth byte makes a file that players refuse ("Invalid variable length number"):
    // the encoder bridges longer gaps instead.
    assert(value <= kMaxVarLen);
    char groups[5];
    int count = 0;
    // 200 splits into 0x48 and 0x01 and goes out as 0x81 0x48; zero still yields one byte.
    do {
        groups[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(static_cast<char>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

void MidiFileWriter::U16(uint16_t value)
{
    Byte(static_cast<uint8_t>(value >> 8));
    Byte(static_cast<uint8_t>(value));
}

void MidiFileWriter::U32(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        Byte(static_cast<uint8_t>(value >> shift));
}

size_t MidiFileWriter::BeginChunk()
{
    const size_t start = m_Bytes.size();
    Bytes("MTrk");
    U32(0);
    return start;
}

void MidiFileWriter::EndChunk(size_t start)
{
    const uint32_t length = static_cast<uint32_t>(m_Bytes.size() - start - 8);
    // Overwrites the four zero bytes BeginChunk left, high byte first.
    for (int i = 0; i < 4; ++i)
        m_Bytes[start + 4 + i] = static_cast<char>(length >> (24 - 8 * i));
}

#pragma once
// Builds the bytes of a Standard MIDI File in memory: big-endian numbers,
// variable-length quantities and track chunks whose length is filled in
// when the chunk is closed.
#include <cstddef>
#include <cstdint>
#include <string>

// The largest variable-length quantity a MIDI file may hold (four bytes).
constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;

// Writes value (at most kMaxVarLen) as a variable-length quantity: groups of 7
// bits, most significant first, every byte but the last with its top bit set.
void WriteVarLen(std::string& out, uint32_t value);

class MidiFileWriter {
public:
    void Byte(uint8_t value) { m_Bytes.push_back(static_cast<char>(value)); }
    void Bytes(const std::string& text) { m_Bytes += text; }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void VarLen(uint32_t value) { WriteVarLen(m_Bytes, value); }

    // "MTrk" and a length of 0 for now; answers where the chunk starts.
    size_t BeginChunk();
    // Writes the chunk's length (everything after its 8-byte head).
    void EndChunk(size_t start);

    const std::string& Data() const { return m_Bytes; }

private:
    std::string m_Bytes;
};

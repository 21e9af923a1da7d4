/*
 * Turns batch messages into bytes for a pipe and back. Send writes a header line with the
 * payload's length, then the payload; Reader gathers the chunks that arrive in m_Buffer, and Next
 * cuts complete messages off its front. Inside a payload, PutField and TakeField handle single
 * fields, on which EncodeRow and DecodeRow build a song's row. Fields carry no names, so both
 * sides must keep the same order.
 */
#include "cli/BatchChannel.h"

#include <unistd.h>
#include <cerrno>
#include <charconv>

namespace {

constexpr size_t kMaxPayload = size_t(1) << 30;

// Accepts only text that is a number from end to end: "12" passes, while "", "12x" and a value too
// large for Number fail.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool TakeNumber(std::string_view& payload, int& value)
{
    std::string field;
    return BatchChannel::TakeField(payload, field) && ParseNumber(field, value);
}

}  // namespace

bool BatchChannel::Reader::Fill()
{
    char bytes[65536];
    for (;;) {
        const ssize_t got = ::read(m_Fd, bytes, sizeof bytes);
        if (got > 0) {
            m_Buffer.append(bytes, size_t(got));
            return true;
        }
        // A signal interrupted the read; the stream has not ended.
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

bool BatchChannel::Reader::Next(BatchMessage& message)
{
    // "<kind><index> <length>\n<payload>"
    const size_t end = m_Buffer.find('\n');
    // Without a line end the header may still be on its way, but one written by Send is far
    // shorter than 64 bytes, so a longer run is no message.
    if (end == std::string::npos) {
        m_Broken = m_Buffer.size() > 64;
        return false;
    }
    const std::string_view head(m_Buffer.data(), end);
    const size_t space = head.find(' ');
    int index = 0;
    size_t length = 0;
    if (head.empty() || space == std::string_view::npos || !ParseNumber(head.substr(1, space - 1), index) ||
        !ParseNumber(head.substr(space + 1), length) || length > kMaxPayload) {
        m_Broken = true;
        return false;
    }
    // The payload is still incomplete. Nothing is consumed, so the next call parses the same
    // header again: "R12 5" with its line end and "hello" needs 5 + 1 + 5 = 11 bytes.
    if (m_Buffer.size() < end + 1 + length)
        return false;
    message.m_Kind = head[0];
    message.m_Index = index;
    message.m_Payload = m_Buffer.substr(end + 1, length);
    m_Buffer.erase(0, end + 1 + length);
    return true;
}

bool BatchChannel::Reader::Wait(BatchMessage& message)
{
    while (!Next(message)) {
        if (m_Broken || !Fill())
            return false;
    }
    return true;
}

bool BatchChannel::Send(int fd, const BatchMessage& message)
{
    std::string bytes(1, message.m_Kind);
    bytes += std::to_string(message.m_Index) + " " + std::to_string(message.m_Payload.size()) + "\n";
    bytes += message.m_Payload;
    // A pipe may take only part of the bytes, so each round continues where the last write
    // stopped.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += size_t(wrote);
    }
    return true;
}

void BatchChannel::PutField(std::string& payload, std::string_view field)
{
    payload += std::to_string(field.size());
    payload += ':';
    payload += field;
}

// Takes one field off the front: "3:a,b4:text" gives "a,b" and leaves "4:text". On failure neither
// payload nor field is changed.
bool BatchChannel::TakeField(std::string_view& payload, std::string& field)
{
    const size_t colon = payload.find(':');
    size_t length = 0;
    if (colon == std::string_view::npos || !ParseNumber(payload.substr(0, colon), length) ||
        payload.size() - colon - 1 < length)
        return false;
    field.assign(payload.substr(colon + 1, length));
    payload.remove_prefix(colon + 1 + length);
    return true;
}

std::string BatchChannel::EncodeRow(const SongRow& row)
{
    std::string payload;
    for (const std::string& text :
         {row.m_File, row.m_Structure, std::to_string(row.m_Seed), row.m_Arrangement, std::to_string(row.m_Tempo),
          std::to_string(row.m_Length), std::to_string(row.m_Parts), row.m_Form, std::to_string(row.m_Tracks.size())})
        PutField(payload, text);
    for (const SongSummary::TrackStats& track : row.m_Tracks) {
        PutField(payload, track.m_Name);
        PutField(payload, std::to_string(track.m_Notes));
        PutField(payload, std::to_string(track.m_Lowest));
        PutField(payload, std::to_string(track.m_Highest));
    }
    return payload;
}

// Reads the fields in EncodeRow's order and leaves in payload whatever follows the row. After a
// false, row may be partly filled and payload partly consumed.
bool BatchChannel::DecodeRow(std::string_view& payload, SongRow& row)
{
    std::string seed;
    int tracks = 0;
    if (!TakeField(payload, row.m_File) || !TakeField(payload, row.m_Structure) || !TakeField(payload, seed) ||
        !ParseNumber(seed, row.m_Seed) || !TakeField(payload, row.m_Arrangement) || !TakeNumber(payload, row.m_Tempo) ||
        !TakeNumber(payload, row.m_Length) || !TakeNumber(payload, row.m_Parts) || !TakeField(payload, row.m_Form) ||
        !TakeNumber(payload, tracks) || tracks < 0 || tracks > 4096)
        return false;
    // The bound checked above keeps a damaged count from asking for a huge allocation.
    row.m_Tracks.assign(size_t(tracks), {});
    for (SongSummary::TrackStats& track : row.m_Tracks)
        if (!TakeField(payload, track.m_Name) || !TakeNumber(payload, track.m_Notes) ||
            !TakeNumber(payload, track.m_Lowest) || !TakeNumber(payload, track.m_Highest))
            return false;
    return true;
}

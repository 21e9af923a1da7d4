/*
 * Builds a ZIP archive in memory around one score text. Text passes through AddScoreText piece by
 * piece, each updating a running checksum, a byte count and the deflate stream. Finish ends that
 * stream, then lays out three entries, each a local header followed by its data, then the central
 * directory that repeats their facts with their offsets, then the end record. Text has to be added
 * in score order and before Finish, since checksum and stream both depend on the sequence.
 */
#include "output/score/MxlContainer.h"

#include "output/score/XmlText.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

struct Entry {
    std::string m_Name;
    std::string m_Data;  // as stored in the archive
    uint32_t m_Crc = 0;
    uint32_t m_Size = 0;    // before compression
    uint16_t m_Method = 0;  // 0 stored, 8 deflated
    uint32_t m_Offset = 0;  // of its local header
};

// Low byte first, as ZIP wants: 0x1234 is written as 34 12. Bits above the sixteenth are dropped.
void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Continues from `crc`, so a text checksummed in pieces gives the same value as in one go. Empty
// data returns `crc` unchanged.
uint32_t Crc(uint32_t crc, std::string_view data)
{
    // zlib takes at most 4 GiB at once.
    while (!data.empty()) {
        const size_t n = std::min<size_t>(data.size(), 1u << 30);
        crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(n)));
        data.remove_prefix(n);
    }
    return crc;
}

// Years since 1980 from bit 9, the month from bit 5, the day in the low bits: 0, 1 and 1 give 33.
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kVersion = 20;  // 2.0: deflate
constexpr uint16_t kUtf8Names = 1 << 11;

// The sizes and checksum stand before the data, so an entry must be complete before this is
// called. Writes 30 bytes plus the name.
void LocalHeader(std::string& out, const Entry& e)
{
    Put32(out, 0x04034B50);
    Put16(out, kVersion);
    Put16(out, kUtf8Names);
    Put16(out, e.m_Method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, e.m_Crc);
    Put32(out, static_cast<uint32_t>(e.m_Data.size()));
    Put32(out, e.m_Size);
    Put16(out, static_cast<uint32_t>(e.m_Name.size()));
    Put16(out, 0);
    out += e.m_Name;
}

void CentralHeader(std::string& out, const Entry& e)
{
    Put32(out, 0x02014B50);
    Put16(out, kVersion);  // made by: MS-DOS attributes, version 2.0
    Put16(out, kVersion);
    Put16(out, kUtf8Names);
    Put16(out, e.m_Method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, e.m_Crc);
    Put32(out, static_cast<uint32_t>(e.m_Data.size()));
    Put32(out, e.m_Size);
    Put16(out, static_cast<uint32_t>(e.m_Name.size()));
    Put16(out, 0);  // extra field
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, 0);  // external attributes
    Put32(out, e.m_Offset);
    out += e.m_Name;
}

std::string ContainerXml(const std::string& scoreName)
{
    std::string container =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<container>\n"
        "  <rootfiles>\n"
        "    <rootfile";
    container += XmlText::Attribute("full-path", scoreName);
    container +=
        " media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
        "  </rootfiles>\n"
        "</container>\n";
    return container;
}

}  // namespace

// Raw deflate (no zlib header), as ZIP stores it.
struct MxlContainer::Deflater {
    // The negative window size is what makes zlib leave out its header and trailer.
    Deflater() { m_Ok = deflateInit2(&m_Stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (m_Ok)
            deflateEnd(&m_Stream);
    }

    // Deflates `data`; with `finish`, to the end of the stream.
    bool Add(std::string_view data, bool finish)
    {
        if (!m_Ok)
            return false;
        // Runs once even for empty data, which Finish relies on to close the stream with no new
        // text.
        do {
            const size_t n = std::min<size_t>(data.size(), 1u << 30);
            m_Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            m_Stream.avail_in = static_cast<uInt>(n);
            data.remove_prefix(n);
            // Only the last slice may carry Z_FINISH, as the stream takes no more input after it.
            const int flush = finish && data.empty() ? Z_FINISH : Z_NO_FLUSH;
            int result = Z_OK;
            // A full buffer may mean more output is waiting, so it goes round again; when
            // finishing, it goes on until zlib reports the stream's end.
            do {
                char buffer[1 << 16];
                m_Stream.next_out = reinterpret_cast<Bytef*>(buffer);
                m_Stream.avail_out = sizeof buffer;
                result = deflate(&m_Stream, flush);
                if (result == Z_STREAM_ERROR) {
                    m_Ok = false;
                    return false;
                }
                m_Out.append(buffer, sizeof buffer - m_Stream.avail_out);
            } while (m_Stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        } while (!data.empty());
        return true;
    }

    // zlib's state points back to this struct, so a Deflater must stay at one address while in
    // use.
    z_stream m_Stream{};
    bool m_Ok = false;
    std::string m_Out;
};

MxlContainer::MxlContainer(std::string scoreName)
    : m_ScoreName(std::move(scoreName)), m_Deflater(std::make_unique<Deflater>()), m_Crc(Crc(0, {}))
{
}

// Defined here because the unique_ptr needs the complete Deflater to delete it.
MxlContainer::~MxlContainer() = default;

// A deflate failure isn't reported here; it clears m_Ok, which makes Finish return false.
void MxlContainer::AddScoreText(std::string_view text)
{
    m_Crc = Crc(m_Crc, text);
    m_Size += text.size();
    m_Deflater->Add(text, false);
}

// To be called once: it ends the stream and moves the compressed bytes out.
bool MxlContainer::Finish(std::string& archive)
{
    archive.clear();
    // Add comes first, since m_Out has its final size only after the flush. The limits hold for
    // both sizes because the headers store them in 32 bits.
    if (!m_Deflater->Add({}, true) || m_Size > 0xFFFFFFFFu || m_Deflater->m_Out.size() > 0xFFFFFFFFu)
        return false;

    std::vector<Entry> entries(3);
    entries[0].m_Name = "mimetype";
    entries[0].m_Data = "application/vnd.recordare.musicxml";
    entries[0].m_Size = static_cast<uint32_t>(entries[0].m_Data.size());
    entries[0].m_Crc = Crc(Crc(0, {}), entries[0].m_Data);
    // The container file is small: stored as it is.
    entries[1].m_Name = "META-INF/container.xml";
    entries[1].m_Data = ContainerXml(m_ScoreName);
    entries[1].m_Size = static_cast<uint32_t>(entries[1].m_Data.size());
    entries[1].m_Crc = Crc(Crc(0, {}), entries[1].m_Data);
    entries[2].m_Name = m_ScoreName;
    entries[2].m_Data = std::move(m_Deflater->m_Out);
    entries[2].m_Size = static_cast<uint32_t>(m_Size);
    entries[2].m_Crc = m_Crc;
    entries[2].m_Method = 8;

    for (Entry& e : entries) {
        // Taken before the header is appended. The first entry is at 0; with its 30-byte header,
        // 8-byte name and 34 bytes of data, the second is at 72.
        e.m_Offset = static_cast<uint32_t>(archive.size());
        LocalHeader(archive, e);
        archive += e.m_Data;
    }
    const auto directory = static_cast<uint32_t>(archive.size());
    for (const Entry& e : entries)
        CentralHeader(archive, e);
    const auto directorySize = static_cast<uint32_t>(archive.size() - directory);
    // End record: two disk numbers, the entry count for this disk and in total, the directory's
    // size and offset, and an empty comment.
    Put32(archive, 0x06054B50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put32(archive, directorySize);
    Put32(archive, directory);
    Put16(archive, 0);
    return true;
}

// Gives an empty string on failure, since Finish clears the archive before it can return false.
std::string MakeMxlContainer(const std::string& scoreName, const std::string& scoreText)
{
    MxlContainer container(scoreName);
    container.AddScoreText(scoreText);
    std::string archive;
    container.Finish(archive);
    return archive;
}

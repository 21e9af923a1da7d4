#include "output/score/MxlContainer.h"

#include "output/score/XmlText.h"

#include <zlib.h>

#include <cstdint>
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

// Raw deflate (no zlib header), as ZIP stores it; the data stored as it is should
// deflate fail (it cannot, short of memory).
Entry MakeEntry(const std::string& name, const std::string& data, bool compress)
{
    Entry entry;
    entry.m_Name = name;
    entry.m_Size = static_cast<uint32_t>(data.size());
    entry.m_Crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    entry.m_Data = data;
    if (!compress)
        return entry;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return entry;
    std::string packed(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    const size_t written = packed.size() - stream.avail_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return entry;
    packed.resize(written);
    entry.m_Data = std::move(packed);
    entry.m_Method = 8;
    return entry;
}

constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kVersion = 20;  // 2.0: deflate
constexpr uint16_t kUtf8Names = 1 << 11;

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

}  // namespace

std::string MakeMxlContainer(const std::string& scoreName, const std::string& scoreText)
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

    std::vector<Entry> entries;
    entries.push_back(MakeEntry("mimetype", "application/vnd.recordare.musicxml", false));
    entries.push_back(MakeEntry("META-INF/container.xml", container, true));
    entries.push_back(MakeEntry(scoreName, scoreText, true));

    std::string out;
    for (Entry& e : entries) {
        e.m_Offset = static_cast<uint32_t>(out.size());
        LocalHeader(out, e);
        out += e.m_Data;
    }
    const auto directory = static_cast<uint32_t>(out.size());
    for (const Entry& e : entries)
        CentralHeader(out, e);
    const auto directorySize = static_cast<uint32_t>(out.size() - directory);
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, directorySize);
    Put32(out, directory);
    Put16(out, 0);
    return out;
}

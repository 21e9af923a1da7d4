/*
 * Turns a project's values into bytes and back, and loads and saves those bytes. Read collects the
 * whole file in memory and hands it to Decode, which parses it through a Reader; Write runs
 * Encode, decodes the result as a test and then passes the bytes to SafeFileWriter. The layout
 * carries no field tags, so Encode and Decode must list the fields in exactly the same order. The
 * Reader remembers its first error, after which its reads return zero or empty values, so Decode
 * can read several fields in a row before it tests for failure.
 */
#include "model/ProjectFile.h"

#include "base/FileDescriptor.h"
#include "base/SafeFileWriter.h"
#include "model/ModelError.h"
#include "model/UniquePart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

namespace {

// Shifting instead of copying memory puts the low byte first on any machine: 258 is written as 2,
// 1, 0, 0.
void WriteUInt32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The conversion to unsigned is modulo 2^32, so -1 is stored as four 0xFF bytes and Reader::Int
// turns it back into -1.
void WriteInt(std::string& out, int32_t value) { WriteUInt32(out, static_cast<uint32_t>(value)); }

void WriteDouble(std::string& out, double value)
{
    uint64_t bits = 0;
    // Copies the bit pattern, so the value read back is exactly the one written, with no rounding
    // through text.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Does no bounds check: callers make sure that count bytes exist at pos. count may be at most 8,
// since a larger shift than the type holds is undefined.
uint64_t LittleEndian(const std::string& bytes, size_t pos, int count)
{
    uint64_t value = 0;
    // The step through unsigned char matters where char is signed: 0xFF would otherwise widen to
    // all ones and overwrite the higher bytes.
    for (int i = 0; i < count; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    return value;
}

// Walks the bytes once; the first fault stops it and keeps its description.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_Bytes(bytes) {}

    // The name set here appears in the messages of later reads, so it has to be changed before the
    // first field of each record is read.
    void SetContext(std::string context) { m_Context = std::move(context); }
    // The error text doubles as the failure flag, so a message passed to Fail must not be empty.
    bool Failed() const { return !m_Error.empty(); }
    const std::string& Error() const { return m_Error; }
    size_t Remaining() const { return m_Bytes.size() - m_Pos; }

    // Returns 0 without advancing when the read fails. As 0 is also a valid value, a caller that
    // acts on the result has to ask Failed().
    int32_t Int()
    {
        if (!Need(4))
            return 0;
        auto value = static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(m_Bytes, m_Pos, 4)));
        m_Pos += 4;
        return value;
    }

    double Double()
    {
        if (!Need(8))
            return 0.0;
        uint64_t bits = LittleEndian(m_Bytes, m_Pos, 8);
        m_Pos += 8;
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::string String()
    {
        std::string text;
        if (Failed())
            return text;
        // ReadString would refuse this length too, but could not say why. With 14 bytes left, a
        // length of 100 exceeds the 10 that can follow it and gets its own message; fewer than 4
        // bytes left falls through to "file ends inside".
        if (Remaining() >= 4 && LittleEndian(m_Bytes, m_Pos, 4) > Remaining() - 4) {
            Fail("string longer than the rest of the file in " + m_Context);
            return text;
        }
        if (!ReadString(m_Bytes, m_Pos, text))
            Fail("file ends inside " + m_Context);
        return text;
    }

    // Later messages are dropped because they may only be consequences of the first fault.
    void Fail(const std::string& message)
    {
        if (m_Error.empty())
            m_Error = message;
    }

private:
    bool Need(size_t count)
    {
        if (Failed())
            return false;
        if (Remaining() < count) {
            Fail("file ends inside " + m_Context);
            return false;
        }
        return true;
    }

    // Held by reference, so the string given to the constructor must outlive the Reader.
    const std::string& m_Bytes;
    // Stays at or below the size of the bytes, because it moves only after a length check; the
    // subtraction in Remaining() relies on that.
    size_t m_Pos = 0;
    std::string m_Context = "the header";
    std::string m_Error;
};

// True only for a count in 0..limit, which makes the cast to size_t in Decode valid. The test for
// an earlier failure comes first, since a failed read yields 0 and would pass as a count.
bool CheckCount(Reader& in, int32_t count, const char* what, int limit)
{
    if (in.Failed())
        return false;
    std::ostringstream message;
    if (count < 0)
        message << "negative " << what << " count " << count;
    else if (count > limit)
        message << what << " count " << count << " above the limit of " << limit;
    else
        return true;
    in.Fail(message.str());
    return false;
}

// errno describes the latest failed call, so this belongs directly after the failure, before
// another call can overwrite it.
std::string ErrnoText() { return std::strerror(errno); }

// Stream formatting gives a short form, "-1" where std::to_string would give "-1.000000".
std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// "1..60000000": the limits written out in full, as the window's messages give them.
std::string TempoLimits()
{
    return std::to_string(static_cast<long long>(ProjectFile::kMinTempo)) + ".." +
           std::to_string(static_cast<long long>(ProjectFile::kMaxTempo));
}

// The values of a part that the model and playback can use; the first fault is kept.
void CheckPart(Reader& in, size_t index, const ProjectFile::PartRecord& p, int32_t tempo)
{
    if (in.Failed())
        return;
    const std::string part = "part " + std::to_string(index) + ": ";
    // A NaN or an infinity has to stop here, because a NaN would pass both comparisons of the
    // played tempo below.
    if (!std::isfinite(p.m_TempoFactor) || !(p.m_TempoFactor > 0.0)) {
        in.Fail(part + "tempo factor " + Number(p.m_TempoFactor) + " is not a finite positive number");
        return;
    }
    // Tempo 120 with factor 0.001 would play at 0.12 and is refused. A huge factor that overflows
    // to infinity fails the upper limit in the same way.
    const double played = tempo * p.m_TempoFactor;
    if (played < ProjectFile::kMinTempo || played > ProjectFile::kMaxTempo) {
        in.Fail(part + "tempo factor " + Number(p.m_TempoFactor) + " makes it play at " + Number(played) +
                " beats per minute, outside " + TempoLimits());
        return;
    }
    if (p.m_Transpose < ProjectFile::kMinTranspose || p.m_Transpose > ProjectFile::kMaxTranspose)
        in.Fail(part + "transpose " + std::to_string(p.m_Transpose) + " outside " +
                std::to_string(ProjectFile::kMinTranspose) + ".." + std::to_string(ProjectFile::kMaxTranspose));
}

}  // namespace

void WriteString(std::string& out, std::string_view text)
{
    // No terminator is written; the length alone marks the end, so text containing zero bytes
    // survives.
    WriteUInt32(out, static_cast<uint32_t>(text.size()));
    out.append(text.data(), text.size());
}

bool ReadString(const std::string& bytes, size_t& pos, std::string& text)
{
    // pos is compared with the size first because the unsigned subtraction would wrap if pos lay
    // beyond the end.
    if (pos > bytes.size() || bytes.size() - pos < 4)
        return false;
    uint64_t length = LittleEndian(bytes, pos, 4);
    // Subtracting from the size avoids a sum that could overflow. For 10 bytes and pos 0, a length
    // of 6 just fits and 7 is refused.
    if (length > bytes.size() - pos - 4)
        return false;
    text.assign(bytes, pos + 4, static_cast<size_t>(length));
    pos += 4 + static_cast<size_t>(length);
    return true;
}

std::string ProjectFile::Encode() const
{
    std::string out;
    WriteString(out, m_Title);
    WriteString(out, m_Author);
    WriteString(out, m_Notes);
    WriteString(out, m_StructureScript);
    WriteInt(out, m_StructureSeed);
    WriteString(out, m_ArrangementScript);
    WriteInt(out, m_ArrangementSeed);
    WriteInt(out, m_Tempo);
    // Both counts precede the records, so Decode can check the two of them before it allocates
    // either list.
    WriteInt(out, static_cast<int32_t>(m_UniqueParts.size()));
    WriteInt(out, static_cast<int32_t>(m_Parts.size()));
    for (const auto& u : m_UniqueParts) {
        WriteInt(out, u.m_Metrum);
        WriteInt(out, u.m_HarmonySeed);
        WriteInt(out, u.m_MelodySeed);
        WriteInt(out, u.m_StructureSeed);
        WriteInt(out, u.m_OrnamentationSeed);
        WriteInt(out, u.m_RhythmSeed);
        WriteString(out, u.m_StructureScript);
        WriteString(out, u.m_RhythmScript);
        WriteString(out, u.m_HarmonyScript);
        WriteString(out, u.m_MelodyScript);
        WriteString(out, u.m_OrnamentationScript);
    }
    for (const auto& p : m_Parts) {
        WriteInt(out, p.m_UniquePart);
        WriteDouble(out, p.m_TempoFactor);
        WriteInt(out, p.m_Transpose);
        WriteInt(out, p.m_ArrHint);
        WriteString(out, p.m_Scale);
    }
    return out;
}

bool ProjectFile::Decode(const std::string& bytes, std::string& error)
{
    Reader in(bytes);
    // Parsing fills a local object that replaces this one only at the very end, so a failure
    // leaves the current content as it was. error is written only on failure.
    ProjectFile file;
    file.m_Title = in.String();
    file.m_Author = in.String();
    file.m_Notes = in.String();
    file.m_StructureScript = in.String();
    file.m_StructureSeed = in.Int();
    file.m_ArrangementScript = in.String();
    file.m_ArrangementSeed = in.Int();
    file.m_Tempo = in.Int();
    // After a failed read the tempo is 0; the test for failure avoids building a message that Fail
    // would drop.
    if (!in.Failed() && (file.m_Tempo < kMinTempo || file.m_Tempo > kMaxTempo))
        in.Fail("tempo " + std::to_string(file.m_Tempo) + " outside " + TempoLimits());
    const int32_t uniqueParts = in.Int();
    const int32_t parts = in.Int();
    // If either count is refused, both lists stay empty and neither loop below runs.
    if (CheckCount(in, uniqueParts, "unique part", kMaxParts) && CheckCount(in, parts, "part", kMaxParts)) {
        file.m_UniqueParts.resize(static_cast<size_t>(uniqueParts));
        file.m_Parts.resize(static_cast<size_t>(parts));
    }
    for (size_t i = 0; i < file.m_UniqueParts.size() && !in.Failed(); ++i) {
        in.SetContext("unique part " + std::to_string(i));
        auto& u = file.m_UniqueParts[i];
        u.m_Metrum = in.Int();
        // Scripts can only set metra the model accepts; anything else is a damaged file.
        if (!in.Failed() && (u.m_Metrum < UniquePart::kMinMetrum || u.m_Metrum > UniquePart::kMaxMetrum))
            in.Fail("metrum " + std::to_string(u.m_Metrum) + " of unique part " + std::to_string(i) + " outside " +
                    std::to_string(UniquePart::kMinMetrum) + ".." + std::to_string(UniquePart::kMaxMetrum));
        u.m_HarmonySeed = in.Int();
        u.m_MelodySeed = in.Int();
        u.m_StructureSeed = in.Int();
        u.m_OrnamentationSeed = in.Int();
        u.m_RhythmSeed = in.Int();
        u.m_StructureScript = in.String();
        u.m_RhythmScript = in.String();
        u.m_HarmonyScript = in.String();
        u.m_MelodyScript = in.String();
        u.m_OrnamentationScript = in.String();
    }
    for (size_t i = 0; i < file.m_Parts.size() && !in.Failed(); ++i) {
        in.SetContext("part " + std::to_string(i));
        auto& p = file.m_Parts[i];
        p.m_UniquePart = in.Int();
        p.m_TempoFactor = in.Double();
        p.m_Transpose = in.Int();
        p.m_ArrHint = in.Int();
        p.m_Scale = in.String();
        // Checked once all fields of the part are read, so a file that ends inside the part is
        // reported as such and not as a bad value. The song's tempo has already passed its own
        // check.
        CheckPart(in, i, p, file.m_Tempo);
    }
    if (in.Failed()) {
        error = in.Error();
        return false;
    }
    // Bytes after the last part record are not part of the layout; they are ignored.
    *this = std::move(file);
    return true;
}

bool ProjectFile::Read(const std::filesystem::path& path, std::string& error)
{
    const std::string prefix = "Can not load project " + path.string() + ": ";
    // Opened without blocking, so a FIFO or a device put in place of a project cannot
    // hold the load; what it is is then asked of the open file itself.
    FileDescriptor file;
    // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY stops a
    // terminal device from becoming the controlling terminal.
    file.m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.m_Fd < 0) {
        error = prefix + "can not open the file (" + ErrnoText() + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(file.m_Fd, &info) != 0) {
        error = prefix + "can not read the file (" + ErrnoText() + ")";
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = prefix + "it is a folder";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = prefix + "it is not a plain file";
        return false;
    }
    // The shift by 20 in the message turns bytes into MiB: the limit of 16 << 20 bytes prints as
    // 16.
    if (info.st_size > kMaxFileBytes) {
        error = prefix + "the file has " + std::to_string(info.st_size) +
                " bytes, far more than any project (at most " + std::to_string(kMaxFileBytes >> 20) + " MiB)";
        return false;
    }
    // A plain file opened without blocking reads as usual. It may still grow while it
    // is read: one byte past the limit is enough to refuse it.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.m_Fd, buffer, sizeof buffer);
        // A signal interrupted the call before any data arrived, so the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = prefix + "can not read the file (" + ErrnoText() + ")";
            return false;
        }
        // read may deliver less than the buffer holds, so only a result of 0 marks the end of the
        // file.
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        // Testing after every block bounds the memory used to the limit plus at most one buffer.
        if (static_cast<int64_t>(bytes.size()) > kMaxFileBytes) {
            error = prefix + "the file grew past " + std::to_string(kMaxFileBytes >> 20) +
                    " MiB while it was read, far more than any project";
            return false;
        }
    }
    std::string what;
    if (!Decode(bytes, what)) {
        error = prefix + what;
        return false;
    }
    return true;
}

bool ProjectFile::Write(const std::filesystem::path& target, std::string& error) const
{
    const std::string prefix = "Can not save project " + target.string() + ": ";
    // What the program would not load again is never written: the bytes are read back
    // with the loader's own checks first, and the old file stays as it was.
    const std::string bytes = Encode();
    std::string why;
    // Decode does not look at the total size, so the limit that Read applies needs its own test
    // here.
    if (static_cast<int64_t>(bytes.size()) > kMaxFileBytes) {
        error = prefix + "the file would have " + std::to_string(bytes.size()) +
                " bytes, more than the program loads (at most " + std::to_string(kMaxFileBytes >> 20) +
                " MiB); nothing was written";
        return false;
    }
    // Only the verdict of this second decoding counts; the object itself is thrown away.
    ProjectFile reread;
    if (!reread.Decode(bytes, why)) {
        error = prefix + "the project holds " + why + ", which the program would not load again; nothing was written";
        return false;
    }
    SafeFileWriter file(target);
    if (!file.Open(why)) {
        error = prefix + why;
        return false;
    }
    // Commit runs only if Write succeeded, and why holds the message of whichever step failed.
    if (file.Write(bytes, why) && file.Commit(why))
        return true;
    // The remark about the previous file is added only when there was one to keep.
    error = prefix + why + (file.TargetExisted() ? "; the previous file is unchanged" : "");
    return false;
}

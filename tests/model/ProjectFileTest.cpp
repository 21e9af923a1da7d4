/*
 * Pins down the byte layout of a project file and how it is read from and written to disk.
 * OnePartProject supplies one small project; its encoded bytes are compared with bytes put
 * together by hand, then cut or patched to provoke each decoding error. The disk tests work in
 * temporary folders and check the file content, the error text and the number of files left
 * behind, because a failed save has to leave the previous file as it was.
 */
#include "model/ModelError.h"
#include "model/ProjectFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>

namespace {

using testing_support::Bytes;

std::string Int(int32_t v)
{
    // Unsigned, so that the shifts are well defined for negative values: -7 becomes F9 FF FF FF,
    // lowest byte first.
    auto u = static_cast<uint32_t>(v);
    return Bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int((u >> 24) & 0xFF)});
}

// The length counts bytes and no terminator follows, so "rhy" takes 4 + 3 = 7 bytes.
std::string Str(const std::string& s) { return Int(static_cast<int32_t>(s.size())) + s; }

ProjectFile OnePartProject()
{
    ProjectFile f;
    f.m_Title = "Random Song";
    f.m_Author = "Enter author here";
    f.m_Notes = "";
    f.m_StructureScript = "simple";
    f.m_StructureSeed = 1234;
    f.m_ArrangementScript = "band";
    f.m_ArrangementSeed = -7;
    f.m_Tempo = 120;
    ProjectFile::UniquePartRecord u;
    // The metrum and the five seeds all differ, so two fields written in the wrong order change
    // the bytes.
    u.m_Metrum = 3;
    u.m_HarmonySeed = 11;
    u.m_MelodySeed = 12;
    u.m_StructureSeed = 13;
    u.m_OrnamentationSeed = 14;
    u.m_RhythmSeed = 15;
    u.m_StructureScript = "inner";
    u.m_RhythmScript = "rhy";
    u.m_HarmonyScript = "harm";
    u.m_MelodyScript = "mel";
    u.m_OrnamentationScript = "orn";
    f.m_UniqueParts.push_back(u);
    ProjectFile::PartRecord p;
    p.m_UniquePart = 0;
    // 1.5 has an exact binary form, which allows both the byte comparison and the plain equality
    // check after decoding.
    p.m_TempoFactor = 1.5;
    p.m_Transpose = 9;
    p.m_ArrHint = 2;
    p.m_Scale = "major (natural)";
    f.m_Parts.push_back(p);
    return f;
}

TEST(ProjectFileFormat, OneUniquePartOnePartGoldenBytes)
{
    // The title is spelled out with its length, 0x0B for 11 characters, so the layout does not
    // rest on Str alone. The last two numbers of the header line are the counts of unique parts
    // and of parts.
    const std::string expected =
        Bytes({0x0B, 0, 0, 0}) + "Random Song" + Str("Enter author here") + Bytes({0, 0, 0, 0}) + Str("simple") +
        Int(1234) + Str("band") + Int(-7) + Int(120) + Int(1) + Int(1) +
        // unique part: metrum, then seeds harmony, melody, inner structure, ornamentation, rhythm
        Int(3) + Int(11) + Int(12) + Int(13) + Int(14) + Int(15) +
        // then the scripts: inner structure, rhythm, harmony, melody, ornamentation
        Str("inner") + Str("rhy") + Str("harm") + Str("mel") + Str("orn") +
        // part: unique part, tempo factor 1.5 as binary64 little-endian, transpose, hint, scale
        Int(0) + Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}) + Int(9) + Int(2) + Str("major (natural)");
    EXPECT_EQ(OnePartProject().Encode(), expected);
}

TEST(ProjectFileFormat, DecodeGivesBackEveryFieldAndReencodesIdentically)
{
    const ProjectFile original = OnePartProject();
    const std::string bytes = original.Encode();
    ProjectFile back;
    std::string error;
    ASSERT_TRUE(back.Decode(bytes, error)) << error;
    EXPECT_EQ(back.m_Title, "Random Song");
    EXPECT_EQ(back.m_Author, "Enter author here");
    EXPECT_EQ(back.m_Notes, "");
    EXPECT_EQ(back.m_StructureScript, "simple");
    EXPECT_EQ(back.m_StructureSeed, 1234);
    EXPECT_EQ(back.m_ArrangementSeed, -7);
    // Must stop the test on failure, as the next lines index the first record.
    ASSERT_EQ(back.m_UniqueParts.size(), 1u);
    EXPECT_EQ(back.m_UniqueParts[0].m_Metrum, 3);
    EXPECT_EQ(back.m_UniqueParts[0].m_StructureSeed, 13);
    EXPECT_EQ(back.m_UniqueParts[0].m_RhythmSeed, 15);
    EXPECT_EQ(back.m_UniqueParts[0].m_OrnamentationScript, "orn");
    ASSERT_EQ(back.m_Parts.size(), 1u);
    EXPECT_EQ(back.m_Parts[0].m_TempoFactor, 1.5);
    EXPECT_EQ(back.m_Parts[0].m_Transpose, 9);
    EXPECT_EQ(back.m_Parts[0].m_Scale, "major (natural)");
    // Also covers the fields not compared one by one, such as m_Tempo and m_ArrHint.
    EXPECT_EQ(back.Encode(), bytes);
}

TEST(ProjectFileFormat, StringsKeepEveryByte)
{
    std::string out;
    // The explicit length is needed because the text holds a zero byte, where a plain C string
    // would end.
    const std::string text("a\0b\xff", 4);
    WriteString(out, text);
    WriteString(out, "");
    EXPECT_EQ(out, Bytes({4, 0, 0, 0}) + text + Bytes({0, 0, 0, 0}));
    // Both reads share this position, and each moves it past a length and its bytes: 0 to 8, then
    // to 12, the end.
    size_t pos = 0;
    std::string a, b;
    ASSERT_TRUE(ReadString(out, pos, a));
    ASSERT_TRUE(ReadString(out, pos, b));
    EXPECT_EQ(a, text);
    EXPECT_EQ(b, "");
    EXPECT_EQ(pos, out.size());
    std::string c = "unchanged";
    // At the end there is no length left to read; the failed read must not move the position.
    EXPECT_FALSE(ReadString(out, pos, c));
    EXPECT_EQ(pos, out.size());
}

TEST(ProjectFileFormat, BrokenFilesAreRefusedWithWhatWasWrong)
{
    const std::string good = OnePartProject().Encode();
    // Adds up to 78 bytes. The bare fours are the empty notes, the two seeds, the tempo and the
    // two counts.
    const size_t headerEnd = Str("Random Song").size() + Str("Enter author here").size() + 4 + Str("simple").size() +
                             4 + Str("band").size() + 4 + 4 + 4 + 4;
    // 24 is the metrum and five seeds at 4 bytes each; with the scripts the record ends at byte
    // 140.
    const size_t uniqueEnd = headerEnd + 24 + Str("inner").size() + Str("rhy").size() + Str("harm").size() +
                             Str("mel").size() + Str("orn").size();
    // The counts are the last two numbers of the header, at bytes 70 and 74.
    const size_t countsAt = headerEnd - 8;
    // Overwrites four bytes in place, so all later offsets stay valid.
    auto withInt = [&](size_t at, int32_t v) { return good.substr(0, at) + Int(v) + good.substr(at + 4); };

    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // Some messages follow from where the cut or patch lands. Eight bytes hold the title's length
    // 11 but only 4 of its characters. A length of -1 counts as too long, not as negative. With
    // two unique parts announced, the second is read from the part record at byte 140, whose first
    // number is 0, hence the metrum error.
    const Case cases[] = {
        {"empty", "", "file ends inside the header"},
        {"three bytes", good.substr(0, 3), "file ends inside the header"},
        {"inside the title", good.substr(0, 8), "string longer than the rest of the file in the header"},
        {"before the counts", good.substr(0, countsAt), "file ends inside the header"},
        {"inside unique part", good.substr(0, headerEnd + 10), "file ends inside unique part 0"},
        {"inside part", good.substr(0, uniqueEnd + 6), "file ends inside part 0"},
        {"inside last string", good.substr(0, good.size() - 1), "string longer than the rest of the file in part 0"},
        {"title too long", Int(1000) + good.substr(4), "string longer than the rest of the file in the header"},
        {"huge string", Int(-1) + good.substr(4), "string longer than the rest of the file in the header"},
        {"negative unique parts", withInt(countsAt, -1), "negative unique part count -1"},
        {"negative parts", withInt(countsAt + 4, -3), "negative part count -3"},
        {"too many unique parts", withInt(countsAt, kMaxParts + 1),
         "unique part count " + std::to_string(kMaxParts + 1) + " above the limit of " + std::to_string(kMaxParts)},
        {"too many parts", withInt(countsAt + 4, 0x7FFFFFFF),
         "part count 2147483647 above the limit of " + std::to_string(kMaxParts)},
        {"metrum zero", withInt(headerEnd, 0), "metrum 0 of unique part 0 outside 1..64"},
        {"more parts than bytes", withInt(countsAt + 4, 2), "file ends inside part 1"},
        {"more unique parts than bytes", withInt(countsAt, 2), "metrum 0 of unique part 1 outside 1..64"},
    };
    for (const auto& c : cases) {
        // Decoding into a filled project shows whether a failure left half-read fields behind.
        ProjectFile f = OnePartProject();
        f.m_Title = "kept";
        std::string error;
        EXPECT_FALSE(f.Decode(c.bytes, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(f.m_Title, "kept") << c.name << ": a failed decode must not change the content";
    }
}

TEST(ProjectFileFormat, BytesAfterTheLastPartAreIgnored)
{
    ProjectFile f;
    std::string error;
    EXPECT_TRUE(f.Decode(OnePartProject().Encode() + "xyz", error)) << error;
    EXPECT_EQ(f.m_Parts.size(), 1u);
}

TEST(ProjectFileDisk, ReadAndWriteNameTheFileInTheirErrors)
{
    testing_support::TempDir dir;
    const auto path = dir / "song.ktr";
    ProjectFile f;
    std::string error;
    EXPECT_FALSE(f.Read(path, error));
    // Searching backwards from position 0 tests for a prefix; what follows these words is left
    // open.
    EXPECT_EQ(error.rfind("Can not load project " + path.string() + ": can not open the file", 0), 0u) << error;

    // The header takes 78 bytes, so 88 bytes end ten bytes into unique part 0.
    testing_support::WriteFile(path, OnePartProject().Encode().substr(0, 88));
    EXPECT_FALSE(f.Read(path, error));
    EXPECT_EQ(error, "Can not load project " + path.string() + ": file ends inside unique part 0");

    EXPECT_FALSE(f.Read(dir.Path(), error));
    EXPECT_NE(error.find("Can not load project"), std::string::npos);
}

TEST(ProjectFileDisk, SaveReplacesTheFileAndLeavesNoTemporaryBehind)
{
    testing_support::TempDir dir;
    const auto path = dir / "song.ktr";
    testing_support::WriteFile(path, "old content");
    std::string error;
    ASSERT_TRUE(OnePartProject().Write(path, error)) << error;
    EXPECT_EQ(testing_support::ReadFile(path), OnePartProject().Encode());
    int files = 0;
    // Counts everything in the folder, so a leftover under another name is noticed too.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1);

    ProjectFile back;
    ASSERT_TRUE(back.Read(path, error)) << error;
    EXPECT_EQ(back.Encode(), OnePartProject().Encode());
}

TEST(ProjectFileDisk, FailedSaveKeepsTheOldFile)
{
    testing_support::TempDir dir;
    const auto path = dir / "song.ktr";
    testing_support::WriteFile(path, "old content");

    // A file size limit makes the write fail half-way, for root as for anyone.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process; when it is ignored, a write past the limit returns
    // an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the saved values can be put back
    // without special rights.
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept and checked later, because the limit holds for the whole process and has
    // to be lifted before anything else writes a file.
    const bool savedOk = OnePartProject().Write(path, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(savedOk);
    EXPECT_EQ(error.rfind("Can not save project " + path.string() + ": ", 0), 0u) << error;
    EXPECT_EQ(testing_support::ReadFile(path), "old content");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1) << "the temporary file must be removed";

    EXPECT_FALSE(OnePartProject().Write(dir / "no such folder" / "song.ktr", error));
    EXPECT_FALSE(OnePartProject().Write(dir.Path(), error));
    EXPECT_EQ(error, "Can not save project " + dir.Path().string() + ": it is a folder");
}

TEST(ProjectFileDisk, SaveThroughALinkWritesTheLinkedFile)
{
    testing_support::TempDir dir;
    const auto real = dir / "real.ktr";
    const auto link = dir / "link.ktr";
    testing_support::WriteFile(real, "old");
    std::filesystem::create_symlink(real, link);
    std::string error;
    ASSERT_TRUE(OnePartProject().Write(link, error)) << error;
    // A save that put a new file in the link's place would leave a plain file here and the old
    // text in the real one.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testing_support::ReadFile(real), OnePartProject().Encode());
}

}  // namespace

// The score of a small song as MusicXML: what its parts, measures, marks and
// notes hold, the compressed container, and how the export refuses paths and
// songs it cannot write.
#include "base/Scale.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "output/SongScoreExport.h"
#include "output/score/ChunkPipe.h"
#include "output/score/MusicXmlWriter.h"
#include "output/score/SongScore.h"
#include "output/score/XmlText.h"

#include "OutputSong.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>

using testing_support::LogInTempFolder;
using testing_support::ReadFile;
using testing_support::RecordingFrontEnd;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The text of one element, from its start tag up to its end tag: <part id="P2"> ... </part>.
std::string Section(const std::string& text, const std::string& start, const std::string& end)
{
    const size_t from = text.find(start);
    if (from == std::string::npos)
        return "";
    const size_t to = text.find(end, from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to + end.size() - from);
}

std::string Measure(const std::string& part, int number)
{
    return Section(part, "<measure number=\"" + std::to_string(number) + "\"", "</measure>");
}

// A song of two parts: two bars of 4/4 in C major (I, V7), then two bars of 3/4 in
// D harmonic minor (i, V) a little slower, with a ritardando in its last bar; a
// piano, a bass and drums.
class ScoreSong {
public:
    ScoreSong() : m_Song({{2, 4}, {2, 3, 0.9}}, 100)
    {
        RegisterBuiltInScales();
        Song& song = *m_Song;
        song.m_Parts[1]->SetTranspose(2);
        song.m_Parts[1]->SetScale("minor (harmonic)");
        song.m_UniqueParts[0]->AddHarmonic(Time{0, 0.0}, 1, "135");
        song.m_UniqueParts[0]->AddHarmonic(Time{1, 0.0}, 5, "1357");
        song.m_UniqueParts[1]->AddHarmonic(Time{0, 0.0}, 1, "135");
        song.m_UniqueParts[1]->AddHarmonic(Time{1, 0.0}, 5, "135");
        song.AddTempoMod(Time{3, 1.0}, 0.8);
        m_Song.AddTrack("Piano", 1, 100, 64);
        m_Song.AddTrack("Bass", 33, 127, 0);
        m_Song.AddTrack("Drums", 1, 90, 64);
        // Bar 1 (beats 4..8): C E G, then a B-flat falling to A; bar 3 (beats 12..15): C# D.
        m_Song.AddNote(0, 4.0, 6.0, 60, 80);
        m_Song.AddNote(0, 4.0, 6.0, 64, 80);
        m_Song.AddNote(0, 4.0, 6.0, 67, 80);
        m_Song.AddNote(0, 6.0, 7.0, 70, 80);
        m_Song.AddNote(0, 7.0, 8.0, 69, 80);
        m_Song.AddNote(0, 12.0, 13.0, 73, 80);
        m_Song.AddNote(0, 13.0, 15.0, 74, 80);
        m_Song.AddNote(1, 4.0, 8.0, 36, 100);
        m_Song.AddNote(1, 8.0, 12.0, 43, 100);
        for (int beat = 4; beat < 18; ++beat)
            m_Song.AddNote(2, beat, beat + 0.1, beat % 2 ? 38 : 36, 70);
    }

    Song& operator*() { return *m_Song; }

    std::string Xml()
    {
        const SongScore score(*m_Song);
        return WriteMusicXml(score, {"A <Small> Song", "Me & You"});
    }

private:
    OutputSong m_Song;
};

// The entries of a ZIP archive as they are stored (no data descriptors), inflated.
std::map<std::string, std::string> Unzip(const std::string& zip, std::vector<std::string>& order,
                                         std::map<std::string, int>& methods)
{
    std::map<std::string, std::string> entries;
    const auto u16 = [&](size_t at) { return uint32_t(uint8_t(zip[at])) | uint32_t(uint8_t(zip[at + 1])) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    size_t at = 0;
    while (at + 30 <= zip.size() && u32(at) == 0x04034B50) {
        const int method = int(u16(at + 8));
        const uint32_t packed = u32(at + 18);
        const uint32_t size = u32(at + 22);
        const uint32_t nameLength = u16(at + 26);
        const uint32_t extra = u16(at + 28);
        const std::string name = zip.substr(at + 30, nameLength);
        const std::string data = zip.substr(at + 30 + nameLength + extra, packed);
        std::string plain;
        if (method == 0) {
            plain = data;
        } else {
            plain.resize(size);
            z_stream s{};
            inflateInit2(&s, -15);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            s.avail_in = uInt(data.size());
            s.next_out = reinterpret_cast<Bytef*>(plain.data());
            s.avail_out = uInt(plain.size());
            EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END) << name;
            inflateEnd(&s);
        }
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(plain.data()), uInt(plain.size())), u32(at + 14)) << name;
        entries[name] = plain;
        methods[name] = method;
        order.push_back(name);
        at += 30 + nameLength + extra + packed;
    }
    return entries;
}

}  // namespace

TEST(ScoreExport, PartsFollowTheTracksWithTheirInstruments)
{
    ScoreSong song;
    const std::string xml = song.Xml();
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
    EXPECT_NE(xml.find("<score-partwise version=\"4.0\">"), std::string::npos);
    EXPECT_NE(xml.find("<work-title>A &lt;Small&gt; Song</work-title>"), std::string::npos);
    EXPECT_NE(xml.find("<creator type=\"composer\">Me &amp; You</creator>"), std::string::npos);
    EXPECT_EQ(xml.find("<transpose>"), std::string::npos);  // concert pitch

    const std::string list = Section(xml, "<part-list>", "</part-list>");
    const std::string piano = Section(list, "<score-part id=\"P1\">", "</score-part>");
    EXPECT_NE(piano.find("<part-name>Piano</part-name>"), std::string::npos);
    EXPECT_NE(piano.find("<instrument-name>Acoustic Grand Piano</instrument-name>"), std::string::npos);
    EXPECT_NE(piano.find("<midi-channel>1</midi-channel>"), std::string::npos);
    EXPECT_NE(piano.find("<midi-program>1</midi-program>"), std::string::npos);
    const std::string bass = Section(list, "<score-part id=\"P2\">", "</score-part>");
    EXPECT_NE(bass.find("<midi-channel>2</midi-channel>"), std::string::npos);
    EXPECT_NE(bass.find("<midi-program>33</midi-program>"), std::string::npos);
    EXPECT_NE(bass.find("<volume>100</volume>"), std::string::npos);
    EXPECT_NE(bass.find("<pan>-90</pan>"), std::string::npos);
    // Drums: one instrument per key played, on channel 10 with its key.
    const std::string drums = Section(list, "<score-part id=\"P3\">", "</score-part>");
    EXPECT_EQ(Count(drums, "<score-instrument "), 2u);
    EXPECT_NE(drums.find("<instrument-name>Bass Drum 1</instrument-name>"), std::string::npos);
    EXPECT_NE(drums.find("<midi-unpitched>39</midi-unpitched>"), std::string::npos);  // snare, key 38
    EXPECT_EQ(Count(drums, "<midi-channel>10</midi-channel>"), 2u);

    // Staves and clefs: the piano on a grand staff, the bass in the bass clef, drums on a percussion staff.
    const std::string first = Measure(Section(xml, "<part id=\"P1\">", "</part>"), 1);
    EXPECT_NE(first.find("<staves>2</staves>"), std::string::npos);
    EXPECT_NE(first.find("<clef number=\"2\">"), std::string::npos);
    EXPECT_NE(Measure(Section(xml, "<part id=\"P2\">", "</part>"), 1).find("<sign>F</sign>"), std::string::npos);
    EXPECT_NE(Measure(Section(xml, "<part id=\"P3\">", "</part>"), 1).find("<sign>percussion</sign>"),
              std::string::npos);
}

TEST(ScoreExport, MeasuresFollowTheSongsBarsKeysAndMetra)
{
    ScoreSong song;
    const std::string xml = song.Xml();
    for (const char* id : {"P1", "P2", "P3"}) {
        const std::string part = Section(xml, std::string("<part id=\"") + id + "\">", "</part>");
        EXPECT_EQ(Count(part, "<measure "), 4u) << id;
        for (int m = 1; m <= 4; ++m)
            EXPECT_FALSE(Measure(part, m).empty()) << id << " " << m;
        EXPECT_NE(Measure(part, 4).find("<bar-style>light-heavy</bar-style>"), std::string::npos) << id;
        EXPECT_NE(Measure(part, 1).find("<beats>4</beats>"), std::string::npos) << id;
        EXPECT_NE(Measure(part, 3).find("<beats>3</beats>"), std::string::npos) << id;
        EXPECT_EQ(Measure(part, 2).find("<time>"), std::string::npos) << id;
        // Keys where they change, none on the drum staff.
        const bool drums = std::string(id) == "P3";
        EXPECT_EQ(Measure(part, 1).find("<fifths>0</fifths>") != std::string::npos, !drums) << id;
        EXPECT_EQ(Measure(part, 3).find("<fifths>-1</fifths>") != std::string::npos, !drums) << id;
        EXPECT_EQ(Measure(part, 4).find("<key>"), std::string::npos) << id;
    }
    // The piano's silent second bar is a measure rest on both staves.
    const std::string piano = Section(xml, "<part id=\"P1\">", "</part>");
    EXPECT_EQ(Count(Measure(piano, 2), "<rest measure=\"yes\"/>"), 2u);
}

TEST(ScoreExport, NotesAreSpeltInTheirKeyWithTheAccidentalsTheyNeed)
{
    ScoreSong song;
    const std::string piano = Section(song.Xml(), "<part id=\"P1\">", "</part>");
    const std::string bar1 = Measure(piano, 1);
    // A C major chord of half notes, one voice; the B-flat falling to A shows its flat.
    EXPECT_EQ(Count(bar1, "<chord/>"), 2u);
    EXPECT_EQ(Count(bar1, "<type>half</type>"), 3u);
    EXPECT_NE(bar1.find("<step>B</step>\n\t\t\t\t\t<alter>-1</alter>"), std::string::npos);
    EXPECT_EQ(Count(bar1, "<accidental>"), 1u);
    EXPECT_NE(bar1.find("<accidental>flat</accidental>"), std::string::npos);
    // D harmonic minor: the leading tone is C#, and it shows its sharp; D needs nothing.
    const std::string bar3 = Measure(piano, 3);
    EXPECT_NE(bar3.find("<step>C</step>\n\t\t\t\t\t<alter>1</alter>"), std::string::npos);
    EXPECT_EQ(Count(bar3, "<accidental>"), 1u);
    EXPECT_NE(bar3.find("<accidental>sharp</accidental>"), std::string::npos);
    // The D from beat two of 3/4 lasts two beats: a half.
    EXPECT_NE(bar3.find("<type>half</type>"), std::string::npos);
}

TEST(ScoreExport, MarksNameTheSectionsTheTempoTheChordsAndTheDynamics)
{
    ScoreSong song;
    const std::string xml = song.Xml();
    const std::string piano = Section(xml, "<part id=\"P1\">", "</part>");
    EXPECT_NE(Measure(piano, 1).find("<rehearsal>A</rehearsal>"), std::string::npos);
    EXPECT_NE(Measure(piano, 3).find("<rehearsal>B</rehearsal>"), std::string::npos);
    EXPECT_EQ(Count(xml, "<rehearsal>"), 2u);  // in the top part only
    // The tempo: 100 at the start, the second part's 90, then the ritardando's 72.
    EXPECT_NE(Measure(piano, 1).find("<per-minute>100</per-minute>"), std::string::npos);
    EXPECT_NE(Measure(piano, 1).find("<sound tempo=\"100\"/>"), std::string::npos);
    EXPECT_NE(Measure(piano, 3).find("<per-minute>90</per-minute>"), std::string::npos);
    const std::string last = Measure(piano, 4);
    EXPECT_NE(last.find("<words font-style=\"italic\">rit.</words>"), std::string::npos);
    EXPECT_NE(last.find("<sound tempo=\"72\"/>"), std::string::npos);
    // A chord symbol for every harmonic event, on the first pitched part.
    EXPECT_EQ(Count(xml, "<harmony "), 4u);
    EXPECT_EQ(Count(piano, "<harmony "), 4u);
    EXPECT_NE(Measure(piano, 2).find("<root-step>G</root-step>"), std::string::npos);
    EXPECT_NE(Measure(piano, 2).find(">dominant</kind>"), std::string::npos);
    EXPECT_NE(Measure(piano, 3).find(">minor</kind>"), std::string::npos);
    EXPECT_NE(Measure(piano, 4).find("<root-step>A</root-step>"), std::string::npos);
    // Dynamics from the tracks' loudness.
    EXPECT_NE(Measure(piano, 1).find("<mf/>"), std::string::npos);
    EXPECT_NE(Measure(Section(xml, "<part id=\"P2\">", "</part>"), 1).find("<f/>"), std::string::npos);
}

TEST(ScoreExport, AnUpbeatInTheLeadInBarIsAPickupMeasure)
{
    OutputSong song({{2, 4}});
    song.AddTrack("Lead", 41);
    song.AddNote(0, 3.0, 4.0, 67);  // the last beat of the lead-in bar
    song.AddNote(0, 4.0, 8.0, 72);
    const SongScore score(*song);
    const std::string xml = WriteMusicXml(score, {"Upbeat", ""});
    EXPECT_NE(xml.find("<measure number=\"0\" implicit=\"yes\">"), std::string::npos);
    const std::string pickup = Measure(xml, 0);
    EXPECT_NE(pickup.find("<duration>12</duration>"), std::string::npos);
    EXPECT_EQ(Count(pickup, "<note>"), 1u);
    EXPECT_EQ(Count(xml, "<measure "), 3u);
    EXPECT_EQ(xml.find("<creator"), std::string::npos);
}

TEST(ScoreExport, FilesArePlainOrCompressedByTheirName)
{
    LogInTempFolder log;
    TempDir dir;
    ScoreSong song;
    const std::string xml = song.Xml();
    const ScoreInfo info{"A <Small> Song", "Me & You"};
    ASSERT_TRUE(ExportScore(*song, info, (dir / "song.musicxml").string()));
    EXPECT_EQ(ReadFile(dir / "song.musicxml"), xml);
    ASSERT_TRUE(ExportScore(*song, info, (dir / "song.XML").string()));
    EXPECT_EQ(ReadFile(dir / "song.XML"), xml);
    EXPECT_TRUE(log.Has("Outputting score..."));

    ASSERT_TRUE(ExportScore(*song, info, (dir / "song.mxl").string()));
    std::vector<std::string> order;
    std::map<std::string, int> methods;
    const auto entries = Unzip(ReadFile(dir / "song.mxl"), order, methods);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "mimetype");  // first and stored, as the container format asks
    EXPECT_EQ(methods["mimetype"], 0);
    EXPECT_EQ(entries.at("mimetype"), "application/vnd.recordare.musicxml");
    EXPECT_NE(entries.at("META-INF/container.xml").find("full-path=\"song.musicxml\""), std::string::npos);
    EXPECT_EQ(methods["song.musicxml"], 8);
    EXPECT_EQ(entries.at("song.musicxml"), xml);
    // The same song gives the same bytes: no clock time in the archive.
    ASSERT_TRUE(ExportScore(*song, info, (dir / "again.mxl").string(), ScoreFormat::Compressed, "song.musicxml"));
    EXPECT_EQ(ReadFile(dir / "again.mxl"), ReadFile(dir / "song.mxl"));
}

TEST(ScoreExport, WhatCannotBeWrittenIsRefusedAndTheFileThereKept)
{
    LogInTempFolder log;
    TempDir dir;
    RecordingFrontEnd boxes;
    ScoreSong song;
    const ScoreInfo info{"Song", ""};

    EXPECT_FALSE(ExportScore(*song, info, (dir / "song.mid").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "song.mid"));
    EXPECT_FALSE(ExportScore(*song, info, (dir / "missing" / "song.musicxml").string()));

    // A tempo that cannot be played keeps the score that was there.
    WriteFile(dir / "kept.musicxml", "before");
    (*song).m_Tempo = 0;
    EXPECT_FALSE(ExportScore(*song, info, (dir / "kept.musicxml").string()));
    EXPECT_EQ(ReadFile(dir / "kept.musicxml"), "before");

    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_NE(shown[0].text.find(".musicxml, .xml or .mxl"), std::string::npos);
    EXPECT_NE(shown[1].text.find("Can not open file"), std::string::npos);
    EXPECT_NE(shown[2].text.find("beats per minute"), std::string::npos);
}

TEST(ScoreExport, TextsAreMadeValidXml)
{
    std::string out;
    // Escapes; a Latin-1 byte becomes its character; control codes go; UTF-8 stays.
    XmlText::AppendEscaped(out, std::string("a<b>&\"c\" \xE9t\xC3\xA9\x01\x1F") + "\t!");
    EXPECT_EQ(out, "a&lt;b&gt;&amp;&quot;c&quot; \xC3\xA9t\xC3\xA9\t!");
}

TEST(ScoreExport, ThePipeWritesPiecesInOrderAndStopsAtAFailedWrite)
{
    std::string written;
    {
        ChunkPipe pipe(
            [&](std::string_view piece) {
                written.append(piece);
                return true;
            },
            2);
        for (int i = 0; i < 1000; ++i)
            pipe.Put(std::to_string(i) + ",");
        EXPECT_TRUE(pipe.Close());
    }
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += std::to_string(i) + ",";
    EXPECT_EQ(written, expected);

    // A write that fails drops what comes after it, and the maker never waits for good.
    int writes = 0;
    ChunkPipe failing(
        [&](std::string_view) {
            ++writes;
            return writes < 3;
        },
        2);
    for (int i = 0; i < 1000; ++i)
        failing.Put("piece");
    EXPECT_FALSE(failing.Close());
    EXPECT_EQ(writes, 3);
}

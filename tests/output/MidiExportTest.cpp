#include "model/Song.h"
#include "output/MidiFileEncoder.h"
#include "output/MidiFileWriter.h"
#include "output/SongMidiExport.h"

#include "OutputSong.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testing_support::LogInTempFolder;
using testing_support::ReadFile;
using testing_support::RecordingFrontEnd;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using testing_support::Bytes;

std::string Header(int tracks) { return "MThd" + Bytes({0, 0, 0, 6, 0, 1, 0, tracks, 0x01, 0xE0}); }

std::string Chunk(const std::string& body)
{
    const auto n = body.size();
    return "MTrk" + Bytes({int(n >> 24) & 0xFF, int(n >> 16) & 0xFF, int(n >> 8) & 0xFF, int(n) & 0xFF}) + body;
}

const std::string kEndOfTrack = Bytes({0x00, 0xFF, 0x2F, 0x00});

std::string OnePartTempoTrack()
{
    return Chunk(Bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) +
                 Bytes({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}) + kEndOfTrack);
}

std::string Export(Song& song, const TempDir& dir)
{
    const auto path = dir / "song.mid";
    EXPECT_TRUE(ExportMidi(song, path.string()));
    return ReadFile(path);
}

}  // namespace

TEST(WriteVarLen, SevenBitGroupsMostSignificantFirst)
{
    const std::pair<uint32_t, std::string> cases[] = {
        {0, Bytes({0x00})},
        {0x7F, Bytes({0x7F})},
        {0x80, Bytes({0x81, 0x00})},
        {480, Bytes({0x83, 0x60})},
        {1920, Bytes({0x8F, 0x00})},
        {0x3FFF, Bytes({0xFF, 0x7F})},
        {0x4000, Bytes({0x81, 0x80, 0x00})},
        {0x0FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
        {0xFFFFFFFF, Bytes({0x8F, 0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const auto& [value, expected] : cases) {
        std::string out;
        WriteVarLen(out, value);
        EXPECT_EQ(out, expected) << value;
    }
}

TEST(ExportMidi, OneNoteSongGivesTheExactBytes)
{
    LogInTempFolder log;
    TempDir dir;
    OutputSong song({{2, 4}});
    song.AddTrack("Piano", 1, 100, 64);
    song.AddNote(0, 4.0, 5.0, 60, 100);

    const std::string expected =
        Header(2) + OnePartTempoTrack() +
        Chunk(Bytes({0x00, 0xFF, 0x03, 0x05}) + "Piano" + Bytes({0x00, 0xB0, 0x07, 100}) +
              Bytes({0x00, 0xB0, 0x0A, 64}) + Bytes({0x00, 0xC0, 0x00}) + Bytes({0x8F, 0x00, 0x90, 0x3C, 0x64}) +
              Bytes({0x83, 0x60, 0x80, 0x3C, 0x64}) + kEndOfTrack);
    EXPECT_EQ(Export(*song, dir), expected);
    for (const char* line : {"Outputting song...", "Number of tracks: 1", "track 0", "Number of events: 1"})
        EXPECT_TRUE(log.Has(line)) << line;
}

TEST(ExportMidi, SongWithoutTracksHoldsOnlyTheTempoTrack)
{
    TempDir dir;
    OutputSong song({{2, 4}});
    EXPECT_EQ(Export(*song, dir), Header(1) + OnePartTempoTrack());
}

TEST(ExportMidi, TempoTrackPlacesPartsAndTempoChanges)
{
    LogInTempFolder log;
    TempDir dir;
    // Part 0: 2 bars of 3 at 100 bpm (owns the lead-in bar: 3 bars = 9 beats);
    // part 1: 1 bar of 4 at 0.5 x 100 bpm. Tempo changes: one inside part 0,
    // one exactly at the start of part 1 (written in part 0's run, before
    // part 1's own tempo), one beyond the song's end (never written).
    OutputSong song({{2, 3}, {1, 4, 0.5}}, 100);
    song->m_TempoMods = {{1, 1.5, 2.0}, {3, 0.0, 0.8}, {9, 0.0, 3.0}};

    const std::string tempoTrack =
        Chunk(Bytes({0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}) +        // 600000 us = 100 bpm
              Bytes({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}) +  // 3/4
              Bytes({0x90, 0x70, 0xFF, 0x51, 0x03, 0x04, 0x93, 0xE0}) +  // bar 1 + 1.5 beats = tick 2160: 200 bpm
              Bytes({0x90, 0x70, 0xFF, 0x51, 0x03, 0x0B, 0x71, 0xB0}) +  // bar 3 = tick 4320: 80 bpm
              Bytes({0x00, 0xFF, 0x51, 0x03, 0x12, 0x4F, 0x80}) +        // part 1 at tick 4320: 50 bpm
              Bytes({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}) + kEndOfTrack);
    EXPECT_EQ(Export(*song, dir), Header(1) + tempoTrack);
    EXPECT_TRUE(log.Has("writing tempo mod... (0, 0.000)-(1,1.500)"));
    EXPECT_TRUE(log.Has("ticks = 2160"));
    EXPECT_TRUE(log.Has("Tempo = 300000"));
    EXPECT_TRUE(log.Has("checking tempo mod... 1"));
}

TEST(ExportMidi, TempoDeltasTakeTheBarProductsBeforeTheTruncatedPositions)
{
    LogInTempFolder log;
    TempDir dir;
    // Positions whose ticks are not whole: each delta is the bar product plus
    // and minus the positions' truncated ticks, never the truncation of the
    // whole difference (which would give 2877 and 0 below).
    OutputSong song({{2, 3}, {1, 4}}, 100);
    song->m_TempoMods = {{1, 0.0029, 2.0}, {2, 2.9981, 0.5}};

    const std::string tempoTrack = Chunk(
        Bytes({0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}) + Bytes({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}) +
        Bytes({0x8B, 0x21, 0xFF, 0x51, 0x03, 0x04, 0x93, 0xE0}) +  // 1440 + trunc(1.392) = 1441
        Bytes({0x96, 0x3E, 0xFF, 0x51, 0x03, 0x12, 0x4F, 0x80}) +  // 1440 + trunc(1439.088) - 1 = 2878
        Bytes({0x01, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}) +        // part 1: 1440 - 1439 = 1
        Bytes({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}) + kEndOfTrack);
    EXPECT_EQ(Export(*song, dir), Header(1) + tempoTrack);
    std::vector<std::string> steps;
    for (const auto& line : log.Lines())
        if (line.rfind("checking", 0) == 0 || line.rfind("writing", 0) == 0 || line.rfind("ticks", 0) == 0 ||
            line.rfind("Tempo", 0) == 0)
            steps.push_back(line);
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "checking tempo mod... 0",
                         "writing tempo mod... (0, 0.000)-(1,0.003)",
                         "ticks = 1441",
                         "Tempo = 300000",  //
                         "checking tempo mod... 0",
                         "writing tempo mod... (1, 0.003)-(2,2.998)",
                         "ticks = 2878",
                         "Tempo = 1200000",
                     }));
}

TEST(ExportMidi, NotesAreSortedAndAKeyStruckAgainIsNotCutOff)
{
    TempDir dir;
    OutputSong song({{2, 4}});
    song.AddTrack("Lead", 5, 90, 30);
    // Two notes of the same key back to back, a third overlapping them on
    // another key, and one ending inside the same tick it starts in.
    song.AddNote(0, 1.0, 2.0, 64, 80);
    song.AddNote(0, 2.0, 3.0, 64, 90);
    song.AddNote(0, 1.5, 2.5, 67, 70);
    song.AddNote(0, 3.0, 3.0001, 72, 60);

    const std::string notes =
        Bytes({0x83, 0x60, 0x90, 64, 80}) +  // tick 480
        Bytes({0x81, 0x70, 0x90, 67, 70}) +  // 720
        Bytes({0x81, 0x70, 0x80, 64, 80}) +  // 960: the first note ends before its key is struck again
        Bytes({0x00, 0x90, 64, 90}) + Bytes({0x81, 0x70, 0x80, 67, 70}) +  // 1200
        Bytes({0x81, 0x70, 0x80, 64, 90}) +                                // 1440
        Bytes({0x00, 0x90, 72, 60}) + Bytes({0x00, 0x80, 72, 60});
    const std::string track = Chunk(Bytes({0x00, 0xFF, 0x03, 0x04}) + "Lead" + Bytes({0x00, 0xB0, 0x07, 90}) +
                                    Bytes({0x00, 0xB0, 0x0A, 30}) + Bytes({0x00, 0xC0, 0x04}) + notes + kEndOfTrack);
    EXPECT_EQ(Export(*song, dir), Header(2) + OnePartTempoTrack() + track);
}

TEST(ExportMidi, ValuesMidiCannotCarryDoNotCorruptTheFile)
{
    TempDir dir;
    OutputSong song({{2, 4}});
    // A name longer than 127 bytes (its length needs two bytes), a program
    // below 1, a negative volume, a key outside 0..127, a note before the
    // song's start and one that ends before it starts.
    const std::string name(200, 'n');
    song.AddTrack(name, 0, -5, 127);
    song.AddNote(0, -0.5, 1.0, 60, 100);
    song.AddNote(0, 2.0, 3.0, 130, 100);
    song.AddNote(0, 3.0, 2.0, 62, 100);

    const std::string track = Chunk(
        Bytes({0x00, 0xFF, 0x03, 0x81, 0x48}) + name + Bytes({0x00, 0xB0, 0x07, 0}) + Bytes({0x00, 0xB0, 0x0A, 127}) +
        Bytes({0x00, 0xC0, 0x00}) + Bytes({0x00, 0x90, 60, 100}) +           // -240 ticks: at the start
        Bytes({0x83, 0x60, 0x80, 60, 100}) +                                 // 480
        Bytes({0x87, 0x40, 0x90, 62, 100}) + Bytes({0x00, 0x80, 62, 100}) +  // 1440, ended at once
        kEndOfTrack);
    EXPECT_EQ(Export(*song, dir), Header(2) + OnePartTempoTrack() + track);
}

TEST(ExportMidi, TracksBeyondSixteenChannelsAreLeftOut)
{
    LogInTempFolder log;
    TempDir dir;
    OutputSong song({{1, 4}});
    for (int i = 0; i < 16; ++i)
        song.AddTrack(std::string("T").append(std::to_string(i)));
    ASSERT_EQ(song->m_Tracks[15].m_Channel, 16);
    for (int i = 0; i < 16; ++i)
        song.AddNote(i, 1.0, 2.0, 60);

    const std::string file = Export(*song, dir);
    EXPECT_EQ(file.substr(0, 14), Header(16));
    // No status byte carries a channel beyond 15 spilling into the next kind of event.
    EXPECT_EQ(file.find(Bytes({0x00, 0xFF, 0x03, 0x03}) + "T15"), std::string::npos);
    EXPECT_NE(file.find(Bytes({0x00, 0xFF, 0x03, 0x03}) + "T14"), std::string::npos);
    EXPECT_TRUE(log.Contains("Track 15 <T15> needs MIDI channel 17 of only 16"));
    EXPECT_TRUE(log.Has("Number of tracks: 15"));
}

TEST(ExportMidi, UnopenablePathShowsTheBoxAndWritesNothing)
{
    RecordingFrontEnd frontEnd;
    TempDir dir;
    OutputSong song({{1, 4}});
    const auto path = dir / "missing" / "song.mid";
    EXPECT_FALSE(ExportMidi(*song, path.string()));
    ASSERT_EQ(frontEnd.Boxes().size(), 1u);
    EXPECT_EQ(frontEnd.Boxes()[0].caption, "Error");
    EXPECT_EQ(frontEnd.Boxes()[0].text, "Can not open file " + path.string());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The export used to empty the file before writing it: a full disk lost the song
// that was there. Now the old bytes stay, and no shorter song is left beside them.
TEST(ExportMidi, AFullDiskKeepsTheFileThatWasThere)
{
    LogInTempFolder log;
    TempDir dir;
    OutputSong song({{8, 4}});
    song.AddTrack("Piano");
    for (int beat = 0; beat < 32; ++beat)
        song.AddNote(0, 4.0 + beat, 5.0 + beat, 60 + beat % 12);
    const auto path = dir / "song.mid";
    const std::string old = "MThd an earlier export";
    WriteFile(path, old);

    const std::string box = testing_support::WithFileSizeLimit(64, [&] {
        RecordingFrontEnd frontEnd;
        if (ExportMidi(*song, path.string()))
            return std::string("written");
        return frontEnd.Boxes().empty() ? std::string("no box") : frontEnd.Boxes()[0].text;
    });
    EXPECT_EQ(box, "Can not write file " + path.string());
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(ExportMidi, ReadOnlyFileIsRefusedAndKept)
{
    LogInTempFolder log;
    RecordingFrontEnd frontEnd;
    TempDir dir;
    OutputSong song({{1, 4}});
    const auto path = dir / "song.mid";
    WriteFile(path, "kept");
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    EXPECT_FALSE(ExportMidi(*song, path.string()));
    ASSERT_EQ(frontEnd.Boxes().size(), 1u);
    EXPECT_EQ(frontEnd.Boxes()[0].text, "Can not open file " + path.string());
    EXPECT_TRUE(log.Has("Can not write " + path.string() + ": the file is read-only"));
    EXPECT_EQ(ReadFile(path), "kept");
}

TEST(ExportMidi, TempoBelowOneBeatPerMinuteIsRefusedNamingThePart)
{
    struct Case {
        double factor1;
        double modFactor;
        std::string names;
    };
    const Case cases[] = {
        {0.001, 1.0, "Part 2 plays at 0.120 beats per minute"},
        {0.0, 1.0, "Part 2 plays at 0.000"},
        {-1.0, 1.0, "Part 2 plays at -120.000"},
        {1.0, 0.005, "Part 2: the tempo change at bar 3, beat 1.000 makes 0.600 beats per minute"},
    };
    for (const auto& c : cases) {
        RecordingFrontEnd frontEnd;
        TempDir dir;
        OutputSong song({{2, 4}, {2, 4, c.factor1}});
        song->m_TempoMods = {{3, 1.0, c.modFactor}};
        const auto path = dir / "song.mid";
        WriteFile(path, "earlier export");
        EXPECT_FALSE(ExportMidi(*song, path.string()));
        EXPECT_EQ(ReadFile(path), "earlier export");  // left as it was
        ASSERT_EQ(frontEnd.Boxes().size(), 1u);
        EXPECT_EQ(frontEnd.Boxes()[0].caption, "Error");
        EXPECT_EQ(frontEnd.Boxes()[0].text.rfind(c.names, 0), 0u) << frontEnd.Boxes()[0].text;
    }
}

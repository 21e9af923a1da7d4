// Files written by ExportMidi, read back by parsers nobody here wrote:
// python3-mido, midicsv and fluidsynth.
#include "model/Song.h"
#include "output/SongMidiExport.h"
#include "output/SoundFont.h"

#include "OutputSong.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Runs a command line built only from paths under the test's own folder
// and fixed words; answers its standard output, and its exit status.
std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    // The command runs through the shell, so paths in it must go through Quote first. Error output
    // is dropped to keep it off the test log.
    if (std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        // Reading goes on until end of file before the pipe is closed; otherwise a tool with much
        // output could be stopped while still writing.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        // pclose gives a wait status rather than the plain exit code. Callers only compare it with
        // 0, which means a normal exit with success.
        const int rc = ::pclose(pipe);
        if (status)
            *status = rc;
    } else if (status) {
        *status = -1;
    }
    return output;
}

// Wraps the path in single quotes, where the shell expands nothing. A quote inside the path closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::filesystem::path& path)
{
    std::string quoted = "'";
    for (char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The first python3 on the PATH that has mido (a python of a version
// manager may stand before the system's one without it).
std::string PythonWithMido()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const auto python = std::filesystem::path(dir) / "python3";
        // With an error code, a PATH entry that cannot be examined is skipped instead of throwing.
        std::error_code ec;
        if (!std::filesystem::exists(python, ec))
            continue;
        int status = 0;
        // Finding the file is not enough: the interpreter has to import mido successfully. The
        // path is returned already quoted, and an empty string means that none qualified.
        RunCommand(Quote(python) + " -c 'import mido'", &status);
        if (status == 0)
            return Quote(python);
    }
    return "";
}

// The shell's own command -v exits with a nonzero status when the tool is absent. The name goes in
// unquoted, so it must be a plain word.
bool HasTool(const std::string& name)
{
    int status = 0;
    RunCommand("command -v " + name, &status);
    return status == 0;
}

// One line per note event: "track kind channel key velocity tick", sorted.
using EventLines = std::vector<std::string>;

// The mido script prints the same layout by itself, so a change to this format has to be made
// there too.
std::string Line(int track, const char* kind, int channel, int key, int velocity, long tick)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d %s %d %d %d %ld", track, kind, channel, key, velocity, tick);
    return text;
}

// There are 480 ticks to a beat, and the position is truncated to whole ticks: 4.5 gives 2160 and
// 9.25 gives 4440.
long Tick(const Time& t) { return long{t.m_Bar} * 480 + static_cast<long>(t.m_Pos * 480); }

// Builds the lines the parsers should report, straight from the song. Track numbers are one higher
// than the index because track 0 of the file holds the tempos, and the off event repeats the
// velocity of its note. The sort is by text, so the parsed lines must be sorted the same way
// before comparing.
EventLines Expected(Song& song)
{
    EventLines lines;
    for (size_t t = 0; t < song.m_Tracks.size(); ++t) {
        const Track& track = song.m_Tracks[t];
        for (const Note& n : track.m_Notes) {
            lines.push_back(Line(int(t) + 1, "on", track.m_Channel, n.pitch, n.velocity, Tick(n.start)));
            lines.push_back(Line(int(t) + 1, "off", track.m_Channel, n.pitch, n.velocity, Tick(n.end)));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Two parts (3/4 and 4/4), a tempo change, three tracks with the drums on channel 9.
class ExportedSong : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Song.AddTrack("Piano", 1, 100, 64);
        m_Song.AddTrack("Drums", 1, 110, 64);
        m_Song.AddTrack("Bass", 34, 90, 40);
        m_Song.AddNote(0, 3.0, 4.5, 60, 100);
        m_Song.AddNote(0, 4.5, 6.0, 64, 90);
        m_Song.AddNote(0, 9.25, 12.0, 67, 80);
        m_Song.AddNote(1, 3.0, 3.25, 36, 120);
        m_Song.AddNote(1, 4.0, 4.25, 38, 100);
        m_Song.AddNote(1, 13.0, 13.5, 42, 70);
        m_Song.AddNote(2, 3.0, 9.0, 40, 110);
        m_Song.AddNote(2, 9.0, 17.0, 43, 105);
        // Bar 3 is the first bar of the second part: the lead-in bar and two bars of 3/4 take 9
        // beats. The change comes 2 beats later, at beat 11.
        m_Song->m_TempoMods = {{3, 2.0, 0.75}};
        ASSERT_EQ(m_Song->m_Tracks[1].m_Channel, 9);
        // A fatal failure in SetUp keeps the test body from running, so no parser is given a file
        // that was not written.
        ASSERT_TRUE(ExportMidi(*m_Song, m_File.string()));
    }

    // Members are initialised in declaration order, so the folder must stay above the path that is
    // built from it.
    TempDir m_Dir;
    std::filesystem::path m_File = m_Dir / "song.mid";
    OutputSong m_Song{{{2, 3}, {2, 4, 1.5}}, 110};
};

}  // namespace

TEST_F(ExportedSong, MidoReadsTheSameNotes)
{
    const std::string python = PythonWithMido();
    if (python.empty())
        GTEST_SKIP() << "no python3 with mido";
    // mido gives each message the time since the previous one, so the script adds them up to get
    // absolute ticks. It prints a summary line first, then note and tempo lines as they come.
    WriteFile(m_Dir / "read.py",
              "import sys, mido\n"
              "f = mido.MidiFile(sys.argv[1])\n"
              "print('type', f.type, 'ticks', f.ticks_per_beat, 'tracks', len(f.tracks))\n"
              "for i, track in enumerate(f.tracks):\n"
              "    tick = 0\n"
              "    for m in track:\n"
              "        tick += m.time\n"
              "        if m.type in ('note_on', 'note_off'):\n"
              "            kind = 'on' if m.type == 'note_on' else 'off'\n"
              "            print('%d %s %d %d %d %d' % (i, kind, m.channel, m.note, m.velocity, tick))\n"
              "        elif m.type == 'set_tempo':\n"
              "            print('tempo', tick, m.tempo)\n");
    int status = 0;
    std::istringstream out(RunCommand(python + " " + Quote(m_Dir / "read.py") + " " + Quote(m_File), &status));
    ASSERT_EQ(status, 0) << "mido could not read the file";

    std::string line;
    std::getline(out, line);
    EXPECT_EQ(line, "type 1 ticks 480 tracks 4");
    // Tempos are in microseconds per beat, truncated: 60000000 / 110 = 545454.5 gives 545454. They
    // are not sorted, so their order in the file is checked as well.
    EventLines notes, tempos;
    while (std::getline(out, line))
        (line.rfind("tempo", 0) == 0 ? tempos : notes).push_back(line);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, Expected(*m_Song));
    // 110 bpm at 0; part 2 at timeline bar 3 (tick 4320): 165 bpm; the change
    // 2 beats into that bar (tick 5280): 110 x 1.5 x 0.75, truncated to 123 bpm.
    EXPECT_EQ(tempos, (EventLines{"tempo 0 545454", "tempo 4320 363636", "tempo 5280 487804"}));
}

TEST_F(ExportedSong, MidicsvReadsTheSameNotes)
{
    if (!HasTool("midicsv"))
        GTEST_SKIP() << "no midicsv";
    int status = 0;
    std::istringstream out(RunCommand("midicsv " + Quote(m_File), &status));
    ASSERT_EQ(status, 0) << "midicsv could not read the file";

    EventLines notes;
    std::string line;
    int endTracks = 0;
    while (std::getline(out, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            f.push_back(field.erase(0, field.find_first_not_of(' ')));
        if (f.size() >= 3 && f[2] == "End_track")
            ++endTracks;
        // A note record reads track, tick, type, channel, key, velocity, for example 2, 1440,
        // Note_on_c, 0, 60, 100. The tick therefore moves from second place to last in the line
        // built here.
        if (f.size() == 6 && (f[2] == "Note_on_c" || f[2] == "Note_off_c")) {
            // midicsv counts tracks from 1: the tempo track is 1.
            notes.push_back(Line(std::stoi(f[0]) - 1, f[2] == "Note_on_c" ? "on" : "off", std::stoi(f[3]),
                                 std::stoi(f[4]), std::stoi(f[5]), std::stol(f[1])));
        }
    }
    std::sort(notes.begin(), notes.end());
    // One end for the tempo track and one for each of the three instrument tracks.
    EXPECT_EQ(endTracks, 4);
    EXPECT_EQ(notes, Expected(*m_Song));
}

TEST_F(ExportedSong, FluidsynthRendersIt)
{
    if (!HasTool("fluidsynth"))
        GTEST_SKIP() << "no fluidsynth";
    const auto soundFont = FindSoundFont();
    if (!soundFont)
        GTEST_SKIP() << "no General MIDI soundfont";
    const auto wav = m_Dir / "song.wav";
    int status = 0;
    // The options -ni turn off MIDI input and the interactive shell, so the program ends by
    // itself, and -F renders to a file instead of a sound device.
    RunCommand("fluidsynth -ni -q -F " + Quote(wav) + " -r 44100 " + Quote(*soundFont) + " " + Quote(m_File), &status);
    ASSERT_EQ(status, 0);
    const std::string audio = ReadFile(wav);
    // A plain WAV header takes 44 bytes, so anything beyond that is where the search for sound
    // starts.
    ASSERT_GT(audio.size(), 44u);
    // Something sounds: not every sample is zero.
    EXPECT_NE(audio.find_first_not_of('\0', 44), std::string::npos);
}

// Songs of every arrangement exported as Standard MIDI Files and read back
// with midicsv, a reader nobody here wrote: the file holds what the tracks
// hold, drums sit on channel 9 with General MIDI keys, no key is struck
// again on a channel while it still sounds, and the playing time, tempo
// changes included, lies within the bounds the checks of the model use.
#include "music/LibraryApp.h"

#include "model/Song.h"
#include "output/SongMidiExport.h"
#include "pipeline/Project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

using namespace music_test;

namespace {

struct FileEvent {
    int track = 0;
    long tick = 0;
    std::string type;
    std::vector<long> values;
    std::string text;
};

std::string Trim(const std::string& s)
{
    const size_t from = s.find_first_not_of(' ');
    return from == std::string::npos ? "" : s.substr(from);
}

// Every record of the file as midicsv writes it; empty when the tool fails.
std::vector<FileEvent> ReadWithMidicsv(const std::filesystem::path& file)
{
    std::vector<FileEvent> events;
    const std::string command = "midicsv '" + file.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return events;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::stringstream line(buffer);
        std::string field;
        std::vector<std::string> fields;
        while (std::getline(line, field, ','))
            fields.push_back(Trim(field));
        if (fields.size() < 3)
            continue;
        FileEvent e;
        e.track = std::stoi(fields[0]);
        e.tick = std::stol(fields[1]);
        e.type = fields[2];
        for (size_t i = 3; i < fields.size(); ++i) {
            if (e.type == "Title_t")
                e.text = fields[i];
            else
                e.values.push_back(std::atol(fields[i].c_str()));
        }
        events.push_back(e);
    }
    if (pclose(pipe) != 0)
        events.clear();
    return events;
}

}  // namespace

TEST(MidiReadBack, ExportedSongsReadBackAsTheirTracks)
{
    App& app = LibraryApp();
    testing_support::TempDir folder;
    const int arrangements = app.Scripts().Count(Arrangement);
    const int structures = app.Scripts().Count(Structure);
    ASSERT_GT(arrangements, 0);
    ASSERT_GT(structures, 0);
    for (int k = 0; k < 2 * arrangements; ++k) {
        ScriptEntry* structure = app.Scripts().At(Structure, k % structures);
        ScriptEntry* arrangement = app.Scripts().At(Arrangement, k % arrangements);
        Project* project = new Project(structure, 1000 + 37 * k, arrangement, 4000 + 91 * k, true);
        const Song& song = *project->m_Song;
        SCOPED_TRACE(structure->m_Name + " / " + arrangement->m_Name);
        const auto file = folder / ("song" + std::to_string(k) + ".mid");
        ASSERT_TRUE(ExportMidi(*project->m_Song, file.string()));
        const auto events = ReadWithMidicsv(file);
        ASSERT_FALSE(events.empty()) << "midicsv could not read " << file;

        // Header: format 1, the tempo track and one per render track, 480 per quarter.
        ASSERT_EQ(events[0].type, "Header");
        EXPECT_EQ(events[0].values, (std::vector<long>{1, static_cast<long>(song.m_Tracks.size()) + 1, 480}));

        std::map<int, int> noteOns;                   // midicsv track -> count
        std::map<std::pair<int, int>, int> sounding;  // (channel, key) -> open note-ons
        std::map<long, long> tempoAt;                 // tick -> microseconds per quarter
        long lastTick = 0;
        for (const auto& e : events) {
            lastTick = std::max(lastTick, e.tick);
            if (e.type == "Tempo")
                tempoAt[e.tick] = e.values[0];
            const bool on = e.type == "Note_on_c" && e.values[2] > 0;
            const bool off = e.type == "Note_off_c" || (e.type == "Note_on_c" && e.values[2] == 0);
            if (!on && !off)
                continue;
            // midicsv counts tracks from 1, the tempo track first.
            ASSERT_GE(e.track, 2);
            ASSERT_LE(e.track - 1, static_cast<int>(song.m_Tracks.size()));
            const Track& track = song.m_Tracks[e.track - 2];
            const int channel = static_cast<int>(e.values[0]);
            const int key = static_cast<int>(e.values[1]);
            EXPECT_EQ(channel, track.m_Channel) << track.m_Name;
            if (channel == 9) {
                EXPECT_EQ(track.m_Name, "Drums");
                EXPECT_GE(key, 35);
                EXPECT_LE(key, 81);
            }
            int& open = sounding[{channel, key}];
            if (on) {
                ++noteOns[e.track];
                EXPECT_EQ(open, 0) << track.m_Name << ": key " << key << " struck again at tick " << e.tick;
                ++open;
            } else if (open > 0) {
                --open;
            }
        }
        for (size_t t = 0; t < song.m_Tracks.size(); ++t) {
            EXPECT_EQ(noteOns[static_cast<int>(t) + 2], static_cast<int>(song.m_Tracks[t].m_Notes.size()))
                << song.m_Tracks[t].m_Name;
            EXPECT_GT(noteOns[static_cast<int>(t) + 2], 0) << song.m_Tracks[t].m_Name;
        }

        // The playing time as the file's tempo map gives it.
        double seconds = 0;
        long tick = 0;
        long tempo = 500000;
        for (const auto& [at, value] : tempoAt) {
            seconds += (at - tick) * tempo / 480.0 / 1e6;
            tick = at;
            tempo = value;
        }
        seconds += (lastTick - tick) * tempo / 480.0 / 1e6;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 8 * 60.0 + 10);
    }
}

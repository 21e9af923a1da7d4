// The song's Timeline against its exported MIDI file read back with mido, for
// every shipped structure with every shipped arrangement and three seeds: the
// parts start at the ticks the timeline gives (each part's time signature), the
// tempo events stand where it puts them with its tempos, the first note on and
// the last note off fall on its ticks, and the seconds the file's tempo map gives
// to all of them are the timeline's, within what the file's whole beats per
// minute and whole ticks lose.
#include "music/LibraryApp.h"

#include "model/Song.h"
#include "model/Timeline.h"
#include "output/SongMidiExport.h"
#include "pipeline/Project.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace music_test;

namespace {

struct FileTimes {
    std::vector<std::pair<long, double>> signatures;  // tick, seconds
    std::vector<std::pair<long, long>> tempos;        // tick, microseconds per quarter
    std::vector<double> tempoSeconds;
    long firstOn = -1, lastOff = -1;
    double firstOnSeconds = 0, lastOffSeconds = 0;
};

// The first python3 on the search path that has mido (the system's python3-mido);
// empty when there is none.
std::string MidoPython()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "python3";
        if (access(candidate.c_str(), X_OK) != 0)
            continue;
        const std::string probe = "'" + candidate.native() + "' -c 'import mido' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return candidate.string();
    }
    return std::string();
}

// What midi_times.py prints for each file; empty when python3 or mido is missing.
std::vector<FileTimes> ReadWithMido(const std::vector<std::filesystem::path>& files)
{
    const std::string python = MidoPython();
    if (python.empty())
        return {};
    std::string command = "'" + python + "' '" + std::string(KANTRIX_FIXTURES) + "/music/midi_times.py'";
    for (const auto& f : files)
        command += " '" + f.string() + "'";
    command += " 2>/dev/null";
    std::vector<FileTimes> times;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return times;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::istringstream line(buffer);
        std::string kind;
        line >> kind;
        if (kind == "file") {
            times.emplace_back();
            continue;
        }
        if (times.empty())
            break;
        FileTimes& t = times.back();
        long tick = 0;
        double seconds = 0;
        if (kind == "sig" && line >> tick >> seconds) {
            t.signatures.emplace_back(tick, seconds);
        } else if (kind == "tempo") {
            long microseconds = 0;
            line >> tick >> microseconds >> seconds;
            t.tempos.emplace_back(tick, microseconds);
            t.tempoSeconds.push_back(seconds);
        } else if (kind == "first_on" && line >> tick >> seconds) {
            t.firstOn = tick;
            t.firstOnSeconds = seconds;
        } else if (kind == "last_off" && line >> tick >> seconds) {
            t.lastOff = tick;
            t.lastOffSeconds = seconds;
        }
    }
    if (pclose(pipe) != 0)
        times.clear();
    return times;
}

struct Made {
    std::string name;
    Timeline timeline;
};

}  // namespace

TEST(TimelineReadBack, TheExportedFileKeepsTheTimelinesPartsTemposAndNotes)
{
    App& app = LibraryApp();
    testing_support::TempDir folder;
    const int structures = app.Scripts().Count(Structure);
    const int arrangements = app.Scripts().Count(Arrangement);
    ASSERT_GT(structures, 0);
    ASSERT_GT(arrangements, 0);
    std::vector<Made> made;
    std::vector<std::filesystem::path> files;
    for (int s = 0; s < structures; ++s)
        for (int a = 0; a < arrangements; ++a)
            for (int seed : {3, 1001, 27182}) {
                ScriptEntry* structure = app.Scripts().At(Structure, s);
                ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
                Project* project = new Project(structure, seed, arrangement, seed + 17 * a, true);
                const auto file = folder / ("song" + std::to_string(files.size()) + ".mid");
                ASSERT_TRUE(ExportMidi(*project->m_Song, file.string())) << structure->m_Name;
                made.push_back({structure->m_Name + " / " + arrangement->m_Name + " / seed " + std::to_string(seed),
                                Timeline(*project->m_Song)});
                files.push_back(file);
            }

    const std::vector<FileTimes> read = ReadWithMido(files);
    ASSERT_EQ(read.size(), files.size()) << "python3 with mido (python3-mido) is needed";
    for (size_t k = 0; k < made.size(); ++k) {
        SCOPED_TRACE(made[k].name);
        const Timeline& t = made[k].timeline;
        const FileTimes& file = read[k];

        // The file's tempos are whole beats per minute, its times whole ticks: its
        // seconds may run longer than the timeline's by one beat a minute in the slowest tempo.
        long slowest = 1;
        for (const auto& tempo : file.tempos)
            slowest = std::max(slowest, tempo.second);
        const double loss = 1.0 / (60000000.0 / slowest);
        auto expectSeconds = [&](double fromFile, double timeline, const std::string& what) {
            EXPECT_GE(fromFile, timeline - 0.005) << what;
            EXPECT_LE(fromFile, timeline * (1.0 + loss) + 0.005) << what;
        };

        ASSERT_EQ(static_cast<int>(file.signatures.size()), t.Parts());
        for (int i = 0; i < t.Parts(); ++i) {
            EXPECT_EQ(file.signatures[i].first, t.PartStartTick(i)) << "part " << i;
            expectSeconds(file.signatures[i].second, t.PartStartSeconds(i), "start of part " + std::to_string(i));
        }

        const auto& events = t.FileTempoEvents();
        ASSERT_EQ(file.tempos.size(), events.size());
        bool changes = false;
        for (size_t e = 0; e < events.size(); ++e) {
            EXPECT_EQ(file.tempos[e].first, events[e].m_Tick) << "tempo event " << e;
            EXPECT_EQ(file.tempos[e].second, static_cast<long>(events[e].m_Microseconds)) << "tempo event " << e;
            if (events[e].m_Mod >= 0) {
                changes = true;
                expectSeconds(file.tempoSeconds[e], t.SecondsAtBeat(events[e].m_Tick / 480.0),
                              "tempo change " + std::to_string(events[e].m_Mod));
            }
        }
        EXPECT_TRUE(changes) << "every shipped arrangement slows down at the end";

        ASSERT_TRUE(t.HasNotes());
        EXPECT_EQ(file.firstOn, t.FirstNoteOnTick());
        EXPECT_EQ(file.lastOff, t.LastNoteOffTick());
        expectSeconds(file.lastOffSeconds, t.LastNoteOffSeconds(), "last note off");
        expectSeconds(file.lastOffSeconds - file.firstOnSeconds, t.PlayingSeconds(), "playing seconds");
        EXPECT_GT(t.PlayingSeconds(), 20.0);
        EXPECT_LE(t.PlayingSeconds(), t.PlaybackSeconds());
    }
}

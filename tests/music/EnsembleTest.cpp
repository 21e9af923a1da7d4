// Two hundred songs, ten for every pair of shipped structure and
// arrangement (the other scripts as the seeds draw them), checked for what
// an arranger hears at once: the close on a root-position tonic, notes an
// instrument can play, outer voices free of parallel fifths and octaves,
// tracks that do not rub a semitone against each other, and
// counter-melodies on chord tones at the beats.
#include "music/EnsembleFacts.h"
#include "music/LibraryApp.h"
#include "music/SongFacts.h"

#include "model/Song.h"
#include "pipeline/Project.h"
#include "script/BindRange.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

using namespace music_test;

namespace {

// Each song takes two draws from one generator, so a change here shifts the seeds of the pairs
// after the first.
constexpr int kSeedsPerPair = 10;

// What is kept of a song once its project is gone. EnsembleFacts holds numbers and strings, no
// pointers into the song, so it can outlive it.
struct MeasuredSong {
    std::string label;
    std::string arrangement;
    int seconds = 0;
    std::set<int> programs;  // of the tonal tracks
    size_t notesHash = 0;
    EnsembleFacts facts;
};

// The static is built on the first call and shared by the tests, so whichever test runs first
// bears the cost of generating. The reference stays valid for the rest of the run.
const std::vector<MeasuredSong>& Songs()
{
    static const std::vector<MeasuredSong> songs = [] {
        App& app = LibraryApp();
        std::vector<MeasuredSong> made;
        // The fixed seed repeats the same draws from run to run. Another standard library may map
        // them differently, since the algorithm of uniform_int_distribution is not laid down.
        std::mt19937 seeds(777);
        std::uniform_int_distribution<int> seed(0, 32767);
        for (int s = 0; s < app.Scripts().Count(Structure); ++s) {
            for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
                ScriptEntry* structure = app.Scripts().At(Structure, s);
                ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
                for (int k = 0; k < kSeedsPerPair; ++k) {
                    // Two statements fix which seed is drawn first; as arguments of one call their
                    // order would be unspecified.
                    const int structureSeed = seed(seeds);
                    const int arrangementSeed = seed(seeds);
                    // The new project becomes the current one; App deletes the one before.
                    Project* project = new Project(structure, structureSeed, arrangement, arrangementSeed, true);
                    // Refers into the current project, so whatever is needed must be taken before
                    // the next round creates another.
                    const Song& song = *project->m_Song;
                    const SongFacts facts(song);
                    std::set<int> programs;
                    for (const Track& t : song.m_Tracks)
                        if (t.m_Channel != 9)
                            programs.insert(t.m_Program);
                    // The values follow the order of the members in MeasuredSong; a member
                    // inserted there needs its value at the same place here.
                    made.push_back(MeasuredSong{structure->m_Name + " " + std::to_string(structureSeed) + " / " +
                                                    arrangement->m_Name + " " + std::to_string(arrangementSeed),
                                                arrangement->m_Name, project->LengthSeconds(), programs,
                                                facts.NotesHash(), EnsembleFacts(song, facts)});
                }
            }
        }
        return made;
    }();
    return songs;
}

// Names in the order of their first appearance, each once, so that the printed reports keep the
// order of the library.
std::vector<std::string> Arrangements()
{
    std::vector<std::string> names;
    for (const auto& song : Songs())
        if (std::find(names.begin(), names.end(), song.arrangement) == names.end())
            names.push_back(song.arrangement);
    return names;
}

// An empty whole yields 100, which passes an "at least" check and fails an "at most" one. Tests
// whose whole could be 0 therefore assert it first.
double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 100.0; }

}  // namespace

TEST(Ensemble, EveryPairOfStructureAndArrangementIsMeasured)
{
    App& app = LibraryApp();
    const int pairs = app.Scripts().Count(Structure) * app.Scripts().Count(Arrangement);
    // Twenty pairs of ten songs make the two hundred; a library that loaded too few scripts stops
    // here and does not pass on a small sample.
    ASSERT_GE(pairs, 20);
    ASSERT_EQ(static_cast<int>(Songs().size()), pairs * kSeedsPerPair);
    // A fingerprint of every note per arrangement: a change that should leave
    // the music alone must leave these alone.
    for (const std::string& name : Arrangements()) {
        // Multiplying before adding makes the result depend on the order of the songs, and size_t
        // wraps without harm. The value is printed, not checked, so two runs have to be compared
        // by hand.
        size_t hash = 0;
        for (const auto& song : Songs())
            if (song.arrangement == name)
                hash = hash * 1000003 + song.notesHash;
        std::printf("notes fingerprint %s: %zx\n", name.c_str(), hash);
    }
}

// A song counts as sound when both conditions hold. The limit applies to the total, not to each
// arrangement: of 200 songs 196 give exactly 98%, so four may miss, and those are listed with
// their last chord.
TEST(Ensemble, SongsCloseOnARootPositionTonicWithoutSeconds)
{
    int sound = 0;
    for (const std::string& name : Arrangements()) {
        int songs = 0, tonicBass = 0, clean = 0;
        for (const auto& song : Songs()) {
            if (song.arrangement != name)
                continue;
            ++songs;
            // The bool adds 0 or 1, here and in the sums below.
            tonicBass += song.facts.FinalBassIsTonic();
            clean += !song.facts.FinalHasSecond();
            const bool ok = song.facts.FinalBassIsTonic() && !song.facts.FinalHasSecond();
            sound += ok;
            if (!ok)
                std::printf("  %s ends on %s\n", song.label.c_str(), song.facts.FinalChord().c_str());
        }
        std::printf("%s: tonic in the bass %d of %d, no second %d of %d\n", name.c_str(), tonicBass, songs, clean,
                    songs);
    }
    std::printf("root-position close without a second: %.1f%% of %zu\n", Percent(sound, Songs().size()),
                Songs().size());
    EXPECT_GE(Percent(sound, static_cast<int>(Songs().size())), 98.0);
}

// Each described note is a failure of its own. A song describes at most three, so the printed
// total can exceed the number of failures. Notes outside the comfortable range are reported
// without a limit.
TEST(Ensemble, EveryNoteLiesInItsInstrumentsPlayableRange)
{
    for (const std::string& name : Arrangements()) {
        int outside = 0, uncomfortable = 0, songsOutside = 0;
        for (const auto& song : Songs()) {
            if (song.arrangement != name)
                continue;
            outside += song.facts.OutOfRange();
            uncomfortable += song.facts.OutsideComfort();
            songsOutside += song.facts.OutOfRange() > 0;
            for (const auto& note : song.facts.OutOfRangeNotes())
                ADD_FAILURE() << song.label << ": " << note;
        }
        std::printf("%s: %d notes outside the playable range in %d songs, %d outside the comfortable range\n",
                    name.c_str(), outside, songsOutside, uncomfortable);
    }
}

// Holds the range table against three things: the programs in use, the printed guide, and the
// known lowest strings of three instruments.
TEST(Ensemble, TheRangeTableCoversEveryProgramTheArrangementsUse)
{
    std::set<int> programs;
    for (const auto& song : Songs())
        programs.insert(song.programs.begin(), song.programs.end());
    for (int program : programs) {
        // An assertion, not an expectation, because the pointer is dereferenced right below.
        const ProgramRange* range = FindProgramRange(program);
        ASSERT_NE(range, nullptr) << "program " << program;
        // The comfortable range must lie within the playable one; the two may share an end, but
        // the comfortable range may not shrink to one note.
        EXPECT_LE(range->lowest, range->comfortLow) << range->name;
        EXPECT_LT(range->comfortLow, range->comfortHigh) << range->name;
        EXPECT_LE(range->comfortHigh, range->highest) << range->name;
    }
    // The guide prints the same table: every row of it matches, and every entry has its row.
    std::ifstream help(std::filesystem::path(KANTRIX_SOURCE_DIR) / "help" / "script_reference.html");
    // The extra parentheses keep this from being read as a function declaration. If the file
    // cannot be opened the text is empty, and the search for the first row fails.
    const std::string html((std::istreambuf_iterator<char>(help)), std::istreambuf_iterator<char>());
    int count = 0;
    const ProgramRange* table = ProgramRanges(count);
    for (int i = 0; i < count; ++i) {
        const ProgramRange& r = table[i];
        // The " (" closes the number, so a lowest note of 3 cannot match a row that says 36.
        const std::string row = "<tr><td>" + std::to_string(r.program) + "</td><td>" + r.name + "</td><td>" +
                                std::to_string(r.lowest) + " (";
        const size_t at = html.find(row);
        ASSERT_NE(at, std::string::npos) << "help/script_reference.html has no row for " << r.name;
        // Cut off at the end of the row, so that numbers from later rows cannot satisfy the
        // checks.
        const std::string line = html.substr(at, html.find("</tr>", at) - at);
        // Each limit may open a cell or stand after the dash of a span, so either form is
        // accepted.
        for (int note : {r.highest, r.comfortLow, r.comfortHigh}) {
            const std::string n = std::to_string(note) + " (";
            const bool shown = line.find("<td>" + n) != std::string::npos || line.find("– " + n) != std::string::npos;
            EXPECT_TRUE(shown) << r.name << " lacks " << note << ": " << line;
        }
    }
    // The strings' open lowest strings: a cello's C2, a viola's C3, a violin's G3.
    struct Bottom {
        int program;
        int lowest;
    };
    // Worked out apart from the table: 36 / 12 - 1 = 2 gives C2, 48 gives C3, and 55 is 7
    // semitones above that, G3.
    for (const Bottom& b : {Bottom{43, 36}, Bottom{42, 48}, Bottom{41, 55}}) {
        ASSERT_NE(FindProgramRange(b.program), nullptr);
        EXPECT_EQ(FindProgramRange(b.program)->lowest, b.lowest) << FindProgramRange(b.program)->name;
    }
}

// Adds up the onsets of an arrangement's songs before taking the share, so songs with many common
// onsets weigh more. Five parallels in 100 onsets pass, six do not.
TEST(Ensemble, OuterVoicesRarelyMoveInParallelFifthsOrOctaves)
{
    for (const std::string& name : Arrangements()) {
        int onsets = 0, parallels = 0;
        for (const auto& song : Songs())
            if (song.arrangement == name) {
                onsets += song.facts.CommonOnsets();
                parallels += song.facts.ParallelPerfects();
            }
        std::printf("%s: parallel fifths or octaves at %.2f%% of %d common onsets of lead and bass\n", name.c_str(),
                    Percent(parallels, onsets), onsets);
        // With no onsets Percent would return 100 and the next line would blame parallels that do
        // not exist.
        ASSERT_GT(onsets, 0) << name;
        EXPECT_LE(Percent(parallels, onsets), 5.0) << name;
    }
}

// Clash moments are set against the length of the music, so arrangements with longer songs are not
// at a disadvantage: 15 moments in 100 seconds just pass.
TEST(Ensemble, TracksRarelyRubASemitoneAgainstEachOther)
{
    for (const std::string& name : Arrangements()) {
        int moments = 0;
        double seconds = 0;
        std::string example;
        std::map<std::string, int> byTracks;
        for (const auto& song : Songs())
            if (song.arrangement == name) {
                for (const auto& [tracks, count] : song.facts.ClashesByTracks())
                    byTracks[tracks] += count;
                moments += song.facts.ClashMoments();
                seconds += song.seconds;
                // Keeps the first clash found as a place to start listening.
                if (example.empty() && !song.facts.FirstClash().empty())
                    example = song.label + ": " + song.facts.FirstClash();
            }
        const double rate = seconds > 0 ? moments / seconds : 0;
        std::printf("%s: %.3f semitone clash moments per second (%d in %.0f s), e.g. %s\n", name.c_str(), rate, moments,
                    seconds, example.c_str());
        for (const auto& [tracks, count] : byTracks)
            std::printf("  %s %d\n", tracks.c_str(), count);
        EXPECT_LE(rate, 0.15) << name;
    }
}

// Summed over the whole set of songs, because a song without a counter-melody track adds nothing
// to either number.
TEST(Ensemble, CounterMelodiesFallOnChordTonesAtTheBeats)
{
    int onBeat = 0, chordTones = 0;
    for (const auto& song : Songs()) {
        onBeat += song.facts.CounterOnBeat();
        chordTones += song.facts.CounterOnBeatChordTones();
    }
    std::printf("counter-melody notes on a beat that are chord tones: %.2f%% of %d\n", Percent(chordTones, onBeat),
                onBeat);
    // Without such notes the share would be 100 and the test would pass on nothing.
    ASSERT_GT(onBeat, 0);
    EXPECT_GE(Percent(chordTones, onBeat), 97.0);
}

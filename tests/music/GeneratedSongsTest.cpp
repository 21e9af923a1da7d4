// Two hundred songs generated in-process with every shipped script in
// rotation (structure and arrangement by index, the unique parts' scripts as
// the pipeline draws them from the seeds), measured for what makes them
// sound like tonal music: keys, chords, singable lines, cadences, clean
// channels. The songs are made once and shared by the checks below.
#include "music/LibraryApp.h"
#include "music/SongFacts.h"

#include "model/Song.h"
#include "pipeline/Project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>

using namespace music_test;

namespace {

constexpr int kSongs = 200;
// The variety check looks at this many songs from the front of the shared set.
constexpr int kVarietySongs = 50;

// Keeps the scripts and seeds beside the results, so that the last test can generate the same song
// again. The script pointers are borrowed from the app's collection and not deleted here.
struct GeneratedSong {
    std::string label;  // scripts and seeds, for failure messages
    ScriptEntry* structure = nullptr;
    int structureSeed = 0;
    ScriptEntry* arrangement = nullptr;
    int arrangementSeed = 0;
    int seconds = 0;
    std::vector<std::string> logProblems;
    SongFacts facts;
};

// Log lines that mean a script did not do its job: a failed build, an
// exception (model faults surface as exceptions too), a run stopped by its
// time budget, a missing function, a scale that was not found.
bool IsProblem(const std::string& line)
{
    // Plain, case-sensitive substrings: "Error" does not match "error", and a problem logged in
    // other words goes unnoticed until its mark is added.
    for (const char* mark : {"exception", "stopped", "did not finish", "Error", "Warning", "Failed", "not found",
                             "out of range", "Can not", "skipped"})
        if (line.find(mark) != std::string::npos)
            return true;
    return false;
}

// start is a byte offset into the log, taken before the song was generated, so lines from earlier
// songs are not blamed on this one.
std::vector<std::string> ProblemsSince(std::streamoff start)
{
    std::vector<std::string> problems;
    std::ifstream log(Log::Instance().Path());
    log.seekg(start);
    std::string line;
    while (std::getline(log, line))
        if (IsProblem(line))
            problems.push_back(line);
    return problems;
}

// Generated on the first call and then shared, so the tests can run in any order or alone.
const std::vector<GeneratedSong>& Songs()
{
    static const std::vector<GeneratedSong> songs = [] {
        App& app = LibraryApp();
        std::vector<GeneratedSong> made;
        std::mt19937 seeds(20240611);
        std::uniform_int_distribution<int> seed(0, 32767);
        const int structures = app.Scripts().Count(Structure);
        const int arrangements = app.Scripts().Count(Arrangement);
        // The counts are checked because % by zero is undefined. An empty library yields no songs,
        // and the size check of the first test reports it.
        for (int k = 0; k < kSongs && structures > 0 && arrangements > 0; ++k) {
            // Both indices advance together, so the pairs met depend on the counts: 5 structures
            // and 4 arrangements meet in all 20 pairs, 4 and 6 in 12 of 24.
            ScriptEntry* structure = app.Scripts().At(Structure, k % structures);
            ScriptEntry* arrangement = app.Scripts().At(Arrangement, k % arrangements);
            const int structureSeed = seed(seeds);
            const int arrangementSeed = seed(seeds);
            // Has to come before the project is created, or the song's own log lines would be
            // missed.
            const auto logStart = static_cast<std::streamoff>(std::filesystem::file_size(Log::Instance().Path()));
            // The new project becomes the current one; App deletes the one before.
            Project* project = new Project(structure, structureSeed, arrangement, arrangementSeed, true);
            // Values in braces are evaluated from left to right, so the log is read after
            // generating and before SongFacts measures the song. The facts outlive the project and
            // must not depend on it afterwards.
            GeneratedSong song{structure->m_Name + " " + std::to_string(structureSeed) + " / " + arrangement->m_Name +
                                   " " + std::to_string(arrangementSeed),
                               structure,
                               structureSeed,
                               arrangement,
                               arrangementSeed,
                               project->LengthSeconds(),
                               ProblemsSince(logStart),
                               SongFacts(*project->m_Song)};
            made.push_back(std::move(song));
        }
        return made;
    }();
    return songs;
}

// An empty whole counts as 100, so an "at least" limit passes and an "at most" limit fails.
double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 100.0; }

}  // namespace

TEST(GeneratedSongs, EverySongGeneratesCleanly)
{
    // Comes first because the loops below would pass without a word on an empty set.
    ASSERT_EQ(static_cast<int>(Songs().size()), kSongs);
    for (const auto& song : Songs()) {
        for (const auto& line : song.logProblems)
            ADD_FAILURE() << song.label << ": " << line;
        for (const auto& fault : song.facts.Faults())
            ADD_FAILURE() << song.label << ": " << fault;
    }
    // Boxes carry no song label. They are read after the loop above, when the songs are certain to
    // have been generated.
    for (const auto& box : Boxes().Boxes())
        ADD_FAILURE() << "message box " << box.caption << ": " << box.text;
}

TEST(GeneratedSongs, LengthsLieBetweenTwentySecondsAndEightMinutes)
{
    // The extremes start at the wrong ends, so the first song replaces both.
    int shortest = 1 << 30, longest = 0;
    for (const auto& song : Songs()) {
        EXPECT_GE(song.seconds, 20) << song.label;
        EXPECT_LE(song.seconds, 8 * 60) << song.label;
        shortest = std::min(shortest, song.seconds);
        longest = std::max(longest, song.seconds);
    }
    std::printf("lengths: %d s .. %d s\n", shortest, longest);
}

// The limit of 97% holds for each song, so one bad song cannot hide in a good average; the overall
// share is printed for information.
TEST(GeneratedSongs, TonalNotesStayInTheScaleOfTheirPart)
{
    int notes = 0, inScale = 0;
    double worst = 100;
    for (const auto& song : Songs()) {
        const auto& f = song.facts;
        // Without this a song that has no tonal notes would score 100%.
        ASSERT_GT(f.TonalNotes(), 0) << song.label;
        const double share = Percent(f.TonalNotesInScale(), f.TonalNotes());
        EXPECT_GE(share, 97.0) << song.label;
        worst = std::min(worst, share);
        notes += f.TonalNotes();
        inScale += f.TonalNotesInScale();
    }
    std::printf("tonal notes in scale: %.2f%% of %d (worst song %.2f%%)\n", Percent(inScale, notes), notes, worst);
}

// Each song has to reach the limit by itself: of 50 lead notes on a beat at least 40 must be chord
// tones.
TEST(GeneratedSongs, LeadNotesOnTheBeatAreChordTones)
{
    int onBeat = 0, chordTones = 0;
    double worst = 100;
    for (const auto& song : Songs()) {
        const auto& f = song.facts;
        ASSERT_GT(f.LeadOnBeat(), 0) << song.label;
        const double share = Percent(f.LeadOnBeatChordTones(), f.LeadOnBeat());
        EXPECT_GE(share, 80.0) << song.label;
        worst = std::min(worst, share);
        onBeat += f.LeadOnBeat();
        chordTones += f.LeadOnBeatChordTones();
    }
    std::printf("lead notes on a beat that are chord tones: %.2f%% of %d (worst song %.2f%%)\n",
                Percent(chordTones, onBeat), onBeat, worst);
}

TEST(GeneratedSongs, LeadMovesInSingableIntervalsAndRegisters)
{
    // Lows start at 127 and highs at 0, the ends of the MIDI range, so that the first value read
    // takes over.
    int intervals = 0, wide = 0, leadLow = 127, leadHigh = 0, bassLow = 127, bassHigh = 0;
    for (const auto& song : Songs()) {
        const auto& f = song.facts;
        // A lead without intervals gives 100 here and fails, so a melody of a single note does not
        // slip through.
        EXPECT_LE(Percent(f.LeadWideIntervals(), f.LeadIntervals()), 5.0) << song.label;
        // The lead must stay between 55 (G3) and 96 (C7), the bass below between 28 (E1) and 60
        // (C4), counting 60 as C4.
        EXPECT_GE(f.LeadLowest(), 55) << song.label;
        EXPECT_LE(f.LeadHighest(), 96) << song.label;
        // Songs without a bass are left out, both from the limits and from the printed extremes.
        if (f.HasBass()) {
            EXPECT_GE(f.BassLowest(), 28) << song.label;
            EXPECT_LE(f.BassHighest(), 60) << song.label;
            bassLow = std::min(bassLow, f.BassLowest());
            bassHigh = std::max(bassHigh, f.BassHighest());
        }
        intervals += f.LeadIntervals();
        wide += f.LeadWideIntervals();
        leadLow = std::min(leadLow, f.LeadLowest());
        leadHigh = std::max(leadHigh, f.LeadHighest());
    }
    std::printf("lead intervals wider than a ninth: %.2f%% of %d; lead %d..%d, bass %d..%d\n", Percent(wide, intervals),
                intervals, leadLow, leadHigh, bassLow, bassHigh);
}

// Both conditions are demanded of each song, with no share of exceptions allowed.
TEST(GeneratedSongs, SongsCloseOnTheTonic)
{
    for (const auto& song : Songs()) {
        EXPECT_TRUE(song.facts.EndsOnTonic()) << song.label;
        EXPECT_TRUE(song.facts.LastLeadNoteInFinalChord()) << song.label;
    }
}

// The sets drop repeats, so their sizes count what is distinct. Of 50 melodies up to ten may
// repeat an earlier one; the forms need three kinds.
TEST(GeneratedSongs, FiftySeedsGiveDistinctMelodiesAndForms)
{
    std::set<std::string> melodies, forms;
    for (int k = 0; k < kVarietySongs && k < static_cast<int>(Songs().size()); ++k) {
        melodies.insert(Songs()[k].facts.Melody());
        forms.insert(Songs()[k].facts.Form());
    }
    std::printf("among %d songs: %zu distinct melodies, %zu distinct forms\n", kVarietySongs, melodies.size(),
                forms.size());
    EXPECT_GE(melodies.size(), 40u);
    EXPECT_GE(forms.size(), 3u);
}

// The share is taken over the notes of the whole set, since a song without a counter-melody has
// nothing to add.
TEST(GeneratedSongs, CounterMelodiesMoveAThirdOrSixthUnderTheLead)
{
    int withLead = 0, under = 0;
    for (const auto& song : Songs()) {
        withLead += song.facts.CounterWithLead();
        under += song.facts.CounterUnderLead();
    }
    std::printf("counter-melody notes a third or sixth under the lead: %.2f%% of %d\n", Percent(under, withLead),
                withLead);
    // Keeps the share below from passing as 100% when no counter-melody note was met.
    ASSERT_GT(withLead, 0);
    EXPECT_GE(Percent(under, withLead), 95.0);
}

// Scripts keep state in module globals between runs; a global that a run
// forgets to reset makes a song depend on what was generated before it.
TEST(GeneratedSongs, ASongRegeneratedAfterOthersIsTheSame)
{
    // Calling Songs() in the condition finishes the whole set first, so each song is made again
    // after many others have run.
    for (int k = 0; k < 10 && k < static_cast<int>(Songs().size()); ++k) {
        const auto& song = Songs()[k];
        // The same scripts and seeds as the first time, so state left behind by other songs is
        // what could make the notes differ.
        Project* again = new Project(song.structure, song.structureSeed, song.arrangement, song.arrangementSeed, true);
        // Compares hashes of the notes: a mismatch names the song but not the place where it
        // differs.
        EXPECT_EQ(SongFacts(*again->m_Song).NotesHash(), song.facts.NotesHash()) << song.label;
    }
}

// Two hundred and forty songs, twelve for every pair of shipped structure
// and arrangement (the other scripts as the seeds draw them), checked for
// what tells a composed song from an assembled one, each against what
// folk tunes and chorales do: sections that come back varied rather than
// copied, phrases that breathe at their ends and keep to a main note value,
// lines that leap up and fall back by step, outer voices without parallel
// fifths and octaves. A last check makes sure the seed of every rhythm,
// harmony and melody script chooses the music.
#include "music/CompositionFacts.h"
#include "music/LibraryApp.h"
#include "music/SongFacts.h"

#include "model/Phrase.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

using namespace music_test;

namespace {

constexpr int kSeedsPerPair = 12;

// The shape of one phrase's line on the beats (degrees, as the melody
// script wrote them): where its highest note lies (0 the first beat, 1 the
// last), how much lower its second half lies than its first, and how often
// it turns.
struct PhraseShape {
    std::string melody;  // the melody script
    double peak = 0;
    double fall = 0;
    double turns = 0;
};

std::vector<PhraseShape> Shapes(const Song& song)
{
    std::vector<PhraseShape> shapes;
    for (const UniquePart* u : song.m_UniqueParts) {
        int at = 0;
        for (const Sentence* s : u->m_Sentences)
            for (const Phrase* p : s->m_Phrases) {
                const int bars = p->GetBars();
                std::vector<int> line;
                for (const Event& e : u->m_Events)
                    if (e.start.m_Bar >= at && e.start.m_Bar < at + bars &&
                        e.start.m_Pos == static_cast<int>(e.start.m_Pos))
                        line.push_back(e.pitch);
                at += bars;
                if (line.size() < 6)
                    continue;
                PhraseShape shape;
                shape.melody = u->GetScriptMelody();
                const size_t n = line.size();
                shape.peak = static_cast<double>(std::max_element(line.begin(), line.end()) - line.begin()) / (n - 1);
                double first = 0, second = 0;
                for (size_t i = 0; i < n; ++i)
                    (i < n / 2 ? first : second) += line[i];
                shape.fall = first / (n / 2) - second / (n - n / 2);
                int turns = 0, direction = 0;
                for (size_t i = 1; i < n; ++i) {
                    const int d = (line[i] > line[i - 1]) - (line[i] < line[i - 1]);
                    if (d != 0 && direction != 0 && d != direction)
                        ++turns;
                    if (d != 0)
                        direction = d;
                }
                shape.turns = static_cast<double>(turns) / (n - 2);
                shapes.push_back(shape);
            }
    }
    return shapes;
}

struct MeasuredSong {
    std::string label;
    std::string arrangement;
    CompositionFacts facts;
    std::vector<PhraseShape> shapes;
};

const std::vector<MeasuredSong>& Songs()
{
    static const std::vector<MeasuredSong> songs = [] {
        App& app = LibraryApp();
        std::vector<MeasuredSong> made;
        std::mt19937 seeds(2028);
        std::uniform_int_distribution<int> seed(0, 32767);
        for (int s = 0; s < app.Scripts().Count(Structure); ++s) {
            for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
                ScriptEntry* structure = app.Scripts().At(Structure, s);
                ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
                for (int k = 0; k < kSeedsPerPair; ++k) {
                    const int structureSeed = seed(seeds);
                    const int arrangementSeed = seed(seeds);
                    // The new project becomes the current one; App deletes the one before.
                    Project* project = new Project(structure, structureSeed, arrangement, arrangementSeed, true);
                    const Song& song = *project->m_Song;
                    made.push_back(MeasuredSong{structure->m_Name + " " + std::to_string(structureSeed) + " / " +
                                                    arrangement->m_Name + " " + std::to_string(arrangementSeed),
                                                arrangement->m_Name, CompositionFacts(song, SongFacts(song)),
                                                Shapes(song)});
                }
            }
        }
        return made;
    }();
    return songs;
}

std::vector<std::string> Arrangements()
{
    std::vector<std::string> names;
    for (const auto& song : Songs())
        if (std::find(names.begin(), names.end(), song.arrangement) == names.end())
            names.push_back(song.arrangement);
    return names;
}

double Share(int part, int whole) { return whole ? static_cast<double>(part) / whole : 0.0; }

}  // namespace

TEST(Composition, EveryPairOfStructureAndArrangementIsMeasured)
{
    App& app = LibraryApp();
    const int pairs = app.Scripts().Count(Structure) * app.Scripts().Count(Arrangement);
    ASSERT_GE(pairs, 20);
    ASSERT_EQ(static_cast<int>(Songs().size()), pairs * kSeedsPerPair);
    EXPECT_GE(Songs().size(), 200u);
}

// A section that comes back brings its melody back changed: ornamented,
// re-rhythmed, in another register or with another cadence. Folk tunes
// repeat about 15 % of their bars exactly, chorales 17 %.
TEST(Composition, ReturningSectionsVaryTheirMelody)
{
    for (const std::string& name : Arrangements()) {
        int bars = 0, repeated = 0, inside = 0, returnBars = 0, inReturns = 0;
        for (const auto& song : Songs())
            if (song.arrangement == name) {
                returnBars += song.facts.ReturnBars();
                inReturns += song.facts.RepeatedInReturns();
                bars += song.facts.MelodyBars();
                repeated += song.facts.RepeatedBars();
                inside += song.facts.RepeatedInsidePart();
            }
        std::printf("%s: %.1f%% of %d melody bars repeat an earlier bar exactly (%.1f%% one of their own part)\n",
                    name.c_str(), 100 * Share(repeated, bars), bars, 100 * Share(inside, bars));
        std::printf("  of the %d bars of returning sections %.1f%% repeat an earlier bar\n", returnBars,
                    100 * Share(inReturns, returnBars));
        ASSERT_GT(bars, 0) << name;
        EXPECT_LE(Share(repeated, bars), 0.25) << name;
    }
}

// Rests belong at the ends of phrases, not inside them (folk tunes: 1.2
// rests per 8 bars), and a tune keeps to one main note value (it covers
// 60 % of a folk tune's notes, 67 % of a chorale's).
TEST(Composition, PhrasesBreatheAndKeepAMainNoteValue)
{
    for (const std::string& name : Arrangements()) {
        int rests = 0, bars = 0, notes = 0;
        std::map<int, int> lengths;
        for (const auto& song : Songs())
            if (song.arrangement == name) {
                rests += song.facts.Rests();
                bars += song.facts.MelodicBars();
                for (const auto& [length, count] : song.facts.Lengths()) {
                    lengths[length] += count;
                    notes += count;
                }
            }
        int mainLength = 0, mainCount = 0;
        for (const auto& [length, count] : lengths)
            if (count > mainCount) {
                mainLength = length;
                mainCount = count;
            }
        const double perEight = bars ? 8.0 * rests / bars : 0;
        std::printf("%s: %.2f rests per 8 bars; %zu note lengths, the most common (%d/12 beat) %.1f%% of %d notes\n",
                    name.c_str(), perEight, lengths.size(), mainLength, 100 * Share(mainCount, notes), notes);
        std::vector<std::pair<int, int>> common(lengths.begin(), lengths.end());
        std::sort(common.begin(), common.end(), [](auto a, auto b) { return a.second > b.second; });
        std::printf("  next:");
        for (size_t k = 1; k < common.size() && k < 6; ++k)
            std::printf(" %d/12 %.1f%%", common[k].first, 100 * Share(common[k].second, notes));
        std::printf("\n");
        ASSERT_GT(notes, 0) << name;
        EXPECT_LE(perEight, 1.8) << name;
        EXPECT_GE(Share(mainCount, notes), 0.5) << name;
    }
}

// Real melodies leap up and fill the gap by step down: 56-60 % of their
// steps descend, 56-77 % of their leaps ascend.
TEST(Composition, MelodiesLeapUpAndFallBackByStep)
{
    for (const std::string& name : Arrangements()) {
        int moves = 0, steps = 0, down = 0, leaps = 0, up = 0;
        for (const auto& song : Songs())
            if (song.arrangement == name) {
                moves += song.facts.Moves();
                steps += song.facts.Steps();
                down += song.facts.StepsDown();
                leaps += song.facts.Leaps();
                up += song.facts.LeapsUp();
            }
        std::printf(
            "%s: of %d intervals %.1f%% steps, %.1f%% leaps; %.1f%% of the steps descend, %.1f%% of the "
            "leaps ascend\n",
            name.c_str(), moves, 100 * Share(steps, moves), 100 * Share(leaps, moves), 100 * Share(down, steps),
            100 * Share(up, leaps));
        std::map<int, int> sizes;
        for (const auto& song : Songs())
            if (song.arrangement == name)
                for (const auto& [d, count] : song.facts.Intervals())
                    sizes[d] += count;
        std::printf("  intervals:");
        for (const auto& [d, count] : sizes)
            if (d >= -12 && d <= 12)
                std::printf(" %+d:%.1f", d, 100 * Share(count, moves));
        std::printf("\n");
        ASSERT_GT(steps, 0) << name;
        ASSERT_GT(leaps, 0) << name;
        EXPECT_GE(Share(down, steps), 0.54) << name;
        EXPECT_GE(Share(up, leaps), 0.60) << name;
    }
}

// The shape rules above must not make the melody scripts alike: an arch
// peaks inside its phrase and lies higher in its second half than in its
// first, a falling sequence peaks early and lies lower in its second half,
// a wave peaks between the two.
TEST(Composition, MelodyScriptsKeepTheirShapes)
{
    std::map<std::string, PhraseShape> mean;
    std::map<std::string, int> phrases;
    for (const auto& song : Songs())
        for (const PhraseShape& s : song.shapes) {
            PhraseShape& m = mean[s.melody];
            m.peak += s.peak;
            m.fall += s.fall;
            m.turns += s.turns;
            ++phrases[s.melody];
        }
    for (auto& [name, m] : mean) {
        m.peak /= phrases[name];
        m.fall /= phrases[name];
        m.turns /= phrases[name];
        std::printf(
            "%s: %d phrases, highest note at %.2f of the phrase, second half %.2f degrees lower, "
            "%.2f turns per note\n",
            name.c_str(), phrases[name], m.peak, m.fall, m.turns);
    }
    ASSERT_EQ(mean.size(), 3u);
    const PhraseShape& arch = mean["Arch Contour"];
    const PhraseShape& wave = mean["Wave Contour"];
    const PhraseShape& sequence = mean["Motif Sequence"];
    EXPECT_GT(arch.peak, 0.4);
    EXPECT_LT(arch.peak, 0.75);
    EXPECT_LT(arch.fall, 0);
    EXPECT_LT(sequence.peak, 0.35);
    EXPECT_GT(sequence.fall, 0.5);
    EXPECT_GT(wave.peak, sequence.peak);
    EXPECT_LT(wave.peak, arch.peak);
}

// Bach's chorales have no parallel fifths between soprano and bass; the
// quartet's cello doubles the tune in octaves on purpose, so only its
// fifths count.
TEST(Composition, OuterVoicesAvoidParallelFifthsAndOctaves)
{
    for (const std::string& name : Arrangements()) {
        int motions = 0, fifths = 0, octaves = 0;
        std::string example;
        for (const auto& song : Songs()) {
            if (song.arrangement != name)
                continue;
            motions += song.facts.Motions();
            fifths += song.facts.ParallelFifths();
            octaves += song.facts.ParallelOctaves();
            if (example.empty() && !song.facts.FirstParallel().empty())
                example = song.label + ": " + song.facts.FirstParallel();
        }
        const double fifthRate = motions ? 100.0 * fifths / motions : 0;
        const double bothRate = motions ? 100.0 * (fifths + octaves) / motions : 0;
        std::printf("%s: per 100 of %d motions %.2f parallel fifths, %.2f fifths and octaves; e.g. %s\n", name.c_str(),
                    motions, fifthRate, bothRate, example.c_str());
        ASSERT_GT(motions, 0) << name;
        EXPECT_LE(fifthRate, 0.2) << name;
        if (name != "String Quartet") {
            EXPECT_LE(bothRate, 0.6) << name;
        }
    }
}

// The "R" beside a stage's seed on the Part page must change the music: a
// project whose unique parts all take one script, regenerated with twenty
// seeds of that stage in turn, gives (nearly) twenty different songs, for
// every rhythm, harmony and melody script.
TEST(Composition, EveryStageScriptsSeedChoosesTheMusic)
{
    App& app = LibraryApp();
    struct Stage {
        int category;
        void (UniquePart::*setSeed)(int);
    };
    const Stage stages[] = {{Rhythm, &UniquePart::SetScriptRhythmSeed},
                            {Harmony, &UniquePart::SetScriptHarmonySeed},
                            {Melody, &UniquePart::SetScriptMelodySeed}};
    struct Song0 {
        int structure;
        int structureSeed;
        int arrangement;
    };
    // Three projects of the library: a pop song for the band, a rondo for the
    // piano, a minuet for the quartet.
    for (const Song0& start : {Song0{0, 4242, 0}, Song0{2, 1717, 2}, Song0{1, 31, 3}}) {
        ScriptEntry* structure = app.Scripts().At(Structure, start.structure % app.Scripts().Count(Structure));
        ScriptEntry* arrangement = app.Scripts().At(Arrangement, start.arrangement % app.Scripts().Count(Arrangement));
        Project* project = new Project(structure, start.structureSeed, arrangement, 99, true);
        Song& song = *project->m_Song;
        for (const Stage& stage : stages) {
            for (int s = 0; s < app.Scripts().Count(stage.category); ++s) {
                ScriptEntry* script = app.Scripts().At(stage.category, s);
                std::set<size_t> distinct;
                for (int k = 0; k < 20; ++k) {
                    for (UniquePart* u : song.m_UniqueParts) {
                        u->SetStageScript(stage.category, script);
                        (u->*stage.setSeed)(1000 + 1237 * k);
                    }
                    project->RunScripts(true);
                    distinct.insert(SongFacts(song).NotesHash());
                }
                std::printf("%s / %s: %s gives %zu distinct songs over 20 seeds\n", structure->m_Name.c_str(),
                            arrangement->m_Name.c_str(), script->m_Name.c_str(), distinct.size());
                EXPECT_GE(distinct.size(), 16u) << structure->m_Name << ", " << script->m_Name;
            }
        }
    }
}

// `new` and `load`: the same seeds make the same files, the summary tells
// the truth about the song, and seeds that were drawn can be given back.
#include "cli/CliProgramFolder.h"
#include "model/ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using testing_support::ReadFile;

namespace {

// Makes songs through the tool and judges them mainly by the files it leaves behind. MIDI and
// project files are compared byte for byte, JSON summaries are read with JsonValue, which
// evaluates an expression on the document d, and a Python script holds a summary against its MIDI
// file. Two runs can be expected to match only when they use the same scripts and seeds. Later
// steps of a test often use files written by earlier ones, so their order matters. The audio test
// ends early when no soundfont is found.
const std::string kCheckSong = std::string(KANTRIX_FIXTURES) + "/cli/check_song.py";

// The summary checked against itself and against the MIDI file, read by mido.
void ExpectSummaryMatchesMidi(const CliProgramFolder& folder, const std::string& json, const std::string& midi)
{
    // A missing mido fails the test rather than skipping it. ASSERT returns only from this helper,
    // so the calling test goes on after a failure here.
    ASSERT_FALSE(MidoPython().empty()) << "python3 with mido (python3-mido) is needed";
    const CliRun check = RunProgram({MidoPython(), kCheckSong, (folder / json).string(), (folder / midi).string()});
    EXPECT_EQ(check.m_Status, 0) << check.m_Out << check.m_Err;
}

TEST(CliSongTest, SameSeedsGiveTheSameFilesAndLoadGivesTheSameMidi)
{
    CliProgramFolder folder;
    const std::vector<std::string> seeds{"--structure", "Rondo", "--structure-seed", "7", "--arrangement-seed", "8"};
    // The name sets only the output files: make("first") writes first.mid and first.ktr from the
    // same script and seeds as make("second").
    auto make = [&](const std::string& name) {
        std::vector<std::string> args{"new"};
        args.insert(args.end(), seeds.begin(), seeds.end());
        args.insert(args.end(), {"--midi", name + ".mid", "--save", name + ".ktr"});
        const CliRun run = folder.Run(args);
        EXPECT_EQ(run.m_Status, 0) << run.m_Err;
    };
    make("first");
    make("second");
    const std::string midi = ReadFile(folder / "first.mid");
    // A MIDI header chunk is 14 bytes: 4 for the tag, 4 for the length and 6 of data. Without this
    // check two empty or header-only files would pass as equal.
    ASSERT_GT(midi.size(), 14u);
    EXPECT_EQ(midi, ReadFile(folder / "second.mid"));
    EXPECT_EQ(ReadFile(folder / "first.ktr"), ReadFile(folder / "second.ktr"));

    // Saving the loaded project must give back first.ktr itself, so a field that is read but not
    // written, or changed on the way, shows up here.
    const CliRun load = folder.Run({"load", "first.ktr", "--midi", "loaded.mid", "--save", "loaded.ktr"});
    EXPECT_EQ(load.m_Status, 0) << load.m_Err;
    EXPECT_EQ(ReadFile(folder / "loaded.mid"), midi);
    EXPECT_EQ(ReadFile(folder / "loaded.ktr"), ReadFile(folder / "first.ktr"));

    // Another seed, another song.
    const CliRun other = folder.Run(
        {"new", "--structure", "Rondo", "--structure-seed", "9", "--arrangement-seed", "8", "--midi", "other.mid"});
    EXPECT_EQ(other.m_Status, 0) << other.m_Err;
    EXPECT_NE(ReadFile(folder / "other.mid"), midi);
    // Only the arrangement seed differs from the first song here (9 for 8), and only the structure
    // seed in the run before, so each seed is shown to matter on its own.
    const CliRun otherArrangement = folder.Run(
        {"new", "--structure", "Rondo", "--structure-seed", "7", "--arrangement-seed", "9", "--midi", "other2.mid"});
    EXPECT_EQ(otherArrangement.m_Status, 0);
    EXPECT_NE(ReadFile(folder / "other2.mid"), midi);
}

TEST(CliSongTest, SummaryAgreesWithTheMidiFile)
{
    CliProgramFolder folder;
    struct Case {
        std::string m_Structure, m_Arrangement, m_Seed;
    };
    const Case cases[] = {{"Rondo", "Band", "1"},
                          {"Simple", "Band", "2"},
                          {"Quick", "Solo", "3"},
                          {"Simple", "Quoted", "4"},
                          {"Rondo", "Solo", "12345"}};
    for (const Case& c : cases) {
        // Script and seed together name the files, so the pairs must stay distinct. The first case
        // gives Rondo1, which the checks after the loop read again.
        const std::string name = c.m_Structure + c.m_Seed;
        const CliRun run =
            folder.Run({"new", "--structure", c.m_Structure, "--arrangement", c.m_Arrangement, "--structure-seed",
                        c.m_Seed, "--arrangement-seed", c.m_Seed, "--midi", name + ".mid", "--json", name + ".json"});
        ASSERT_EQ(run.m_Status, 0) << run.m_Err;
        ExpectSummaryMatchesMidi(folder, name + ".json", name + ".mid");
        // The result is the tuple as Python prints it, such as ('Rondo', 1). The seed has no
        // quotes, so it must be a number in the JSON and not a string.
        EXPECT_EQ(JsonValue(folder / (name + ".json"), "d['structure']['script'], d['structure']['seed']"),
                  "('" + c.m_Structure + "', " + c.m_Seed + ")");
        EXPECT_EQ(JsonValue(folder / (name + ".json"), "d['arrangement']['script'], d['arrangement']['seed']"),
                  "('" + c.m_Arrangement + "', " + c.m_Seed + ")");
    }
    // What else the summary holds, on one song.
    const auto json = folder / "Rondo1.json";
    EXPECT_EQ(JsonValue(json, "d['title'], d['author']"), "('Random Song', 'Enter author here')");
    EXPECT_EQ(JsonValue(json, "[p['unique_part'] for p in d['parts']]"), "['A', 'B', 'A', 'C', 'A']");
    EXPECT_EQ(JsonValue(json, "sorted(d['unique_parts'][0]['scripts'])"),
              "['harmony', 'inner_structure', 'melody', 'ornamentation', 'rhythm']");
    EXPECT_EQ(JsonValue(json, "sorted(d['parts'][0])"),
              "['arrangement_hint', 'bars', 'end_beat', 'index', 'key', 'scale', 'start_bar', 'start_beat', "
              "'tempo_factor', 'unique_part']");
    // Channels count from 0 here, so 9 is the General MIDI percussion channel, usually called
    // channel 10.
    EXPECT_EQ(JsonValue(json, "[(t['name'], t['channel']) for t in d['tracks']]"),
              "[('Piano', 0), ('Bass', 1), ('Drums', 9)]");
    EXPECT_EQ(JsonValue(json, "all(p['key'] in 'C C# D D# E F F# G G# A A# H'.split() for p in d['parts'])"), "True");
    // The Band arrangement slows down from song bar 2 on: timeline bar 3.
    EXPECT_EQ(JsonValue(json, "d['tempo_mods']"), "[{'bar': 3, 'position': 0.0, 'factor': 0.9}]");
}

TEST(CliSongTest, DrawnSeedsArePrintedAndMakeTheSameSongAgain)
{
    CliProgramFolder folder;
    const CliRun drawn = folder.Run({"new", "--structure", "Rondo", "--midi", "drawn.mid"});
    ASSERT_EQ(drawn.m_Status, 0) << drawn.m_Err;
    // A smatch holds iterators into the searched string, so drawn must stay alive and unchanged
    // until the seeds are read from the matches below.
    std::smatch structure;
    std::smatch arrangement;
    ASSERT_TRUE(std::regex_search(drawn.m_Out, structure, std::regex("Structure: Rondo, seed (-?\\d+) \\(drawn\\)")))
        << drawn.m_Out;
    ASSERT_TRUE(std::regex_search(drawn.m_Out, arrangement, std::regex("Arrangement: Band, seed (-?\\d+) \\(drawn\\)")))
        << drawn.m_Out;

    const CliRun again = folder.Run({"new", "--structure", "Rondo", "--structure-seed", structure[1].str(),
                                     "--arrangement-seed", arrangement[1].str(), "--midi", "again.mid"});
    ASSERT_EQ(again.m_Status, 0);
    EXPECT_EQ(again.m_Out.find("(drawn)"), std::string::npos);
    EXPECT_EQ(ReadFile(folder / "again.mid"), ReadFile(folder / "drawn.mid"));
}

TEST(CliSongTest, ScriptsAreTakenByClosestNameOrFirstInCatalogueOrder)
{
    CliProgramFolder folder;
    // No name: the first script of the category, as the new-project dialog preselects it.
    const CliRun first = folder.Run({"new", "--structure-seed", "1", "--arrangement-seed", "1"});
    ASSERT_EQ(first.m_Status, 0) << first.m_Err;
    EXPECT_NE(first.m_Out.find("Structure: Quick, seed 1\n"), std::string::npos) << first.m_Out;
    EXPECT_NE(first.m_Out.find("Arrangement: Band, seed 1\n"), std::string::npos);
    EXPECT_EQ(first.m_Out.find("closest"), std::string::npos);

    const CliRun close = folder.Run({"new", "--structure", "simpel", "--arrangement", "solo", "--structure-seed", "1",
                                     "--arrangement-seed", "1", "--json", "close.json"});
    ASSERT_EQ(close.m_Status, 0) << close.m_Err;
    EXPECT_NE(close.m_Out.find("No structure script is named \"simpel\"; took the closest: \"Simple\""),
              std::string::npos)
        << close.m_Out;
    // "solo" differs from "Solo" only in case and is still reported, so an exact match counts
    // upper and lower case.
    EXPECT_NE(close.m_Out.find("No arrangement script is named \"solo\"; took the closest: \"Solo\""),
              std::string::npos);
    EXPECT_EQ(JsonValue(folder / "close.json", "d['structure']['script'], d['arrangement']['script']"),
              "('Simple', 'Solo')");

    // A project file naming a script that is gone: loading says what stood in.
    ASSERT_EQ(folder
                  .Run({"new", "--structure", "Simple", "--structure-seed", "1", "--arrangement-seed", "1", "--save",
                        "simple.ktr"})
                  .m_Status,
              0);
    // The rename comes after the save, so simple.ktr still names a script that no longer exists.
    std::filesystem::rename(folder.Scripts() / "structure" / "Simple.as",
                            folder.Scripts() / "structure" / "Simpler.as");
    // Both scripts are renamed and the pattern below accepts either name, so the test does not
    // depend on which one the song uses.
    for (const char* rhythm : {"Beats", "Eighths"})
        std::filesystem::rename(folder.Scripts() / "rhythm" / (std::string(rhythm) + ".as"),
                                folder.Scripts() / "rhythm" / (std::string(rhythm) + " Two.as"));
    const CliRun load = folder.Run({"load", "simple.ktr"});
    ASSERT_EQ(load.m_Status, 0) << load.m_Err;
    // rfind with position 0 can match only at the start, so this demands that the notice open the
    // output.
    EXPECT_EQ(load.m_Out.rfind("No structure script is named \"Simple\"; took the closest: \"Simpler\"\n", 0), 0u)
        << load.m_Out;
    EXPECT_TRUE(std::regex_search(load.m_Out, std::regex("No rhythm script is named \"(Beats|Eighths)\"; took the "
                                                         "closest: \"(Beats|Eighths) Two\"\n")))
        << load.m_Out;
    EXPECT_NE(load.m_Out.find("Structure: Simpler, seed 1\nArrangement: Band, seed 1\n"), std::string::npos);
}

TEST(CliSongTest, JsonOnStandardOutputIsTheDocumentAlone)
{
    // "-", and a path that names standard output (a pipe here).
    for (const char* target : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(target);
        CliProgramFolder folder;
        // Taken before the run. The log and the file this test writes itself are added later, so
        // anything else the tool leaves shows as a difference.
        auto expected = folder.Files();
        const CliRun run = folder.Run(
            {"new", "--structure", "Simple", "--structure-seed", "5", "--arrangement-seed", "6", "--json", target});
        ASSERT_EQ(run.m_Status, 0) << run.m_Err;
        testing_support::WriteFile(folder / "stdout.json", run.m_Out);
        EXPECT_EQ(JsonValue(folder / "stdout.json", "len(d['parts'])"), "3");
        // The words about the song went to stderr instead.
        EXPECT_NE(run.m_Err.find("Structure: Simple, seed 5"), std::string::npos);
        // No temporary file stays behind.
        expected.insert(expected.end(), {"log.txt", "stdout.json"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.Files(), expected);
    }
}

TEST(CliSongTest, ProjectTextsOfAnyBytesGiveValidJson)
{
    CliProgramFolder folder;
    ASSERT_EQ(folder
                  .Run({"new", "--structure", "Quick", "--structure-seed", "1", "--arrangement-seed", "1", "--save",
                        "plain.ktr"})
                  .m_Status,
              0);
    ProjectFile file;
    std::string error;
    ASSERT_TRUE(file.Read(folder / "plain.ktr", error)) << error;
    // Quotes, a backslash, control characters, UTF-8, and single bytes that are not UTF-8.
    file.m_Title = "Say \"hi\" \\ now\n\ttab\x01 caf\xc3\xa9";
    // A hex escape takes in every hex digit after it. Here each is followed by a letter outside a
    // to f, or by the end, so none swallows text; another word may need the literal split.
    file.m_Author = "M\xfcller \xe9t\xe9";
    ASSERT_TRUE(file.Write(folder / "odd.ktr", error)) << error;

    const CliRun run = folder.Run({"load", "odd.ktr", "--json", "odd.json"});
    ASSERT_EQ(run.m_Status, 0) << run.m_Err;
    // There are two layers of escapes: C++ turns four backslashes into two, which Python reads as
    // one. The UTF-8 bytes c3 a9 come back as the single character U+00E9.
    EXPECT_EQ(JsonValue(folder / "odd.json", "d['title'] == 'Say \"hi\" \\\\ now\\n\\ttab\\x01 caf\\u00e9'"), "True");
    // Bytes that are not UTF-8 read as the Latin-1 characters of those bytes.
    EXPECT_EQ(JsonValue(folder / "odd.json", "d['author'] == 'M\\u00fcller \\u00e9t\\u00e9'"), "True");
}

}  // namespace

TEST(CliSongTest, AudioByExtensionIsLevelledAndTheSummarySaysHow)
{
    CliProgramFolder folder;
    const std::vector<std::string> song{"new", "--structure-seed", "5", "--arrangement-seed", "6"};
    const auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = song;
        args.insert(args.end(), extra.begin(), extra.end());
        return folder.Run(args);
    };
    const CliRun flac = run({"--audio", "song.flac", "--loudness", "-20", "--json", "song.json"});
    ASSERT_EQ(flac.m_Status, 0) << flac.m_Err;
    // The run above must exit with 0 even without a soundfont; the message on stderr is what
    // tells. The skip ends the whole test, the WAV half included.
    if (flac.m_Err.find("no General MIDI soundfont") != std::string::npos)
        GTEST_SKIP() << "no General MIDI soundfont";
    EXPECT_EQ(ReadFile(folder / "song.flac").substr(0, 4), "fLaC");
    const std::string json = ReadFile(folder / "song.json");
    const std::smatch loudness = [&] {
        std::smatch m;
        // [\s\S] also matches line breaks, which a dot does not, so the two values may stand on
        // different lines, with the loudness first.
        std::regex_search(json, m,
                          std::regex(R"re("integrated_lufs": *(-?[0-9.]+)[\s\S]*"true_peak_dbtp": *(-?[0-9.]+))re"));
        return m;
    }();
    // The whole match and two groups make 3. A failed search gives 0, and the assertion stops the
    // test before stod would get an empty string.
    ASSERT_EQ(loudness.size(), 3u) << json;
    // Accepts -21 to -19 LUFS for the -20 asked; the peak below must not exceed -1 dBTP.
    EXPECT_NEAR(std::stod(loudness[1]), -20.0, 1.0);
    EXPECT_LE(std::stod(loudness[2]), -1.0);
    EXPECT_TRUE(ReadFile(folder / "log.txt").find("Loudness: ") != std::string::npos);

    const CliRun plain = run({"--wav", "plain.wav", "--no-normalize", "--json", "plain.json"});
    ASSERT_EQ(plain.m_Status, 0) << plain.m_Err;
    EXPECT_EQ(ReadFile(folder / "plain.wav").substr(0, 4), "RIFF");
    EXPECT_EQ(ReadFile(folder / "plain.json").find("\"loudness\""), std::string::npos);
}

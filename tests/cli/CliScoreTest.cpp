// The score from the command line: --musicxml of new, load and play, batch
// --musicxml, and the names the option refuses.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

using testing_support::ReadFile;

namespace {

// Fixed seeds make every run produce the same song, which the comparisons between separate runs
// depend on.
const std::vector<std::string> kSeeds{"--structure-seed", "3", "--arrangement-seed", "4"};

// Arguments for `new` with the fixed seeds, followed by the output options of the test.
std::vector<std::string> NewSong(std::vector<std::string> outputs)
{
    std::vector<std::string> args{"new"};
    args.insert(args.end(), kSeeds.begin(), kSeeds.end());
    args.insert(args.end(), outputs.begin(), outputs.end());
    return args;
}

}  // namespace

TEST(CliScoreTest, ANameOfAnotherKindIsAUsageError)
{
    CliProgramFolder folder;
    // A wrong ending, no ending, and an accepted ending that isn't the last one. Each has to be
    // refused before anything is written, hence the check that no file exists.
    for (const char* name : {"song.pdf", "song", "song.musicxml.txt"}) {
        const CliRun run = folder.Run(NewSong({"--musicxml", name}));
        EXPECT_EQ(run.m_Status, 2) << name;
        EXPECT_NE(run.m_Err.find("option '--musicxml' wants a file ending in .musicxml, .xml or .mxl"),
                  std::string::npos)
            << run.m_Err;
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
    // Both names are acceptable by themselves; the clash is that one output would overwrite the
    // other.
    const CliRun same = folder.Run(NewSong({"--musicxml", "a.xml", "--json", "a.xml"}));
    EXPECT_EQ(same.m_Status, 2);
    EXPECT_NE(same.m_Err.find("options '--json' and '--musicxml' name the same file"), std::string::npos) << same.m_Err;
}

TEST(CliScoreTest, NewAndLoadWriteTheSameScorePlainOrCompressed)
{
    CliProgramFolder folder;
    const CliRun made = folder.Run(
        NewSong({"--musicxml", "song.musicxml", "--save", "song.ktr", "--midi", "song.mid", "--json", "song.json"}));
    ASSERT_EQ(made.m_Status, 0) << made.m_Err;
    EXPECT_NE(made.m_Out.find("Wrote score: song.musicxml"), std::string::npos) << made.m_Out;
    const std::string score = ReadFile(folder / "song.musicxml");
    // rfind with position 0 matches only at the very start, so nothing may come before the XML
    // declaration.
    EXPECT_EQ(score.rfind("<?xml", 0), 0u);
    // A part per track of the summary.
    EXPECT_EQ(JsonValue(folder / "song.json", "len(d['tracks'])"),
              PythonValue(folder / "song.musicxml", "import xml.etree.ElementTree as E; r = E.parse(sys.argv[1])",
                          "len(r.getroot().find('part-list').findall('score-part'))"));

    const CliRun loaded = folder.Run({"load", "song.ktr", "--musicxml", "loaded.MXL", "--musicxml", "again.xml"});
    EXPECT_EQ(loaded.m_Status, 2);  // given twice
    // The upper-case ending has to be accepted and to select the compressed form. The score inside
    // takes the archive's stem: loaded.MXL holds loaded.musicxml.
    const CliRun load = folder.Run({"load", "song.ktr", "--musicxml", "loaded.MXL"});
    ASSERT_EQ(load.m_Status, 0) << load.m_Err;
    // The container: the MIME type first and stored, the score named in its container file.
    const std::string read = "import zipfile; z = zipfile.ZipFile(sys.argv[1])";
    // The expected text is how Python prints the tuple; compress_type 0 is a stored, uncompressed
    // entry.
    EXPECT_EQ(PythonValue(folder / "loaded.MXL", read, "z.namelist()[0], z.getinfo('mimetype').compress_type"),
              "('mimetype', 0)");
    EXPECT_EQ(PythonValue(folder / "loaded.MXL", read,
                          "'full-path=\"loaded.musicxml\"' in z.read('META-INF/container.xml').decode()"),
              "True");
    // testzip reads every entry and returns the name of the first damaged one, or None.
    EXPECT_EQ(PythonValue(folder / "loaded.MXL", read, "z.testzip()"), "None");
    // Written with sys.stdout.write and run directly, because PythonValue strips trailing line
    // ends and the text is compared whole with the plain score.
    const CliRun extract = RunProgram(
        {MidoPython(), "-c",
         "import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('loaded.musicxml').decode())",
         (folder / "loaded.MXL").string()});
    EXPECT_EQ(extract.m_Out, score);

    // To standard output, and nothing else there.
    const CliRun out = folder.Run(NewSong({"--musicxml", "-"}));
    ASSERT_EQ(out.m_Status, 0) << out.m_Err;
    // Equality also shows that the report, such as the "Wrote score:" line, stays off standard
    // output when the score goes there.
    EXPECT_EQ(out.m_Out, score);
}

TEST(CliScoreTest, AScoreThatCannotBeWrittenLeavesTheOtherFilesAlone)
{
    CliProgramFolder folder;
    // The existing file shows whether the failed run touched it. The MIDI option comes first on
    // the command line, yet the failing score must keep song.mid from being replaced.
    testing_support::WriteFile(folder / "song.mid", "kept");
    const CliRun run = folder.Run(NewSong({"--midi", "song.mid", "--musicxml", "missing/song.musicxml"}));
    // Status 1 is a failure while running, unlike the 2 of a usage error: the name is valid, but
    // its folder doesn't exist.
    EXPECT_EQ(run.m_Status, 1);
    EXPECT_NE(run.m_Err.find("missing/song.musicxml"), std::string::npos) << run.m_Err;
    EXPECT_EQ(ReadFile(folder / "song.mid"), "kept");
}

TEST(CliScoreTest, BatchWritesAScoreBesideEachSongAndNamesItInTheTable)
{
    CliProgramFolder folder;
    // One job and two jobs write to separate folders, songs1 and songs2, so the results can be
    // compared afterwards. The table has to list the songs in order with either count.
    for (const char* jobs : {"1", "2"}) {
        const std::string out = std::string("songs") + jobs;
        const CliRun run =
            folder.Run({"batch", "--count", "2", "--first-seed", "5", "--out", out, "--musicxml", "--jobs", jobs});
        ASSERT_EQ(run.m_Status, 0) << run.m_Err;
        for (const char* song : {"song-001", "song-002"}) {
            EXPECT_TRUE(std::filesystem::exists(folder / out / (std::string(song) + ".mid"))) << song;
            EXPECT_EQ(ReadFile(folder / out / (std::string(song) + ".musicxml")).rfind("<?xml", 0), 0u) << song;
        }
        EXPECT_EQ(PythonValue(folder / out / "songs.csv", "rows = list(csv.DictReader(open(sys.argv[1])))",
                              "[(r['file'], r['score']) for r in rows]"),
                  "[('song-001', 'song-001.musicxml'), ('song-002', 'song-002.musicxml')]");
    }
    // The second song is the one to compare: its content must depend on its seed and not on how
    // the work was divided.
    EXPECT_EQ(ReadFile(folder / "songs1" / "song-002.musicxml"), ReadFile(folder / "songs2" / "song-002.musicxml"));
    // Without it, no score and no column.
    const CliRun plain = folder.Run({"batch", "--count", "1", "--first-seed", "5", "--out", "plain"});
    ASSERT_EQ(plain.m_Status, 0) << plain.m_Err;
    EXPECT_FALSE(std::filesystem::exists(folder / "plain" / "song-001.musicxml"));
    // DictReader takes its keys from the header row, so this tests for the column itself and not
    // for an empty value.
    EXPECT_EQ(PythonValue(folder / "plain" / "songs.csv", "rows = list(csv.DictReader(open(sys.argv[1])))",
                          "'score' in rows[0]"),
              "False");
}

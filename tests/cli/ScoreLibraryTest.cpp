// The scores of the shipped library: every structure with every arrangement,
// two seeds each, checked by tools that are not ours. The MusicXML 4.0 schema
// accepts each score (xmllint); MuseScore 3 opens it and engraves it into a PDF
// without an error line, and its own playback holds the MIDI file's pitched
// notes; tests/fixtures/music/score_check.py reads the score beside the MIDI
// file and the summary (measures, signatures, accidentals, notes both ways,
// chord symbols, rehearsal marks, the tempo).
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Pair {
    const char* m_Structure;
    const char* m_Arrangement;
};

void PrintTo(const Pair& pair, std::ostream* os) { *os << pair.m_Structure << " / " << pair.m_Arrangement; }

const char* const kStructures[] = {"Classic Pop Song", "Minuet and Trio", "Rondo ABACA", "Ternary ABA",
                                   "Theme and Variations"};
const char* const kArrangements[] = {"Band (Pop)", "Jazz Trio", "Piano Solo", "String Quartet"};

std::vector<Pair> AllPairs()
{
    std::vector<Pair> pairs;
    for (const char* s : kStructures)
        for (const char* a : kArrangements)
            pairs.push_back({s, a});
    return pairs;
}

bool HasProgram(const std::string& name)
{
    return RunProgram({"sh", "-c", "command -v \"$0\" >/dev/null", name}).m_Status == 0;
}

// MuseScore's lines that are not errors: its progress, and a note it writes for
// every beat where two instruments of one part play at once (a drum set).
bool MuseScoreChatter(const std::string& line)
{
    static const std::regex kChatter(
        R"(^(convert <.*>\.\.\.|\s*to <.*>|\.\.\. success!|instr '[^']*', tick \S+ \(\d+\): element already exists)$)");
    return std::regex_match(line, kChatter);
}

std::vector<std::string> ErrorLines(const CliRun& run)
{
    std::vector<std::string> errors;
    for (const std::string& line : run.ErrLines())
        if (!MuseScoreChatter(line))
            errors.push_back(line);
    std::istringstream out(run.m_Out);
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && !MuseScoreChatter(line))
            errors.push_back(line);
    return errors;
}

class ScoreLibraryTest : public ::testing::TestWithParam<Pair> {
protected:
    // A program folder with the shipped scripts.
    ScoreLibraryTest()
    {
        fs::remove_all(m_Folder.Scripts());
        fs::copy(fs::path(KANTRIX_SOURCE_DIR) / "scripts", m_Folder.Scripts(), fs::copy_options::recursive);
        fs::create_directories(m_Folder / "home");
        // Qt wants its runtime folder to be the user's alone.
        fs::permissions(m_Folder / "home", fs::perms::owner_all, fs::perm_options::replace);
    }

    CliRun MuseScore(const std::string& out, const std::string& score) const
    {
        // Its settings and runtime files in a folder of its own, so that runs side by side do not meet.
        const std::string home = (m_Folder / "home").string();
        return RunProgram({"env", "QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_RUNTIME_DIR=" + home,
                           "XDG_CONFIG_HOME=" + home, "mscore3", "-o", out, score},
                          m_Folder.Dir());
    }

    CliProgramFolder m_Folder;
};

}  // namespace

TEST_P(ScoreLibraryTest, EveryScoreHolds)
{
    ASSERT_TRUE(HasProgram("xmllint")) << "xmllint (libxml2-utils) is needed: tools/install-deps.sh installs it";
    ASSERT_TRUE(HasProgram("mscore3")) << "MuseScore 3 (musescore3) is needed: tools/install-deps.sh installs it";
    ASSERT_FALSE(MidoPython().empty()) << "python3 with mido (python3-mido) is needed";
    const std::string schema = std::string(KANTRIX_FIXTURES) + "/musicxml/musicxml-4.0.xsd";
    const std::string check = std::string(KANTRIX_FIXTURES) + "/music/score_check.py";
    const Pair pair = GetParam();
    for (int seed : {1, 2}) {
        SCOPED_TRACE(std::string(pair.m_Structure) + " / " + pair.m_Arrangement + " / seed " + std::to_string(seed));
        const std::string name = "song" + std::to_string(seed);
        const CliRun made =
            m_Folder.Run({"new", "--structure", pair.m_Structure, "--structure-seed", std::to_string(seed * 1000 + 101),
                          "--arrangement", pair.m_Arrangement, "--arrangement-seed", std::to_string(seed * 1000 + 202),
                          "--midi", name + ".mid", "--json", name + ".json", "--musicxml", name + ".musicxml"});
        ASSERT_EQ(made.m_Status, 0) << made.m_Err;
        const std::string score = (m_Folder / (name + ".musicxml")).string();

        const CliRun valid = RunProgram({"xmllint", "--noout", "--nonet", "--schema", schema, score});
        EXPECT_EQ(valid.m_Status, 0) << valid.m_Err;

        const CliRun pdf = MuseScore(name + ".pdf", score);
        EXPECT_EQ(pdf.m_Status, 0) << pdf.m_Err;
        EXPECT_EQ(ErrorLines(pdf), std::vector<std::string>{});
        std::error_code ec;
        EXPECT_GT(fs::file_size(m_Folder / (name + ".pdf"), ec), 1000u);

        const CliRun played = MuseScore(name + ".played.mid", score);
        EXPECT_EQ(played.m_Status, 0) << played.m_Err;
        EXPECT_EQ(ErrorLines(played), std::vector<std::string>{});

        const CliRun facts = RunProgram({MidoPython(), check, score, (m_Folder / (name + ".mid")).string(),
                                         (m_Folder / (name + ".json")).string(), "--played",
                                         (m_Folder / (name + ".played.mid")).string()});
        EXPECT_EQ(facts.m_Status, 0) << facts.m_Out << facts.m_Err;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLibrary, ScoreLibraryTest, ::testing::ValuesIn(AllPairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             std::string name = std::string(info.param.m_Structure) + "_" + info.param.m_Arrangement;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

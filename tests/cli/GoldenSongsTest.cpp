// Golden songs: a few songs from fixed seeds, made by the small scripts of
// tests/fixtures/golden/scripts (not the shipped library, which changes), whose
// .mid and .ktr bytes are kept in tests/fixtures/golden. A change anywhere in the
// pipeline, the model, the random generator or the writers that alters the
// generated music shows here as a byte difference against an earlier version.
//
// After a change that is meant to alter the music, run the test once with
// KANTRIX_UPDATE_GOLDEN=1 in the environment to write the new bytes into the
// fixture folder, and commit them with the change that explains them.
#include "cli/CliProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>

namespace fs = std::filesystem;

namespace {

struct GoldenSong {
    const char* m_Name;  // the stored files are <name>.mid and <name>.ktr
    const char* m_Structure;
    const char* m_StructureSeed;
    const char* m_Arrangement;
    const char* m_ArrangementSeed;
};

// Between them: three and two unique parts of metra 3 to 6, parts with tempo factors,
// tempo changes from the arrangement, a named inner structure and a set seed, render
// parameters, tonal tracks and a drum track, render events that start late or shift.
const GoldenSong kSongs[] = {
    {"rondo-band", "Golden Rondo", "11", "Golden Band", "5"},
    {"pair-duo", "Golden Pair", "3", "Golden Duo", "9"},
    {"rondo-duo", "Golden Rondo", "20", "Golden Duo", "2"},
};

void PrintTo(const GoldenSong& song, std::ostream* os) { *os << song.m_Name; }

fs::path GoldenDir() { return fs::path(KANTRIX_FIXTURES) / "golden"; }

bool Updating()
{
    const char* update = std::getenv("KANTRIX_UPDATE_GOLDEN");
    return update && *update && std::string(update) != "0";
}

// "" when equal, else what differs: the file and the first differing byte offset.
std::string Difference(const fs::path& golden, const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return "";
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    std::string what = golden.filename().string() + ": first difference at byte offset " + std::to_string(at);
    if (at < expected.size() && at < actual.size()) {
        char bytes[64];
        std::snprintf(bytes, sizeof bytes, " (stored 0x%02x, made 0x%02x)",
                      static_cast<unsigned>(static_cast<unsigned char>(expected[at])),
                      static_cast<unsigned>(static_cast<unsigned char>(actual[at])));
        what += bytes;
    }
    return what + "; stored " + std::to_string(expected.size()) + " bytes, made " + std::to_string(actual.size());
}

void ExpectGolden(const fs::path& made, const std::string& goldenName)
{
    const fs::path golden = GoldenDir() / goldenName;
    const std::string actual = testing_support::ReadFile(made);
    ASSERT_FALSE(actual.empty()) << made << " was not written";
    if (Updating()) {
        std::ofstream(golden, std::ios::binary | std::ios::trunc) << actual;
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (see the head of this file)";
    EXPECT_EQ(Difference(golden, testing_support::ReadFile(golden), actual), "");
}

class GoldenSongsTest : public ::testing::TestWithParam<GoldenSong> {};

TEST_P(GoldenSongsTest, NewAndLoadGiveTheStoredBytes)
{
    const GoldenSong& song = GetParam();
    CliProgramFolder folder;
    fs::remove_all(folder.Scripts());
    fs::copy(GoldenDir() / "scripts", folder.Scripts(), fs::copy_options::recursive);

    const CliRun made = folder.Run({"new", "--structure", song.m_Structure, "--structure-seed", song.m_StructureSeed,
                                    "--arrangement", song.m_Arrangement, "--arrangement-seed", song.m_ArrangementSeed,
                                    "--midi", "song.mid", "--save", "song.ktr"});
    ASSERT_EQ(made.m_Status, 0) << made.m_Err;
    // The fixture scripts run clean: a script fault would make the bytes meaningless.
    EXPECT_EQ(made.m_Err.find("Warning"), std::string::npos) << made.m_Err;
    ExpectGolden(folder / "song.mid", std::string(song.m_Name) + ".mid");
    ExpectGolden(folder / "song.ktr", std::string(song.m_Name) + ".ktr");

    // The stored project regenerates the same song.
    const CliRun loaded = folder.Run({"load", "song.ktr", "--midi", "again.mid", "--save", "again.ktr"});
    ASSERT_EQ(loaded.m_Status, 0) << loaded.m_Err;
    if (!Updating()) {
        ExpectGolden(folder / "again.mid", std::string(song.m_Name) + ".mid");
        ExpectGolden(folder / "again.ktr", std::string(song.m_Name) + ".ktr");
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, GoldenSongsTest, ::testing::ValuesIn(kSongs),
                         [](const ::testing::TestParamInfo<GoldenSong>& info) {
                             std::string name = info.param.m_Name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace

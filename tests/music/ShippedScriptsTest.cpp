// The shipped library loads as a whole: every file builds against the
// registered interface, defines its stage's entry function and describes
// itself, and the scripts a new project preselects are the intended ones.
#include "music/LibraryApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace music_test;

namespace {

struct CategoryNeed {
    int category;
    int atLeast;
};

const CategoryNeed kNeeds[] = {
    {Structure, 4}, {InnerStructure, 3}, {Rhythm, 4},      {Harmony, 4},
    {Melody, 3},    {Ornamentation, 3},  {Arrangement, 4}, {Render, 8},
};

}  // namespace

TEST(ShippedScripts, EveryFileBuildsAndRegistersWithItsDescription)
{
    App& app = LibraryApp();
    for (const auto& need : kNeeds) {
        const auto files = ShippedFiles(need.category);
        SCOPED_TRACE(CategoryInfo(need.category).m_Folder);
        EXPECT_GE(static_cast<int>(files.size()), need.atLeast);
        // Every file made an entry: none failed to build or lacked its entry function.
        ASSERT_EQ(app.Scripts().Count(need.category), static_cast<int>(files.size()));
        for (int i = 0; i < app.Scripts().Count(need.category); ++i) {
            const ScriptEntry* entry = app.Scripts().At(need.category, i);
            SCOPED_TRACE(entry->m_Name);
            EXPECT_NE(entry->m_Description, "No description available...");
            EXPECT_GT(entry->m_Description.size(), 40u);
            EXPECT_LT(entry->m_Description.size(), 400u);
        }
    }
    for (const auto& box : Boxes().Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST(ShippedScripts, BuildWithoutCompilerWarnings)
{
    LibraryApp();
    std::ifstream log(Log::Instance().Path());
    std::string line;
    while (std::getline(log, line)) {
        EXPECT_EQ(line.find(" : Warning : "), std::string::npos) << line;
        EXPECT_EQ(line.find(" : Error : "), std::string::npos) << line;
    }
}

TEST(ShippedScripts, NewProjectsPreselectThePopSongAndTheBand)
{
    App& app = LibraryApp();
    ASSERT_GT(app.Scripts().Count(Structure), 0);
    ASSERT_GT(app.Scripts().Count(Arrangement), 0);
    EXPECT_EQ(app.Scripts().At(Structure, 0)->m_Name, "Classic Pop Song");
    EXPECT_EQ(app.Scripts().At(Arrangement, 0)->m_Name, "Band (Pop)");
}

// Arrangements name render scripts, and a name that is not there silently
// takes the closest one: every name they use must be a shipped script.
TEST(ShippedScripts, ArrangementsNameOnlyShippedRenderScripts)
{
    App& app = LibraryApp();
    for (const auto& file : ShippedFiles(Arrangement)) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        int named = 0;
        for (const char* call : {"OverPart(song, i, \"", "OverSong(song, \""}) {
            for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
                const size_t from = at + std::string(call).size();
                const std::string name = source.substr(from, source.find('"', from) - from);
                const ScriptEntry* entry = app.Scripts().FindScript(Render, name);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->m_Name, name) << file.filename();
                ++named;
            }
        }
        // A change of the calls' form must not leave the check with nothing to look at.
        EXPECT_GT(named, 0) << file.filename() << " names no render script in the form looked for";
    }
}

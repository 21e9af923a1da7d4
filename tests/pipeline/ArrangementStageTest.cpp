// The arrangement stage may change tempi, part settings, tracks and render
// events, but not the song's structure, which the structure stage owns: each
// structural method called from Arrange ends the script with an exception
// naming the method, and the song keeps its parts.
#include "pipeline/PipelineTestApp.h"

#include "catalogue/ScriptCategory.h"

#include <gtest/gtest.h>

namespace {

using namespace pipeline_test;

const char* kStructuralCalls[] = {
    "song.SetParts(1)",
    "song.SetUniqueParts(1)",
    "song.GetPart(0).SetUniquePart(1)",
    "song.GetUniquePart(0).SetSentences(0)",
    "song.GetUniquePart(0).SetUniquePhrases(0)",
    "song.GetUniquePart(0).SetMetrum(3)",
    "song.GetUniquePart(0).GetSentence(0).SetPhrases(0)",
    "song.GetUniquePart(0).GetSentence(0).GetPhrase(0).SetUniquePhrase(1)",
    "song.GetUniquePart(0).GetUniquePhrase(0).SetBars(1)",
};

// The structure of a song as text: its parts and the bars and metrum of each.
std::string StructureText(const Song& song)
{
    std::string text;
    for (const Part* part : song.m_Parts) {
        const UniquePart* unique = song.m_UniqueParts[static_cast<size_t>(part->m_UniquePart)];
        text += std::to_string(part->m_UniquePart) + ":" + std::to_string(unique->GetBars()) + "/" +
                std::to_string(unique->m_Metrum) + " ";
    }
    return text;
}

}  // namespace

TEST(ArrangementStage, MayNotChangeTheStructure)
{
    TestApp();
    testing_support::TempDir dir;
    const std::string before = StructureText(*NewCurrentProject("abacus", 5, "band", 5)->m_Song);
    ASSERT_FALSE(before.empty());
    int n = 0;
    for (const char* call : kStructuralCalls) {
        const std::string name = "breaks " + std::to_string(n++);
        const auto file = dir / (name + ".as");
        testing_support::WriteFile(
            file, std::string("void Arrange(Song@ song)\n{\n    song.GetPart(0).SetTempoMod(0.5);\n    ") + call +
                      ";\n    song.AddTrack(\"not reached\", 1, 100, 64);\n}\n");
        ASSERT_TRUE(TestApp().LoadScript(Arrangement, file)) << call;
        const LogSince log;
        const Song& song = *NewCurrentProject("abacus", 5, name, 5)->m_Song;
        const std::string method = std::string(call).substr(std::string(call).rfind('.') + 1);
        EXPECT_TRUE(
            log.Has("MESSAGE FROM SCRIPT ENGINE: Script <" + name +
                    "> stopped by an exception in void Arrange(Song@), line 4: " + method.substr(0, method.find('(')) +
                    ": the arrangement stage may not change the song's parts (the structure "
                    "stage owns them)"))
            << call;
        EXPECT_EQ(StructureText(song), before) << call;
        // What it may do stands.
        EXPECT_EQ(song.m_Parts[0]->m_TempoFactor, 0.5) << call;
        EXPECT_TRUE(song.m_Tracks.empty()) << call;
    }
}

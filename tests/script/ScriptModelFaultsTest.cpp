// Scripts that hand the model bad input: an index outside a list on every
// indexed method (with the result used at once, as scripts write it), bad
// counts, null handles, and handles kept past the run that obtained them.
// Each ends its own run with a clear line and leaves the model as it was.
#include "ScriptTestEngine.h"

#include "base/Scale.h"
#include "model/Part.h"
#include "model/Phrase.h"
#include "model/RenderPart.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "script/ScriptRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::LogInTempFolder;

namespace {

const std::string kEngine = "MESSAGE FROM SCRIPT ENGINE: ";
constexpr const char* kMain = "void Main(Song@ s, UniquePart@ u, RenderPart@ r)";

// One unique part of two bars (one sentence of one phrase), one part playing it
// with two events, one harmonic event, one track and one render event over it.
class ScriptModelFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Engine.m_Registered);
        RegisterBuiltInScales();
        m_Song = new Song();
        m_Song->SetUniqueParts(1);
        m_Song->SetParts(1);
        m_Song->GetPart(0)->SetUniquePart(0);
        UniquePart* u = m_Song->GetUniquePart(0);
        u->SetUniquePhrases(1);
        u->GetUniquePhrase(0)->SetBars(2);
        u->SetSentences(1);
        u->GetSentence(0)->SetPhrases(1);
        u->GetSentence(0)->GetPhrase(0)->SetUniquePhrase(0);
        u->LinkPhrases();
        u->AddHarmonic(CreateTime(0, 0.0), 1, "maj");
        Part* part = m_Song->GetPart(0);
        part->AddEvent(CreateTime(0, 0.0), CreateTime(0, 1.0), 1);
        part->AddEvent(CreateTime(1, 0.0), CreateTime(1, 1.0), 3);
        m_Song->AddTrack("Piano", 0, 100, 64);
        m_Song->AddRenderEvent("none", 1, 0, 0, 2, 4, CreateTime(0, 0.0), 1.0);
        m_Song->BuildRenderParts();
        ASSERT_EQ(m_Song->m_RenderParts.size(), 1u);
    }
    void TearDown() override
    {
        if (m_Song)
            m_Song->Release();
    }

    ScriptRunResult Run(const std::string& body)
    {
        ScriptEntry entry;
        entry.m_Name = "faulty";
        entry.m_Module = "faulty" + std::to_string(m_Modules++);
        EXPECT_TRUE(m_Engine.Build(entry.m_Module, std::string(kMain) + " {\n" + body + "\nLog(\"not reached\");\n}\n"))
            << body;
        return RunScriptFunction(m_Engine.Engine(), entry, kMain,
                                 {m_Song, m_Song->GetUniquePart(0), m_Song->m_RenderParts[0]});
    }

    // The model is as SetUp made it.
    void ExpectModelIntact(const std::string& context) const
    {
        const UniquePart* u = m_Song->m_UniqueParts.at(0);
        EXPECT_EQ(m_Song->GetParts(), 1) << context;
        EXPECT_EQ(m_Song->GetUniqueParts(), 1) << context;
        EXPECT_EQ(u->m_Sentences.size(), 1u) << context;
        EXPECT_EQ(u->m_UniquePhrases.size(), 1u) << context;
        EXPECT_EQ(u->m_Metrum, 4) << context;
        EXPECT_EQ(u->GetBars(), 2) << context;
        EXPECT_EQ(m_Song->m_Parts[0]->m_Events.size(), 2u) << context;
    }

    LogInTempFolder m_Log;
    ScriptTestEngine m_Engine;
    Song* m_Song = nullptr;
    int m_Modules = 0;
};

}  // namespace

TEST_F(ScriptModelFaults, EveryIndexedMethodRefusesABadIndexAndEndsTheRun)
{
    struct Case {
        const char* body;
        const char* method;  // the model's report names it
    };
    const Case cases[] = {
        {"s.GetUniquePart(1).GetBars();", "GetUniquePart"},
        {"s.GetUniquePart(-1).SetMetrum(3);", "GetUniquePart"},
        {"s.GetPart(1).SetTranspose(2);", "GetPart"},
        {"s.GetPart(-2147483647 - 1).SetTranspose(2);", "GetPart"},
        {"s.GetPartStartBar(5);", "GetPartStartBar"},
        {"s.GetPartEndBar(1);", "GetPartEndBar"},
        {"s.SetUniqueParts(-1);", "SetUniqueParts"},
        {"s.SetUniqueParts(2147483647);", "SetUniqueParts"},
        {"s.SetParts(-5);", "SetParts"},
        {"u.GetSentence(1).GetBars();", "GetSentence"},
        {"u.GetUniquePhrase(-1).SetBars(3);", "GetUniquePhrase"},
        {"u.SetSentences(-1);", "SetSentences"},
        {"u.SetUniquePhrases(1000000);", "SetUniquePhrases"},
        {"u.SetMetrum(0);", "SetMetrum"},
        {"u.GetEventStart(0);", "GetEventStart"},  // the unique part has no events of its own
        {"u.GetEventEnd(-1);", "GetEventEnd"},
        {"u.GetEventPitch(3);", "GetEventPitch"},
        {"u.SetEventPitch(3, 5);", "SetEventPitch"},
        {"u.GetEventBasis(2);", "GetEventBasis"},
        {"u.AlignPitchToHarm(7, 1);", "AlignPitchToHarm"},
        {"u.GetSentence(0).GetPhrase(1).GetBars();", "GetPhrase"},
        {"u.GetSentence(0).SetPhrases(-1);", "SetPhrases"},
        // A fresh phrase is not linked yet, so its ID is what names its unique phrase.
        {"u.GetSentence(0).SetPhrases(1); Phrase@ p = u.GetSentence(0).GetPhrase(0); p.SetUniquePhrase(9);"
         "p.GetUniquePhrase().SetBars(1);",
         "GetUniquePhrase"},
        {"u.GetUniquePhrase(0).SetBars(-1);", "SetBars"},
        {"r.GetEventStart(2);", "GetEventStart"},
        {"r.GetEventEnd(-1);", "GetEventEnd"},
        {"r.GetEventPitch(100);", "GetEventPitch"},
        {"r.GetHarmonicComponents(1);", "GetHarmonicComponents"},
        {"r.GetHarmonicEventPitch(-1, 0);", "GetHarmonicEventPitch"},
        {"r.GetHarmonicEventStart(1);", "GetHarmonicEventStart"},
        {"r.GetHarmonicEventEnd(2);", "GetHarmonicEventEnd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.body), ScriptRunResult::Exception) << c.body;
        // The exception line names the script, the entry function and the model's report.
        const std::string expected =
            kEngine + "Script <faulty> stopped by an exception in void Main(Song@, UniquePart@, RenderPart@), line 2: ";
        const auto lines = m_Log.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(expected, 0), 0u) << c.body << "\n" << lines.back();
        EXPECT_NE(lines.back().find(std::string(": ") + c.method + ":"), std::string::npos) << c.body << "\n"
                                                                                            << lines.back();
        // The one case that changes the model on purpose before it fails is put back.
        if (std::string(c.body).find("SetUniquePhrase(9)") != std::string::npos)
            m_Song->GetUniquePart(0)->GetSentence(0)->GetPhrase(0)->SetUniquePhrase(0);
        ExpectModelIntact(c.body);
    }
    EXPECT_FALSE(m_Log.Contains("not reached"));
}

TEST_F(ScriptModelFaults, NullHandlesEndTheRunWithANullPointerException)
{
    for (const char* body : {"Part@ p; p.SetTranspose(1);", "UniquePart@ x = null; x.GetBars();",
                             "Song@ t = null; t.GetPart(0).GetArrHint();"}) {
        EXPECT_EQ(Run(body), ScriptRunResult::Exception) << body;
        EXPECT_TRUE(m_Log.Contains("Null pointer access")) << body;
    }
    // An entry function given no object at all.
    ScriptEntry entry;
    entry.m_Name = "faulty";
    entry.m_Module = "null entry";
    ASSERT_TRUE(m_Engine.Build(entry.m_Module, "void GenerateStructure(Song@ s) { s.SetParts(2); }"));
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), entry, "void GenerateStructure(Song@)", {nullptr}),
              ScriptRunResult::Exception);
    ExpectModelIntact("null entry");
}

TEST_F(ScriptModelFaults, HandlesKeptPastTheirRunStaySafe)
{
    // A script keeps handles in global variables; between its runs the model throws those
    // objects away. Calls on the kept handles must neither crash nor touch freed memory
    // (the sanitizer build checks the latter).
    ScriptEntry entry;
    entry.m_Name = "keeper";
    entry.m_Module = "keeper";
    ASSERT_TRUE(m_Engine.Build(entry.m_Module, R"(
        Phrase@ g_Phrase; Sentence@ g_Sentence; UniquePhrase@ g_UniquePhrase; RenderPart@ g_Render;
        UniquePart@ g_Unique; Part@ g_Part;
        void Keep(Song@ s, UniquePart@ u, RenderPart@ r) {
            @g_Phrase = u.GetSentence(0).GetPhrase(0); @g_Sentence = u.GetSentence(0);
            @g_UniquePhrase = u.GetUniquePhrase(0); @g_Render = r; @g_Unique = u; @g_Part = s.GetPart(0);
        }
        void Use(Song@ s, UniquePart@ u, RenderPart@ r) {
            Log("kept " + g_Phrase.GetBars() + " " + g_Sentence.GetBars() + " " + g_Sentence.GetPhrases() + " "
                + g_UniquePhrase.GetMetrum() + " " + g_Render.GetTempo() + " <" + g_Render.GetParam("x") + "> "
                + g_Render.GetEvents() + " " + g_Unique.GetBars() + " " + g_Unique.EndsSong() + " "
                + g_Part.GetTranspose());
            g_UniquePhrase.AddEvent(CreateTime(0, 0), CreateTime(0, 1));
        }
    )"));
    const char* keep = "void Keep(Song@, UniquePart@, RenderPart@)";
    const char* use = "void Use(Song@, UniquePart@, RenderPart@)";
    Song* song = m_Song;
    ASSERT_EQ(RunScriptFunction(m_Engine.Engine(), entry, keep, {song, song->GetUniquePart(0), song->m_RenderParts[0]}),
              ScriptRunResult::Finished);

    // The pipeline regenerates: new structure, new render parts, new parts and unique parts.
    song->GetUniquePart(0)->ResetStructure();
    song->ClearArrangement();
    song->SetParts(1);
    song->SetUniqueParts(1);
    song->m_Parts[0]->SetUniquePart(0);
    song->AddTrack("Bass", 32, 90, 64);
    song->AddRenderEvent("none", 2, 0, 0, 1, 3, CreateTime(0, 0.0), 1.0);
    song->GetUniquePart(0)->SetUniquePhrases(1);
    song->GetUniquePart(0)->GetUniquePhrase(0)->SetBars(1);
    song->GetUniquePart(0)->SetSentences(1);
    song->GetUniquePart(0)->GetSentence(0)->SetPhrases(1);
    song->GetUniquePart(0)->LinkPhrases();
    song->BuildRenderParts();
    ASSERT_EQ(song->m_RenderParts.size(), 1u);

    // The kept handles answer their neutral values; adding to a detached unique phrase is refused.
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), entry, use, {song, song->GetUniquePart(0), song->m_RenderParts[0]}),
              ScriptRunResult::Exception);
    EXPECT_TRUE(m_Log.Contains("MESSAGE FROM SCRIPT: kept ")) << m_Log.Lines().back();
    EXPECT_TRUE(m_Log.Contains("AddEvent: the unique phrase no longer belongs to a unique part"));

    // Even the song itself may go while the script still holds parts of it.
    song->Release();
    m_Song = nullptr;
    Song* next = new Song();
    next->SetUniqueParts(1);
    next->SetParts(1);
    next->BuildRenderParts();
    EXPECT_NE(RunScriptFunction(m_Engine.Engine(), entry, use, {next, next->GetUniquePart(0), nullptr}),
              ScriptRunResult::Finished);
    m_Engine.Engine()->DiscardModule("keeper");  // releases the kept handles
    next->Release();
}

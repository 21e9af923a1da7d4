// Which seed every stage starts from, checked from outside the pipeline:
// probe scripts log the draws they make, and the expected draws come from
// the generator's arithmetic written out again here. A stage seeded with
// another stage's seed, a generator reseeded where it must run on, or a
// system draw made in the wrong place all change a logged number.
#include "pipeline/PipelineTestApp.h"

#include "catalogue/ScriptCategory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace pipeline_test;

struct Lcg {
    uint32_t state;
    int Next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

int FirstDraw(int32_t seed) { return Lcg{static_cast<uint32_t>(seed)}.Next(); }

// A script built into a module of its own for one test; the entry is the test's.
class ProbeScript {
public:
    ProbeScript(const std::string& name, const std::string& text)
    {
        m_Entry.m_Name = name;
        m_Entry.m_Module = "probe " + name;
        AngelScript::asIScriptModule* module =
            TestApp().Engine()->GetModule(m_Entry.m_Module.c_str(), AngelScript::asGM_ALWAYS_CREATE);
        m_Built = module->AddScriptSection("script", text.c_str()) >= 0 && module->Build() >= 0;
    }
    ~ProbeScript() { TestApp().Engine()->DiscardModule(m_Entry.m_Module.c_str()); }
    ProbeScript(const ProbeScript&) = delete;
    ProbeScript& operator=(const ProbeScript&) = delete;

    ScriptEntry* get() { return &m_Entry; }
    bool Built() const { return m_Built; }

private:
    ScriptEntry m_Entry;
    bool m_Built = false;
};

// The render probe is found by name by AddRenderEvent, so it lives in the
// catalogue while the test runs (appended last, so removing it moves nothing).
class CatalogueProbe {
public:
    CatalogueProbe(int category, const std::string& name, const std::string& text) : m_Script(name, text)
    {
        auto entry = std::make_unique<ScriptEntry>(*m_Script.get());
        m_Entry = TestApp().Scripts().Append(category, std::move(entry));
    }
    ~CatalogueProbe() { TestApp().Scripts().RemoveScript(m_Entry); }
    bool Built() const { return m_Script.Built(); }

private:
    ProbeScript m_Script;
    ScriptEntry* m_Entry = nullptr;
};

// Drops the current project before the probes it points at go.
struct DropCurrentProject {
    ~DropCurrentProject() { App::Instance().SetProject(nullptr); }
};

// The text after "MESSAGE FROM SCRIPT: " of every script log line.
std::vector<std::string> ScriptLines(const LogSince& log)
{
    const std::string prefix = "MESSAGE FROM SCRIPT: ";
    std::vector<std::string> out;
    for (const auto& line : log.Lines())
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

std::string Line(const std::string& what, int value) { return what + " " + std::to_string(value); }

const char* kStructure = R"(
void GenerateStructure(Song@ song)
{
    Log("structure " + RndInt(0, 32767));
    song.SetUniqueParts(3);
    song.SetParts(3);
    song.GetPart(1).SetUniquePart(1);
    song.GetPart(2).SetUniquePart(0);
    Log("structure end " + RndInt(0, 32767));
}
)";

const char* kArrangement = R"(
void Arrange(Song@ song)
{
    Log("arrange " + RndInt(0, 32767));
    song.AddTrack("Probe", 1, 100, 64);
    song.AddRenderEvent("seed probe", 4242, 0, 0, song.GetBars(), 0, CreateTime(0, 0), 1.0);
}
)";

const char* kRender = R"(
void Render(RenderPart@ r) { Log("render " + RndInt(0, 32767)); }
)";

TEST(StageSeeds, EveryStageStartsFromItsOwnSeed)
{
    ProbeScript structure("structure probe", kStructure);
    ProbeScript arrangement("arrangement probe", kArrangement);
    CatalogueProbe render(Render, "seed probe", kRender);
    ProbeScript inner("inner probe", R"(
void GenerateInnerStructure(UniquePart@ u)
{
    Log("inner " + RndInt(0, 32767));
    u.SetUniquePhrases(2);
    u.SetSentences(1);
    u.GetSentence(0).SetPhrases(2);
    u.GetSentence(0).GetPhrase(1).SetUniquePhrase(1);
}
)");
    ProbeScript rhythm("rhythm probe", R"(
void GenerateRhythm(UniquePhrase@ p)
{
    Log("rhythm " + p.GetID() + " " + RndInt(0, 32767));
    p.AddEvent(CreateTime(0, 0), CreateTime(0, 1));
}
)");
    ProbeScript harmony("harmony probe", R"(
void GenerateHarmony(UniquePart@ u)
{
    Log("harmony " + RndInt(0, 32767));
    u.AddHarmonic(CreateTime(0, 0), 1, "135");
}
)");
    ProbeScript melody("melody probe", R"(void CreateMelody(UniquePart@ u) { Log("melody " + RndInt(0, 32767)); })");
    ProbeScript ornament("ornament probe",
                         R"(void Ornament(UniquePart@ u, Part@ p) { Log("ornament " + RndInt(0, 32767)); })");
    for (ProbeScript* p : {&structure, &arrangement, &inner, &rhythm, &harmony, &melody, &ornament})
        ASSERT_TRUE(p->Built()) << p->get()->m_Name;
    ASSERT_TRUE(render.Built());
    DropCurrentProject drop;

    // --- A new project: the structure script's draws, then the ten draws of every
    // unique part it creates and the sharing steps, then the tempo.
    const int32_t structureSeed = 31337;
    const int32_t arrangementSeed = 2718;
    LogSince creation;
    Project* project = new Project(structure.get(), structureSeed, arrangement.get(), arrangementSeed, true);
    const Song& song = *project->m_Song;
    ASSERT_EQ(song.GetUniqueParts(), 3);

    Lcg lcg{static_cast<uint32_t>(structureSeed)};
    const int structureDraw = lcg.Next();
    // Seeds per unique part in the order the construction draws them.
    enum { kHarmony, kMelody, kInner, kOrnament, kRhythm };
    int seeds[3][5];
    int shared = 0;
    for (int i = 0; i < 3; ++i) {
        for (int draw = 0; draw < 5; ++draw)
            lcg.Next();  // the five script picks
        for (int s = 0; s < 5; ++s)
            seeds[i][s] = lcg.Next();
        if (i == 0)
            continue;
        for (int stage : {kInner, kHarmony, kRhythm, kMelody, kOrnament}) {
            if (lcg.Next() % 2 != 0)
                continue;
            const int r2 = lcg.Next();
            const int k = lcg.Next() % i;
            if (r2 % 2 != 0) {
                seeds[i][stage] = seeds[k][stage];
                ++shared;
            }
        }
    }
    const int structureEndDraw = lcg.Next();
    const int r = lcg.Next();
    const int tempo = r % 3 == 0 ? 120 : r % 3 == 1 ? 90 + lcg.Next() % 60 : 50 + lcg.Next() % 160;
    ASSERT_GT(shared, 0);  // the seed exercises a seed-sharing step

    for (int i = 0; i < 3; ++i) {
        const UniquePart& u = *song.m_UniqueParts[i];
        EXPECT_EQ(u.m_HarmonySeed, seeds[i][kHarmony]) << i;
        EXPECT_EQ(u.m_MelodySeed, seeds[i][kMelody]) << i;
        EXPECT_EQ(u.m_StructureSeed, seeds[i][kInner]) << i;
        EXPECT_EQ(u.m_OrnamentationSeed, seeds[i][kOrnament]) << i;
        EXPECT_EQ(u.m_RhythmSeed, seeds[i][kRhythm]) << i;
    }
    EXPECT_EQ(song.m_Tempo, tempo);
    const int arrangeDraw = FirstDraw(arrangementSeed);
    const int renderDraw = FirstDraw(4242);
    {
        const std::vector<std::string> lines = ScriptLines(creation);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], Line("structure", structureDraw));
        EXPECT_EQ(lines[1], Line("structure end", structureEndDraw));
        // After the stages below the structure: the arrangement, then one render run per part.
        const std::vector<std::string> tail = {Line("arrange", arrangeDraw), Line("render", renderDraw),
                                               Line("render", renderDraw), Line("render", renderDraw)};
        ASSERT_GE(lines.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()), tail);
    }

    // --- Regenerating: every stage below the structure, each from its stored seed,
    // given distinct seeds so that a stage run with another stage's seed shows.
    for (int i = 0; i < 3; ++i) {
        UniquePart& u = *song.m_UniqueParts[i];
        u.m_StructureScript = inner.get();
        u.m_RhythmScript = rhythm.get();
        u.m_HarmonyScript = harmony.get();
        u.m_MelodyScript = melody.get();
        u.m_OrnamentationScript = ornament.get();
        u.m_StructureSeed = 1000 * (i + 1) + 1;
        u.m_RhythmSeed = 1000 * (i + 1) + 2;
        u.m_HarmonySeed = 1000 * (i + 1) + 3;
        u.m_MelodySeed = 1000 * (i + 1) + 4;
        u.m_OrnamentationSeed = 1000 * (i + 1) + 5;
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        const UniquePart& u = *song.m_UniqueParts[i];
        expected.push_back(Line("inner", FirstDraw(u.m_StructureSeed)));
        // One seed for all of a unique part's phrases: the second phrase draws on.
        Lcg phrases{static_cast<uint32_t>(u.m_RhythmSeed)};
        expected.push_back(Line("rhythm 0", phrases.Next()));
        expected.push_back(Line("rhythm 1", phrases.Next()));
        expected.push_back(Line("harmony", FirstDraw(u.m_HarmonySeed)));
        expected.push_back(Line("melody", FirstDraw(u.m_MelodySeed)));
    }
    // Parts 0 and 2 play unique part 0, part 1 unique part 1.
    for (int up : {0, 1, 0})
        expected.push_back(Line("ornament", FirstDraw(song.m_UniqueParts[up]->m_OrnamentationSeed)));
    expected.push_back(Line("arrange", arrangeDraw));
    for (int part = 0; part < 3; ++part)
        expected.push_back(Line("render", renderDraw));

    LogSince regeneration;
    project->RunScripts(true);
    EXPECT_EQ(ScriptLines(regeneration), expected);
    EXPECT_EQ(song.m_Tempo, tempo);  // the structure and its tempo stay
    EXPECT_EQ(song.m_RenderParts.size(), 3u);
}

TEST(StageSeeds, APreviewAsksTheCurrentProjectForTheTempo)
{
    ProbeScript structure("tempo probe", R"(
void GenerateStructure(Song@ song) { Log("tempo " + GetSongTempo()); }
)");
    ASSERT_TRUE(structure.Built());
    DropCurrentProject drop;

    App::Instance().SetProject(nullptr);
    LogSince none;
    Project alone(structure.get(), 1, nullptr, 0, false);
    EXPECT_EQ(ScriptLines(none), std::vector<std::string>{"tempo 120"});

    // A current project's own structure script sees its new song, still at 120.
    LogSince own;
    Project* current = new Project(structure.get(), 2, nullptr, 0, true);
    EXPECT_EQ(ScriptLines(own), std::vector<std::string>{"tempo 120"});
    current->m_Song->m_Tempo = 77;
    LogSince preview;
    Project other(structure.get(), 3, nullptr, 0, false);
    EXPECT_EQ(ScriptLines(preview), std::vector<std::string>{"tempo 77"});
    EXPECT_EQ(App::Instance().CurrentProject(), current);
}

}  // namespace

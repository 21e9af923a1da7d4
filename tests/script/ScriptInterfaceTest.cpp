// The registered interface end to end: fixture scripts that call every method
// of a type build, and those that can run on a bare model object run and
// leave the values the test expects.
#include "ScriptTestEngine.h"

#include "base/Random.h"
#include "base/Scale.h"
#include "model/AppContext.h"
#include "model/Part.h"
#include "model/RenderPart.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "script/ScriptRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

using namespace AngelScript;
using testing_support::LogInTempFolder;
using testing_support::ReadFile;
using testing_support::RecordingFrontEnd;

namespace {

// Checks the script interface from two sides. Tables of expected declarations are compared with
// what the engine reports about its types, methods, global functions and properties, and scripts
// are then compiled and run against bare model objects. A script is built into a module first, and
// the returned entry carries that module's name to RunScriptFunction. Results come back by two
// routes: lines the script logs, which appear as "MESSAGE FROM SCRIPT: ...", and the fields of the
// model objects passed in. The current catalogue is state shared beyond a single test, so TearDown
// resets it.
class ScriptInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripts select scales by name and compute pitches from them, so the scales have to
        // be registered before a script runs.
        RegisterBuiltInScales();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // half-registered engine.
        ASSERT_TRUE(m_Engine.m_Registered);
    }
    // One test makes a catalogue current that is a local of its own body. By the time TearDown
    // runs that local is gone, so the pointer is reset here, which also covers a test that left
    // early through an ASSERT.
    void TearDown() override { SetCurrentCatalogue(nullptr); }

    // Builds a fixture as module `name`; returns an entry that names it.
    ScriptEntry BuildFixture(const std::string& fixture)
    {
        // The module name has to equal the name given to Build below, because the entry is all the
        // runner gets to find the compiled code.
        ScriptEntry entry;
        entry.m_Name = fixture;
        entry.m_Module = fixture;
        // ASSERT macros only work in functions returning void, so a failed build is recorded here
        // and the entry is still returned; a run that follows then reports its own failure.
        EXPECT_TRUE(m_Engine.Build(fixture, ReadFile(ScriptTestEngine::Fixture(fixture))))
            << fixture << " did not build";
        return entry;
    }

    // Builds `text` and runs the function matching `declaration`, passing `args` as untyped
    // pointers. Nothing checks them at compile time, so their number, order and types must follow
    // the declaration.
    ScriptRunResult Run(const std::string& text, const char* declaration, std::initializer_list<void*> args)
    {
        ScriptEntry entry;
        entry.m_Name = "inline";
        entry.m_Module = "inline";
        // The module name is fixed, so a second call within one test builds under the same name
        // again.
        EXPECT_TRUE(m_Engine.Build("inline", text));
        return RunScriptFunction(m_Engine.Engine(), entry, declaration, args);
    }

    // Declared before the engine so that the log already exists while the engine is set up and its
    // interface registered; messages from that stage are checked too. Members are destroyed in
    // reverse, so the engine goes before the log.
    LogInTempFolder m_Log;
    ScriptTestEngine m_Engine;
};

}  // namespace

namespace {

// The interface as script authors read it: every declaration, in registration order.
const char* const kGlobals[] = {
    "int RndInt(int, int)",
    "double RndFloat(double, double)",
    "void Log(string &in)",
    "Time CreateTime(int, double)",
    "void ResetSeed()",
    "string GetRandomScale()",
    "double sin(double)",
    "int GetSongTempo()",
    // Additions for the library: the instrument range table.
    "bool GetProgramRange(int, int &out, int &out, int &out, int &out)",
};

// The position of a declaration counts: entry i is compared with the method the engine holds at
// index i. A new method therefore belongs at its place in the registration order, not simply at
// the end.
struct TypeMethods {
    const char* type;
    std::vector<const char*> declarations;
};

// The order of the types in this table is not checked, only that of the methods within a type.
// Parameter names count as well: "Time t" expects a parameter called t, while a bare "int" expects
// one without a name.
const TypeMethods kMethods[] = {
    {"Song",
     {"void SetUniqueParts(int)", "int GetUniqueParts()", "UniquePart& GetUniquePart(int)", "void SetParts(int)",
      "int GetParts()", "Part& GetPart(int)", "int GetPartStartBar(int)", "int GetPartEndBar(int)", "int GetBars()",
      "int GetTempo()", "void AddTrack(string &in,int,int,int)",
      "void AddRenderEvent(string &in,int,int,int,int,int,Time,double)", "void SetParam(string &in, string &in)",
      "void AddTempoMod(Time, double)"}},
    {"UniquePart",
     {"void SetSentences(int)",
      "int GetSentences()",
      "Sentence& GetSentence(int)",
      "void SetUniquePhrases(int)",
      "int GetUniquePhrases()",
      "UniquePhrase& GetUniquePhrase(int)",
      "void SetMetrum(int)",
      "int GetMetrum()",
      "int GetBars()",
      "bool EndsSong()",
      "int GetEvents()",
      "Time GetEventStart(int)",
      "Time GetEventEnd(int)",
      "int GetEventPitch(int)",
      "int SetEventPitch(int,int)",
      "void SetScriptStructure(string &in)",
      "void SetScriptRhythm(string &in)",
      "void SetScriptHarmony(string &in)",
      "void SetScriptMelody(string &in)",
      "void SetScriptOrnamentation(string &in)",
      "string GetScriptStructure()",
      "string GetScriptRhythm()",
      "string GetScriptHarmony()",
      "string GetScriptMelody()",
      "string GetScriptOrnamentation()",
      "void SetScriptStructureSeed(int)",
      "void SetScriptHarmonySeed(int)",
      "void SetScriptRhythmSeed(int)",
      "void SetScriptMelodySeed(int)",
      "void SetScriptOrnamentationSeed(int)",
      "int GetScriptStructureSeed()",
      "int GetScriptHarmonySeed()",
      "int GetScriptRhythmSeed()",
      "int GetScriptMelodySeed()",
      "int GetScriptOrnamentationSeed()",
      "void AddHarmonic(Time,int,string &in)",
      "int GetEventBasis(int)",
      "int AlignPitchToHarm(int,int)"}},
    {"Sentence", {"void SetPhrases(int)", "int GetPhrases()", "Phrase& GetPhrase(int)", "int GetBars()"}},
    {"Phrase",
     {"int GetBars()", "UniquePhrase& GetUniquePhrase()", "int GetUniquePhraseID()", "void SetUniquePhrase(int)"}},
    {"UniquePhrase",
     {"void SetBars(int)", "int GetBars()", "int GetMetrum()", "void AddEvent(Time,Time)", "int GetEvents()",
      "bool StartsPart()", "bool EndsPart()", "bool StartsSentence()", "bool EndsSentence()", "int GetID()"}},
    {"Part",
     {"void SetUniquePart(int)", "void SetTempoMod(double)", "void SetTranspose(int)", "void SetScale(string &in)",
      "void SetArrHint(int)", "int GetUniquePart()", "double GetTempoMod()", "int GetTranspose()", "int GetArrHint()",
      "string GetScale()", "void AddEvent(Time,Time,int)", "int ComputePitch(int)"}},
    {"RenderPart",
     {"int GetEvents()", "Time GetEventStart(int)", "Time GetEventEnd(int)", "int GetEventPitch(int)",
      "int GetHarmonic(Time t)", "int GetHarmonicEvents()", "int GetHarmonicComponents(int)",
      "int GetHarmonicEventPitch(int,int)", "Time GetHarmonicEventStart(int)", "Time GetHarmonicEventEnd(int)",
      "int AlignPitch(int,int)", "int ComputePitch(int)", "void AddNote(Time,Time,int,int)",
      "void AddPercNote(Time,Time,int,int)", "int GetTempo()", "int GetArrHint()", "int GetStartBar()",
      "int GetEndBar()", "UniquePart& GetUniquePart()", "string GetParam(string &in)",
      // Addition for the library: the program of the track being rendered.
      "int GetProgram()"}},
};

// The parameter names written in a declaration ("int GetHarmonic(Time t)" names one).
std::vector<std::string> ParameterNames(const std::string& declaration)
{
    std::vector<std::string> names;
    const size_t open = declaration.find('(');
    // Takes the text between the first "(" and the last ")". For "int GetHarmonic(Time t)" these
    // stand at 15 and 22, so 22 - 15 - 1 = 6 characters are cut out: "Time t".
    const std::string list = declaration.substr(open + 1, declaration.rfind(')') - open - 1);
    size_t start = 0;
    // An empty list skips the loop, so "int GetBars()" gives no names, which agrees with a
    // parameter count of zero.
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string parameter = list.substr(start, end - start);
        // Only trailing spaces go. A leading one stays, so the second parameter of "int, int" is
        // still " int" when it is split below.
        while (!parameter.empty() && parameter.back() == ' ')
            parameter.pop_back();
        const size_t space = parameter.rfind(' ');
        // For " int" the last space is at 0 and the last word is "int". That looks like a type
        // followed by a name, which is why the test below also rules out "int" and "double"
        // themselves.
        const std::string last = space == std::string::npos ? parameter : parameter.substr(space + 1);
        // A trailing word that is a type or a modifier is no name.
        const bool isName = space != std::string::npos && last != "in" && last != "&in" &&
                            last.find_first_of("&@") == std::string::npos && last != "int" && last != "double";
        // An unnamed parameter adds an empty string instead of being left out, so the vector's
        // size is also the number of parameters and index p stays the parameter's position.
        names.push_back(isName ? last : "");
        start = end + 1;
    }
    return names;
}

}  // namespace

// Compares the tables with the engine's own listing. Equal counts together with a match at each
// index rule out missing, extra and reordered entries alike.
TEST_F(ScriptInterface, EveryTypeHasItsMethodsAndNoOthers)
{
    asIScriptEngine* engine = m_Engine.Engine();
    for (const TypeMethods& expected : kMethods) {
        asITypeInfo* type = engine->GetTypeInfoByName(expected.type);
        // The lines below dereference the type, so an unknown name has to end the test here.
        ASSERT_NE(type, nullptr) << expected.type;
        // A reference type is registered with size 0: scripts hold handles to objects the program
        // allocates and never need their native size.
        EXPECT_EQ(type->GetSize(), 0u) << expected.type;
        EXPECT_TRUE(type->GetFlags() & asOBJ_REF) << expected.type;
        // Fatal on purpose: with fewer methods than expected, GetMethodByIndex would be asked for
        // an index that does not exist.
        ASSERT_EQ(type->GetMethodCount(), expected.declarations.size()) << expected.type;
        for (asUINT i = 0; i < expected.declarations.size(); ++i) {
            const char* declaration = expected.declarations[i];
            asIScriptFunction* method = type->GetMethodByIndex(i);
            // The lookup by declaration and the lookup by index must give the same function
            // object. A changed signature makes the first one null, and a moved method makes the
            // two differ; the message then prints what is really registered at that index.
            EXPECT_EQ(type->GetMethodByDecl(declaration), method)
                << expected.type << " method " << i << ": " << declaration << " is registered as "
                << method->GetDeclaration(false, false, true);
            // Finding a method by declaration compares types and not parameter names, so the names
            // need this separate check.
            const std::vector<std::string> names = ParameterNames(declaration);
            ASSERT_EQ(method->GetParamCount(), names.size()) << declaration;
            for (asUINT p = 0; p < names.size(); ++p) {
                const char* name = nullptr;
                // The type and flag outputs are not wanted and are passed as null. The name stays
                // null for an unnamed parameter and is turned into an empty string for the
                // comparison.
                method->GetParam(p, nullptr, nullptr, &name);
                EXPECT_EQ(name ? std::string(name) : std::string(), names[p]) << declaration;
            }
        }
        // AddRef and Release, both bound as methods of the object.
        bool addRef = false, release = false;
        // Behaviours are kept apart from ordinary methods, so these two are not part of the count
        // compared above. Without them the engine could not keep count of the handles scripts
        // hold.
        for (asUINT b = 0; b < type->GetBehaviourCount(); ++b) {
            asEBehaviours behaviour;
            type->GetBehaviourByIndex(b, &behaviour);
            addRef = addRef || behaviour == asBEHAVE_ADDREF;
            release = release || behaviour == asBEHAVE_RELEASE;
        }
        EXPECT_TRUE(addRef && release) << expected.type;
    }

    // The eight global functions, in their order, after the string type's own.
    asUINT first = 0;
    // Skips whatever was registered before RndInt, the first entry of kGlobals. If RndInt is
    // missing, the loop ends at the function count and the next check fails.
    while (first < engine->GetGlobalFunctionCount() &&
           std::string(engine->GetGlobalFunctionByIndex(first)->GetName()) != "RndInt")
        ++first;
    // The table has to reach exactly to the end of the engine's list, so a global function
    // registered after the last entry fails here too.
    ASSERT_EQ(engine->GetGlobalFunctionCount(), first + std::size(kGlobals));
    for (asUINT i = 0; i < std::size(kGlobals); ++i)
        EXPECT_EQ(engine->GetGlobalFunctionByDecl(kGlobals[i]), engine->GetGlobalFunctionByIndex(first + i))
            << kGlobals[i];

    // Types in registration order: string, Time, then the seven model types.
    std::vector<std::string> order;
    // This is the only check on type order. It differs from kMethods, which lists Sentence, Phrase
    // and UniquePhrase before Part.
    for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i)
        order.push_back(engine->GetObjectTypeByIndex(i)->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"string", "Time", "Song", "UniquePart", "Part", "Sentence", "Phrase",
                                               "UniquePhrase", "RenderPart"}));

    // Time: a value type of its native size with the two fields at their native offsets.
    asITypeInfo* time = engine->GetTypeInfoByName("Time");
    // Scripts hold Time by value, so the size registered with the engine must be that of the
    // native struct, or copies would cover too few or too many bytes.
    EXPECT_EQ(time->GetSize(), sizeof(Time));
    EXPECT_TRUE(time->GetFlags() & asOBJ_VALUE);
    ASSERT_EQ(time->GetPropertyCount(), 2u);
    const char* name = nullptr;
    // Starts at -1 because 0 is a valid offset; a call that writes nothing can then not pass for a
    // field at the start of the struct.
    int offset = -1;
    time->GetProperty(0, &name, nullptr, nullptr, nullptr, &offset);
    EXPECT_STREQ(name, "m_Bar");
    // Scripts reach a field directly through its registered offset. Reordering the members of Time
    // without registering the new offsets would make scripts read the wrong bytes.
    EXPECT_EQ(offset, static_cast<int>(offsetof(Time, m_Bar)));
    time->GetProperty(1, &name, nullptr, nullptr, nullptr, &offset);
    EXPECT_STREQ(name, "m_Pos");
    EXPECT_EQ(offset, static_cast<int>(offsetof(Time, m_Pos)));
    EXPECT_STREQ(time->GetPropertyDeclaration(0), "int m_Bar");
    EXPECT_STREQ(time->GetPropertyDeclaration(1), "double m_Pos");

    asITypeInfo* string = engine->GetTypeInfoByName("string");
    for (const char* declaration : {"uint length() const", "int toInt() const", "double toFloat() const"})
        EXPECT_NE(string->GetMethodByDecl(declaration), nullptr) << declaration;

    EXPECT_FALSE(m_Log.Contains("Error"));  // every registration was accepted
}

// Only compiles. A call to a method that is not registered, or with arguments that do not convert,
// is a compile error, so no model objects are needed; BuildFixture reports each failure itself.
// Each fixture becomes a module named after its path, so they do not replace one another.
TEST_F(ScriptInterface, FixturesCallingEveryMethodBuild)
{
    for (const char* fixture :
         {"interface/song_methods.as", "interface/unique_part_methods.as", "interface/sentence_methods.as",
          "interface/phrase_methods.as", "interface/unique_phrase_methods.as", "interface/part_methods.as",
          "interface/render_part_methods.as", "interface/globals.as"})
        BuildFixture(fixture);
}

TEST_F(ScriptInterface, AMethodOutsideTheInterfaceFailsToBuildWithTheEnginesMessage)
{
    EXPECT_FALSE(m_Engine.Build("bad", ReadFile(ScriptTestEngine::Fixture("unknown_method.as"))));
    // The number after the bracket is the row in the script. The column after it is left open, so
    // the test does not depend on the exact position within the line.
    EXPECT_TRUE(m_Log.Contains("MESSAGE FROM SCRIPT ENGINE: script (4, "));
    EXPECT_TRUE(m_Log.Contains("SetLength"));
}

TEST_F(ScriptInterface, SongMethodsPassTheirArgumentsThrough)
{
    ScriptEntry entry = BuildFixture("interface/song_methods.as");
    Song* song = new Song();
    // The braces list the arguments in the order of the declaration. The test keeps its own
    // reference to the song, so the model can still be read after the run.
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), entry, "void GenerateStructure(Song@)", {song}),
              ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: counts 2 3"));
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: bars 0 0 0"));
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: tempo 120"));
    // Index 2 exists because the script asked for three parts, as the logged "counts 2 3" shows.
    EXPECT_EQ(song->m_Parts[2]->m_UniquePart, 1);

    // Fatal, since the lines below index the first element; the same holds for the other size
    // checks in this test.
    ASSERT_EQ(song->m_Tracks.size(), 1u);
    EXPECT_EQ(song->m_Tracks[0].m_Name, "Piano");
    EXPECT_EQ(song->m_Tracks[0].m_Program, 5);
    EXPECT_EQ(song->m_Tracks[0].m_Volume, 100);
    EXPECT_EQ(song->m_Tracks[0].m_Pan, 64);

    ASSERT_EQ(song->m_RenderEvents.size(), 1u);
    const RenderEvent& event = song->m_RenderEvents[0];
    // Seed, track, bars and octave are all different numbers (77, 0, 1, 3, 4), so two swapped
    // arguments of AddRenderEvent would show up.
    EXPECT_EQ(event.m_Seed, 77);
    EXPECT_EQ(event.m_Track, 0);
    EXPECT_EQ(event.m_StartBar, 1);
    EXPECT_EQ(event.m_EndBar, 3);
    EXPECT_EQ(event.m_Octave, 4);
    EXPECT_EQ(event.m_Shift.m_Bar, 0);
    EXPECT_EQ(event.m_Shift.m_Pos, 0.25);
    EXPECT_EQ(event.m_VelocityScale, 0.5);
    // SetParam takes a key and a value but names no event; the pair is expected on the one render
    // event the script added.
    EXPECT_EQ(event.GetParam("style"), "legato");

    ASSERT_EQ(song->m_TempoMods.size(), 1u);
    EXPECT_EQ(song->m_TempoMods[0].m_Bar, 2);  // song bar 1 is timeline bar 2
    EXPECT_EQ(song->m_TempoMods[0].m_Position, 0.5);
    // Exact comparison of doubles is right here: the same literal is passed through without
    // arithmetic, so no rounding can creep in.
    EXPECT_EQ(song->m_TempoMods[0].m_Factor, 0.8);
    song->Release();
}

TEST_F(ScriptInterface, UniquePartMethodsReadAndWriteTheModel)
{
    ScriptCatalogue catalogue;
    // Each stage gets a name of its own, so a getter that reads another stage's script returns a
    // visibly wrong name.
    const std::pair<int, const char*> stageScripts[] = {
        {InnerStructure, "alpha"}, {Rhythm, "beta"}, {Harmony, "gamma"}, {Melody, "delta"}, {Ornamentation, "epsilon"},
    };
    for (const auto& [category, name] : stageScripts) {
        auto entry = std::make_unique<ScriptEntry>();
        entry->m_Name = name;
        catalogue.Append(category, std::move(entry));
    }
    // The script's calls to the stage setters and getters happen inside the run, so the catalogue
    // has to be current before it starts.
    SetCurrentCatalogue(&catalogue);

    ScriptEntry entry = BuildFixture("interface/unique_part_methods.as");
    UniquePart* part = new UniquePart();
    // The one event the script reads back. It appears in the log as "event 1 1:0.5 1:1.5 3": times
    // are written as bar:position and the pitch comes last.
    part->m_Events.push_back(Event{CreateTime(1, 0.5), CreateTime(1, 1.5), 3, 127});
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), entry, "void GenerateInnerStructure(UniquePart@)", {part}),
              ScriptRunResult::Finished);

    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: structure 1 1 3 0"));
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: ends no"));
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: event 1 1:0.5 1:1.5 3"));
    // The expected number is read from the event after the run, so this checks that the logged and
    // the stored pitch agree, whatever value that is.
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: set pitch " + std::to_string(part->m_Events[0].pitch)));
    // Each getter answers its own stage's script.
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: scripts alpha,beta,gamma,delta,epsilon"));
    // Harmony comes before rhythm here, the reverse of the script names above: harmony holds 12
    // and rhythm 13. Five different seeds reveal a setter that writes to the wrong stage.
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: seeds 11 12 13 14 15"));
    EXPECT_EQ(part->m_StructureSeed, 11);
    EXPECT_EQ(part->m_HarmonySeed, 12);
    EXPECT_EQ(part->m_RhythmSeed, 13);
    EXPECT_EQ(part->m_MelodySeed, 14);
    EXPECT_EQ(part->m_OrnamentationSeed, 15);
    ASSERT_EQ(part->m_Harmony.size(), 1u);
    EXPECT_EQ(part->m_Harmony[0].basis, 2);
    EXPECT_EQ(part->m_Harmony[0].chord, "maj");
    // Matches only the start of the line, up to the basis 2; what the script logs after it is left
    // open.
    EXPECT_TRUE(m_Log.Contains("MESSAGE FROM SCRIPT: harmony 2 "));
    part->Release();
}

TEST_F(ScriptInterface, SentencePhraseAndUniquePhraseMethodsRun)
{
    // One row per fixture whose entry takes a UniquePart: the file, the function to run and the
    // line it must log.
    struct Case {
        const char* fixture;
        const char* declaration;
        const char* expectedLine;
    };
    const Case cases[] = {
        {"interface/sentence_methods.as", "void GenerateInnerStructure(UniquePart@)",
         "MESSAGE FROM SCRIPT: sentence 2 6"},
        {"interface/phrase_methods.as", "void GenerateInnerStructure(UniquePart@)",
         "MESSAGE FROM SCRIPT: phrase 1 5 1"},
    };
    for (const Case& c : cases) {
        ScriptEntry entry = BuildFixture(c.fixture);
        // A fresh part for each case, so the sentences and phrases one script sets up cannot
        // affect the numbers the next one logs.
        UniquePart* part = new UniquePart();
        EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), entry, c.declaration, {part}), ScriptRunResult::Finished)
            << c.fixture;
        EXPECT_TRUE(m_Log.Has(c.expectedLine)) << c.expectedLine;
        part->Release();
    }

    // A unique phrase of a unique part in metrum 4: the event (0, 1.0)-(0, 2.5) is kept as it is.
    UniquePart* part = new UniquePart();
    // Two unique phrases make index 1 valid. Using the second one instead of the first shows that
    // the index is really used.
    part->SetUniquePhrases(2);
    // Borrowed from the part: the test never releases the phrase itself, and it reads the phrase's
    // events before releasing the part.
    UniquePhrase* phrase = part->GetUniquePhrase(1);
    ScriptEntry entry = BuildFixture("interface/unique_phrase_methods.as");
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), entry, "void GenerateRhythm(UniquePhrase@)", {phrase}),
              ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: unique phrase 2 4 1 1"));
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: flags falsefalsefalsefalse"));
    ASSERT_EQ(phrase->m_Events.size(), 1u);
    EXPECT_EQ(phrase->m_Events[0].start, CreateTime(0, 1.0));
    EXPECT_EQ(phrase->m_Events[0].end, CreateTime(0, 2.5));
    part->Release();
}

TEST_F(ScriptInterface, PartMethodsReadAndWriteThePart)
{
    ScriptEntry entry = BuildFixture("interface/part_methods.as");
    UniquePart* unique = new UniquePart();
    Part* part = new Part();
    // The entry takes two objects, so the order in the braces matters: both are passed as untyped
    // pointers, and swapping them would still compile.
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), entry, "void Ornament(UniquePart@, Part@)", {unique, part}),
              ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: part 1 1.25 -3 2 minor (natural)"));
    // Degree 3 of natural minor is three semitones above the tonic.
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: degree 3"));
    ASSERT_EQ(part->m_Events.size(), 1u);
    EXPECT_EQ(part->m_Events[0].start, CreateTime(2, 0.5));
    EXPECT_EQ(part->m_Events[0].end, CreateTime(2, 1.5));
    EXPECT_EQ(part->m_Events[0].pitch, 9);
    part->Release();
    unique->Release();
}

TEST_F(ScriptInterface, RenderPartWithAnEmptyWindow)
{
    Song* song = new Song();
    // One unique part and one part, so that index 0 is valid for both when the RenderPart is
    // constructed from them below.
    song->SetUniqueParts(1);
    song->SetParts(1);
    RenderPart* render = new RenderPart(song, 0, 0, song->GetPart(0), song->GetUniquePart(0));
    // A parameter never set reads as the empty string.
    EXPECT_EQ(
        Run("void Render(RenderPart@ r) { Log(\"events \" + r.GetEvents() + \" <\" + r.GetParam(\"x\") + \">\"); }",
            "void Render(RenderPart@)", {render}),
        ScriptRunResult::Finished);
    EXPECT_TRUE(m_Log.Has("MESSAGE FROM SCRIPT: events 0 <>"));
    // The RenderPart was built from the song and its parts, so it is released before the song.
    render->Release();
    song->Release();
}

TEST_F(ScriptInterface, GlobalFunctionsAndStrings)
{
    RecordingFrontEnd frontEnd;
    // Seeded just before the run: the logged numbers depend on the generator's state, and any
    // extra draw ahead of the script's first one would shift them.
    RandomSeed(1);
    ScriptEntry entry = BuildFixture("interface/globals.as");
    Song* song = new Song();
    EXPECT_EQ(RunScriptFunction(m_Engine.Engine(), entry, "void GenerateStructure(Song@)", {song}),
              ScriptRunResult::Finished);
    // Seed 1 draws 41, then 18467: RndInt(0, 9) = 41 % 10, RndFloat(0, 1) = 18467 / 32767.
    const auto lines = m_Log.Lines();
    // Without this flag a script that logged no such line would pass, because the comparison
    // inside the loop would never run.
    bool found = false;
    // Searching by prefix and then comparing the whole line makes a failure print the line
    // actually logged. Calling rfind with position 0 looks only at the start of the line.
    for (const auto& line : lines)
        if (line.rfind("MESSAGE FROM SCRIPT: globals ", 0) == 0) {
            found = true;
            // 41 % 10 gives the 1 and 18467 / 32767 gives 0.563585, the first two values on the
            // line.
            EXPECT_EQ(line, "MESSAGE FROM SCRIPT: globals 1 0.563585 4:3 0 120 10 true 112 25 49 true");
        }
    EXPECT_TRUE(found);
    song->Release();
}

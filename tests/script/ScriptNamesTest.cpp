// Script texts whose names or lists would make the engine format a message
// longer than it can (it crashes) or hold a type name it asserts against are
// refused before it sees them, naming the line and the limit; texts at the
// limits build, also when they fail to compile and the engine reports on them.
#include "ScriptTestEngine.h"

#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "script/ScriptBuild.h"
#include "script/ScriptLoader.h"
#include "script/ScriptNames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using testing_support::LogInTempFolder;
using testing_support::TempDir;

namespace {

std::string Name(char first, int length) { return first + std::string(static_cast<size_t>(length - 1), 'x'); }

std::string Join(int n, const std::function<std::string(int)>& item)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? ", " : "") + item(i);
    return out;
}

// A class of the longest name the list check reckons with, and a function with `n`
// parameters of it; `broken` adds a compile error inside, so the engine reports on
// the function with its whole declaration.
std::string ListOfClasses(int n, bool broken)
{
    const std::string type = Name('C', 40);
    return "class " + type + " {}\nvoid f(" + Join(n, [&](int i) { return type + "@ p" + std::to_string(i); }) + ") {" +
           (broken ? " int a = ; " : "") + "}\n";
}

// What the engine could not take at all (it crashed or aborted on each as written,
// with a few characters more), and where the refusal says it is.
struct Case {
    const char* m_Name;
    std::function<std::string(int)> m_Text;  // the text at the limit plus `over`
    int m_Limit;                             // 0 over the limit builds
    const char* m_Refusal;                   // the start of the refusal past it
};

const Case kCases[] = {
    {"global variable", [](int over) { return "int " + Name('v', ScriptNames::kMaxIdentifier + over) + " = 1;\n"; }, 0,
     "an identifier longer than 64 characters at line 1"},
    {"function", [](int over) { return "void " + Name('f', ScriptNames::kMaxIdentifier + over) + "() {}\n"; }, 0,
     "an identifier longer than 64 characters at line 1"},
    {"class", [](int over) { return "\nclass " + Name('C', ScriptNames::kMaxIdentifier + over) + " {}\n"; }, 0,
     "an identifier longer than 64 characters at line 2"},
    {"namespaces",
     [](int over) {
         // Three nested namespaces of 30 characters (each with its "::") and a name.
         std::string text;
         for (int i = 0; i < 3; ++i)
             text += "namespace " + Name('n', 30) + " {\n";
         text += "int " + Name('g', ScriptNames::kMaxQualifiedName - 3 * 32 + over) + " = 1 / 0;\n";
         return text + "}}}\n";
     },
     0, "a name longer than 128 characters with its namespaces at line 4"},
    {"scope chain",
     [](int over) {
         const std::string chain = Name('a', 64) + "::" + Name('b', ScriptNames::kMaxQualifiedName - 66 + over);
         return "void f() { int x = " + chain + "; }\n";
     },
     0, "a name longer than 128 characters with its namespaces at line 1"},
    {"parameters", [](int over) { return ListOfClasses(ScriptNames::MaxListItems(40, 0) + over, true); }, 0,
     "a list of 16 items at line 2 is longer than the script engine can take (at most 15 with names of up to 40 "
     "characters)"},
    {"default values",
     [](int over) {
         // One parameter leaves 1000 - (2 x 40 + 60) - (40 + 16) = 804 characters for its default
         // as the engine prints it ("1 + 1 + ..."), twice what it is as written: 402.
         std::string value = std::string(static_cast<size_t>(1 + over), ' ') + "1";
         for (int i = 0; i < 200; ++i)
             value += "+1";
         return "void f(int a =" + value + ") { int x = ; }\n";
     },
     0,
     "a list of 1 item at line 1 is longer than the script engine can take (at most 0 with names of up to 40 "
     "characters and 403 characters of default values)"},
};

}  // namespace

TEST(ScriptNames, EachLimitBuildsAtItAndIsRefusedPastIt)
{
    LogInTempFolder log;
    ScriptTestEngine engine;
    ASSERT_TRUE(engine.m_Registered);
    int module = 0;
    for (const Case& c : kCases) {
        const std::string atLimit = c.m_Text(c.m_Limit);
        EXPECT_EQ(ScriptNames::Check(atLimit), "") << c.m_Name;
        // Built even where it has an error: the engine formats its message and survives.
        AngelScript::asIScriptModule* m =
            engine.Engine()->GetModule(("names" + std::to_string(module++)).c_str(), AngelScript::asGM_ALWAYS_CREATE);
        ASSERT_GE(m->AddScriptSection("script", atLimit.data(), atLimit.size()), 0);
        ScriptBuild::Build(m, atLimit, c.m_Name);

        const std::string past = c.m_Text(c.m_Limit + 1);
        EXPECT_EQ(ScriptNames::Check(past).rfind(c.m_Refusal, 0), 0u) << c.m_Name << ": " << ScriptNames::Check(past);
        // Far past it the engine would crash: the refusal keeps it from seeing the text.
        const std::string far = c.m_Text(c.m_Limit + 2000);
        EXPECT_NE(ScriptBuild::Refusal(far), "") << c.m_Name;
    }
}

// Found by the script text fuzz target: an unclosed "[" in a default value hid the
// end of the list from the check, and the engine crashed printing the declaration.
TEST(ScriptNames, ABracketLeftOpenInsideAListDoesNotHideItsEnd)
{
    std::string value = "1";
    for (int i = 0; i < 150; ++i)
        value += "+1";
    const std::string text = "int Sum(int a, int b = " + value + "[" + value + ", int c = 2) { return a; }\n";
    EXPECT_EQ(
        ScriptNames::Check(text).rfind("a list of 2 items at line 1 is longer than the script engine can take", 0), 0u)
        << ScriptNames::Check(text);
    // Nor one that is never closed.
    EXPECT_NE(ScriptNames::Check("int Sum(int a, int b = " + value + value + value), "");
}

TEST(ScriptNames, CommentsStringsAndShortListsDoNotCount)
{
    const std::string text = "// " + Name('c', 5000) + "\n/* " + Name('d', 5000) + " */\nstring s = \"" +
                             Name('s', 5000) + "\";\nstring h = \"\"\"" + Name('h', 5000) +
                             "\"\"\";\nvoid f(int a = 1, int b = 2) { for (int i = 0; i < 10; i = i + 1) {} }\n" +
                             "int g(int a) { return a; }\nvoid h() { int x = g(g(g(g(g(1))))); }\n";
    EXPECT_EQ(ScriptNames::Check(text), "");
    EXPECT_EQ(ScriptNames::Check(ListOfClasses(15, false)), "");
}

TEST(ScriptNames, ShippedAndFixtureScriptsLeaveRoom)
{
    int checked = 0;
    for (const char* root : {KANTRIX_SOURCE_DIR "/scripts", KANTRIX_FIXTURES}) {
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            const std::string name = item.path().filename().string();
            if (item.path().extension() != ".as" || name.rfind("Long ", 0) == 0)
                continue;
            const std::string text = testing_support::ReadFile(item.path());
            EXPECT_EQ(ScriptNames::Check(text), "") << item.path();
            ++checked;
        }
    }
    EXPECT_GT(checked, 30);
}

TEST(ScriptNames, TheLongNamesOfTheReportAreRefusedByNameAndTheRestOfTheFolderLoads)
{
    LogInTempFolder log;
    ScriptTestEngine engine;
    ASSERT_TRUE(engine.m_Registered);
    TempDir dir;
    for (const char* file : {"Long Identifier.as", "Long Function Name.as"})
        fs::copy_file(fs::path(KANTRIX_FIXTURES) / "repro" / file, dir / file);
    testing_support::WriteFile(dir / "plain.as", "void GenerateStructure(Song@ s) { s.SetParts(1); }\n");

    ScriptCatalogue catalogue;
    ScriptLoader(engine.Engine(), catalogue).ScanFolder(Structure, dir.Path());
    ASSERT_EQ(catalogue.Count(Structure), 1);
    EXPECT_EQ(catalogue.At(Structure, 0)->m_Name, "plain");
    for (const char* name : {"Long Identifier", "Long Function Name"}) {
        EXPECT_TRUE(log.Has(std::string("MESSAGE FROM SCRIPT ENGINE: Script <") + name +
                            "> was not built: an identifier longer than 64 characters at line 1"))
            << name;
        EXPECT_EQ(ScriptBuild::WhyNotBuilt(engine.Engine(), Structure,
                                           testing_support::ReadFile(dir / (std::string(name) + ".as"))),
                  "an identifier longer than 64 characters at line 1");
    }
    catalogue.Clear();
}

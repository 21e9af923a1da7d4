// Script texts nested deeper than the engine's recursive parser can take are
// refused before it sees them, with a message naming the script, and the other
// scripts of the folder still load; texts at the limits build.
#include "ScriptTestEngine.h"

#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "script/ScriptBuild.h"
#include "script/ScriptFile.h"
#include "script/ScriptLoader.h"
#include "script/ScriptNesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;
using testing_support::TempDir;

namespace {

std::string RenderScript(const std::string& body)
{
    return "void Render(RenderPart@ r)\n{\n    int x = 0;\n" + body + "\n}\n";
}

std::string Repeat(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// `limit`: the count of the construct the script may hold, past the function's own
// braces and the statement's assignment.
struct Construct {
    const char* name;
    int limit;
    std::function<std::string(int)> body;
};

const Construct kConstructs[] = {
    {"parentheses", ScriptNesting::kMaxDepth - 2,
     [](int n) { return "    x = " + Repeat("(", n) + "1" + Repeat(")", n) + ";"; }},
    {"blocks", ScriptNesting::kMaxDepth - 1, [](int n) { return Repeat("{", n) + Repeat("}", n); }},
    {"calls", ScriptNesting::kMaxDepth - 2,
     [](int n) { return "    x = " + Repeat("sin(", n) + "1" + Repeat(")", n) + " > 0 ? 1 : 0;"; }},
    {"assignments", ScriptNesting::kMaxDepth - 1, [](int n) { return "    x = " + Repeat("x = ", n - 1) + "1;"; }},
    {"else-ifs", ScriptNesting::kMaxDepth - 2,
     [](int n) {
         // The leading if is not part of n: n = 2 gives one if and two else-ifs, which test x
         // against 0 and 1.
         std::string s = "    if (x == 0) x = 1;";
         for (int i = 0; i < n; ++i)
             s += " else if (x == " + std::to_string(i) + ") x = 2;";
         return s;
     }},
    {"conditionals", ScriptNesting::kMaxConditionals,
     [](int n) {
         // Chains through the false branch: n = 2 gives "x = x == 0 ? 1 : x == 1 ? 1 : 0;".
         std::string s = "    x = ";
         for (int i = 0; i < n; ++i)
             s += "x == " + std::to_string(i) + " ? 1 : ";
         return s + "0;";
     }},
};

}  // namespace

TEST(ScriptNesting, EachConstructBuildsAtItsLimitAndIsRefusedPastIt)
{
    LogInTempFolder log;
    ScriptTestEngine engine;
    ASSERT_TRUE(engine.m_Registered);
    int module = 0;
    for (const Construct& c : kConstructs) {
        // Passing the check is not enough: the same text must also compile in the engine, which
        // shows that the limit is not set too high.
        const std::string atLimit = RenderScript(c.body(c.limit));
        EXPECT_EQ(ScriptNesting::Check(atLimit), "") << c.name;
        AngelScript::asIScriptModule* m = engine.Engine()->GetModule(
            std::string("n").append(std::to_string(module++)).c_str(), AngelScript::asGM_ALWAYS_CREATE);
        ASSERT_GE(m->AddScriptSection("script", atLimit.data(), atLimit.size()), 0);
        EXPECT_GE(ScriptBuild::Build(m, atLimit, c.name), 0) << c.name << " at the limit must build";

        const std::string past = RenderScript(c.body(c.limit + 1));
        EXPECT_NE(ScriptNesting::Check(past), "") << c.name;
        // Far past the limit the engine would overflow its stack (or compile for minutes).
        const std::string far = RenderScript(c.body(20000));
        // An accepted text gives an empty string, where find returns npos too, so this fails for a
        // missing refusal as well as for a wrong line.
        EXPECT_NE(ScriptNesting::Check(far).find("at line 4"), std::string::npos) << ScriptNesting::Check(far);
    }
}

TEST(ScriptNesting, CommentsStringsAndComparisonsDoNotCount)
{
    // The brackets are left unclosed, so counting any one of these runs would give 1000 levels.
    // The last part is 1000 statements in a row, each with parentheses and a conditional: counts
    // must not add up across statements, and the "=" in ==, !=, <= and >= must not pass for an
    // assignment. The text is only checked, not compiled.
    const std::string text = RenderScript(
        "    // " + Repeat("(", 1000) + "\n    /* " + Repeat("{", 1000) + " */\n    string s = \"" + Repeat("[", 1000) +
        "\";\n    string t = '" + Repeat("?", 1000) + "';\n    string h = \"\"\"" + Repeat("(", 1000) + "\"\"\";\n" +
        Repeat("    x = (x == 1 || x != 2 || x <= 3 || x >= 4) ? 1 : 0;\n", 1000));
    EXPECT_EQ(ScriptNesting::Check(text), "");
}

TEST(ScriptNesting, ShippedAndFixtureScriptsAreWithinTheLimits)
{
    int checked = 0;
    for (const char* root : {KANTRIX_SOURCE_DIR "/scripts", KANTRIX_FIXTURES}) {
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            // This fixture is nested too deeply on purpose; the folder test below expects its
            // refusal.
            if (item.path().extension() != ".as" || item.path().filename() == "Nested Parentheses.as")
                continue;
            EXPECT_EQ(ScriptBuild::Refusal(testing_support::ReadFile(item.path())), "") << item.path();
            ++checked;
        }
    }
    // Keeps the test from passing with hardly anything checked, should the folders hold few or no
    // scripts.
    EXPECT_GT(checked, 30);
}

TEST(ScriptNesting, TheNestedFileIsRefusedByNameAndTheRestOfTheFolderLoads)
{
    LogInTempFolder log;
    RecordingFrontEnd frontEnd;
    ScriptTestEngine engine;
    ASSERT_TRUE(engine.m_Registered);
    TempDir dir;
    fs::copy_file(fs::path(KANTRIX_FIXTURES) / "repro" / "Nested Parentheses.as", dir / "Nested Parentheses.as");
    testing_support::WriteFile(dir / "plain.as", RenderScript(""));
    // Far more than the parser's stack takes: the process would die without the check.
    testing_support::WriteFile(dir / "Deeper.as",
                               RenderScript("    x = " + Repeat("(", 100000) + "1" + Repeat(")", 100000) + ";"));

    ScriptCatalogue catalogue;
    ScriptLoader(engine.Engine(), catalogue).ScanFolder(Render, dir.Path());
    // Only plain.as may be catalogued; the two refused files must leave no entry behind.
    ASSERT_EQ(catalogue.Count(Render), 1);
    EXPECT_EQ(catalogue.At(Render, 0)->m_Name, "plain");
    EXPECT_TRUE(
        log.Has("MESSAGE FROM SCRIPT ENGINE: Script <Nested Parentheses> was not built: nesting deeper "
                "than 256 levels at line 3"));
    EXPECT_TRUE(log.Has("MESSAGE FROM SCRIPT ENGINE: Build() failed <Nested Parentheses>"));
    EXPECT_TRUE(log.Contains("Script <Deeper> was not built: nesting deeper than 256 levels"));
    bool boxNamesIt = false;
    for (const auto& box : frontEnd.Boxes())
        boxNamesIt |= box.text.find("<Nested Parentheses>") != std::string::npos;
    EXPECT_TRUE(boxNamesIt);
    catalogue.Clear();
}

TEST(ScriptNesting, AFileLargerThanAnyScriptIsRefusedBySize)
{
    LogInTempFolder log;
    ScriptTestEngine engine;
    TempDir dir;
    // The filler alone is as long as the limit, so the function and the comment signs push the
    // file past it. Inside a comment it adds no nesting, which leaves size as the ground for
    // refusal.
    testing_support::WriteFile(dir / "Huge.as", RenderScript("") + "// " + std::string(kMaxScriptFileSize, 'x') + "\n");
    ScriptCatalogue catalogue;
    EXPECT_FALSE(ScriptLoader(engine.Engine(), catalogue).LoadScript(Render, dir / "Huge.as"));
    EXPECT_TRUE(log.Contains("Script <Huge> was not built: the file is larger than the 1024 KiB a script may have"));
}

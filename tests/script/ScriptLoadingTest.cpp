// Loading script files into the catalogue, scanning folders and rebuilding
// changed files.
#include "ScriptTestEngine.h"

#include "catalogue/ScriptCatalogue.h"
#include "script/ScriptLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Also records how often the message list was emptied.
class ClearCountingFrontEnd : public RecordingFrontEnd {
public:
    // Does not call the base class, so clearing is counted and nothing else happens.
    void ClearMessages() override { ++m_Cleared; }
    int m_Cleared = 0;
};

// Each Load makes a new ScriptLoader, so what carries over between loads is held by the engine,
// the catalogue and the module counter. The tests observe a load through its return value, the
// catalogue's entries and the log.
class ScriptLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Engine.m_Registered);
        // The counter outlives a single test. Without the reset, module names such as "0" and "2"
        // would depend on which tests ran earlier in the same process.
        ResetScriptModuleCounter();
    }
    void TearDown() override { m_Catalogue.Clear(); }

    // Copies a fixture of tests/fixtures/script/loading into the temporary folder.
    fs::path Copy(const std::string& fixture)
    {
        // Keeps the file name, because the script's name comes from it: plain.as is registered as
        // "plain". Working on a copy lets tests rewrite or delete the file without touching the
        // fixture.
        const fs::path target = m_Dir / fixture;
        fs::copy_file(ScriptTestEngine::Fixture("loading/" + fixture), target, fs::copy_options::overwrite_existing);
        return target;
    }

    bool Load(int category, const fs::path& file)
    {
        return ScriptLoader(m_Engine.Engine(), m_Catalogue, m_OwnerWindow).LoadScript(category, file);
    }

    // Index of the first log line equal to `line`, or -1.
    int LineIndex(const std::string& line) const
    {
        // The position, and not just the presence, of a line lets a test check that two messages
        // follow each other.
        const auto lines = m_Log.Lines();
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }

    int Count(const std::string& line) const
    {
        const auto lines = m_Log.Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    // Rewrites a file and moves its last-write time `seconds` away from the old one.
    static void Rewrite(const fs::path& file, const std::string& text, int seconds)
    {
        // The old time has to be read before writing, because WriteFile changes it. With 0 seconds
        // the content changes and the time does not; with 5 the file is later than before, however
        // fast the test runs and however coarse the file system's clock is.
        const auto before = fs::last_write_time(file);
        WriteFile(file, text);
        fs::last_write_time(file, before + std::chrono::seconds(seconds));
    }

    LogInTempFolder m_Log;
    TempDir m_Dir;
    // Created after the log and before the catalogue, so the engine can log from the start and is
    // destroyed only after the catalogue.
    ScriptTestEngine m_Engine;
    ScriptCatalogue m_Catalogue;
    const WindowHandle* m_OwnerWindow = nullptr;
};

const std::string kEngine = "MESSAGE FROM SCRIPT ENGINE: ";

}  // namespace

TEST_F(ScriptLoading, ModulesAreNumberedFromZeroAndEveryLoadUsesANumber)
{
    EXPECT_TRUE(Load(Structure, Copy("plain.as")));
    // The file does not exist, yet the attempt uses up module number 1, so the next script gets
    // "2".
    EXPECT_FALSE(Load(Structure, m_Dir / "missing.as"));
    EXPECT_TRUE(m_Log.Has(kEngine + "Failed to open script file: missing.as"));
    EXPECT_TRUE(Load(Structure, Copy("described.as")));

    ASSERT_EQ(m_Catalogue.Count(Structure), 2);
    const ScriptEntry* plain = m_Catalogue.At(Structure, 0);
    const ScriptEntry* described = m_Catalogue.At(Structure, 1);
    EXPECT_EQ(plain->m_Module, "0");
    EXPECT_EQ(described->m_Module, "2");
    // Three attempts took 0, 1 and 2, so the next number handed out is 3.
    EXPECT_EQ(NextScriptModuleNumber(), 3);

    EXPECT_EQ(plain->m_Name, "plain");
    EXPECT_EQ(fs::path(plain->m_Path), m_Dir / "plain.as");
    EXPECT_TRUE(fs::path(plain->m_Path).is_absolute());
    // The entry stores the raw tick count of the file clock, which is comparable with later
    // readings of the same file but is not a calendar time.
    EXPECT_EQ(plain->m_LastWrite, fs::last_write_time(m_Dir / "plain.as").time_since_epoch().count());
    EXPECT_EQ(plain->m_Category, Structure);
    EXPECT_EQ(described->m_Index, 1);
}

TEST_F(ScriptLoading, DescriptionsAndRegistrationLines)
{
    EXPECT_TRUE(Load(Structure, Copy("described.as")));
    EXPECT_TRUE(Load(Structure, Copy("plain.as")));
    EXPECT_EQ(m_Catalogue.At(Structure, 0)->m_Description, "Builds an ABA form");
    // The text an entry gets when no description is available; the registration line below repeats
    // it.
    EXPECT_EQ(m_Catalogue.At(Structure, 1)->m_Description, "No description available...");
    EXPECT_TRUE(m_Log.Has(kEngine + "Structure Script Reg: described (Builds an ABA form)"));
    EXPECT_TRUE(m_Log.Has(kEngine + "Structure Script Reg: plain (No description available...)"));
}

TEST_F(ScriptLoading, EveryCategoryAcceptsItsOwnEntryFunction)
{
    struct Case {
        int category;
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {Structure, "void GenerateStructure(Song@ s) {}", "Structure Script Reg: s0 (No description available...)"},
        {InnerStructure, "void GenerateInnerStructure(UniquePart@ u) {}",
         "Inner Structure Script Reg: s1 (No description available...)"},
        {Rhythm, "void GenerateRhythm(UniquePhrase@ p) {}", "Rhythm Script Reg: s2 (No description available...)"},
        {Harmony, "void GenerateHarmony(UniquePart@ u) {}", "Harmony Script Reg: s3 (No description available...)"},
        {Melody, "void CreateMelody(UniquePart@ u) {}", "Melics Script Reg: s4 (No description available...)"},
        {Ornamentation, "void Ornament(UniquePart@ u, Part@ p) {}",
         "Ornamentation Script Reg: s5 (No description available...)"},
        {Arrangement, "void Arrange(Song@ s) {}", "Arrangement Script Reg: s6 (No description available...)"},
        {Render, "void Render(RenderPart@ r) {}", "Render Script Reg: s7 (No description available...)"},
    };
    for (const Case& c : cases) {
        // Files are named after the category's number, so the names s0 to s7 in the table rely on
        // the categories' numeric values and order.
        const fs::path file = m_Dir / std::string("s").append(std::to_string(c.category)).append(".as");
        WriteFile(file, c.source);
        EXPECT_TRUE(Load(c.category, file)) << c.source;
        EXPECT_TRUE(m_Log.Has(kEngine + c.line)) << c.line;
        // The previous round tried to load its own source into this category and failed, so a
        // count of 1 also shows that a refused script leaves no entry behind.
        EXPECT_EQ(m_Catalogue.Count(c.category), 1);
        // The same source in the next category lacks that category's entry function.
        const int other = (c.category + 1) % kScriptCategoryCount;
        EXPECT_FALSE(Load(other, file));
        EXPECT_TRUE(m_Log.Has(kEngine + "Error: " + CategoryInfo(other).m_EntryName + " function not found..."));
    }
}

TEST_F(ScriptLoading, FilesBelowTenBytesAreRejected)
{
    EXPECT_FALSE(Load(Structure, Copy("short9.as")));
    EXPECT_TRUE(m_Log.Has(kEngine + "The file <short9.as> is too short to be a valid script..."));
    // Ten bytes are read and built; this one then lacks its entry function.
    EXPECT_FALSE(Load(Structure, Copy("short10.as")));
    EXPECT_FALSE(m_Log.Contains("<short10.as> is too short"));
    // The registration line is logged before the entry function is looked up, so this line alone
    // does not mean that the script is in the catalogue.
    EXPECT_TRUE(m_Log.Has(kEngine + "Structure Script Reg: short10 (No description available...)"));
    EXPECT_TRUE(m_Log.Has(kEngine + "Error: GenerateStructure function not found..."));
    EXPECT_EQ(m_Catalogue.Count(Structure), 0);
}

TEST_F(ScriptLoading, AWrongEntryDeclarationIsRegisteredThenRefused)
{
    EXPECT_FALSE(Load(Structure, Copy("wrong_entry.as")));
    const int registration = LineIndex(kEngine + "Structure Script Reg: wrong_entry (takes the wrong argument)");
    // LineIndex gives -1 for a missing line. Without stopping here, registration + 1 would be 0,
    // and an error on the log's very first line would satisfy the next check.
    ASSERT_GE(registration, 0);
    EXPECT_EQ(LineIndex(kEngine + "Error: GenerateStructure function not found..."), registration + 1);
    EXPECT_EQ(m_Catalogue.Count(Structure), 0);
}

TEST_F(ScriptLoading, AFailedBuildAtLoadShowsTheCompileBox)
{
    RecordingFrontEnd frontEnd;
    WindowHandle mainWindow = reinterpret_cast<WindowHandle>(0x1234);
    // Load hands this pointer to the loader. It refers to a local variable, so it is valid only
    // within this test body.
    m_OwnerWindow = &mainWindow;
    EXPECT_FALSE(Load(Melody, Copy("syntax_error.as")));
    EXPECT_TRUE(m_Log.Contains(kEngine + "script (4, "));  // the engine's compile message
    EXPECT_TRUE(m_Log.Has(kEngine + "Build() failed <syntax_error>"));
    const auto boxes = frontEnd.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    // The box calls the category Melody, while the registration line for the same category begins
    // with "Melics Script Reg".
    EXPECT_EQ(boxes[0].text, "Failed to compile Melody script <syntax_error>\nCheck log.txt for details...");
    EXPECT_EQ(boxes[0].style, MB_OK);
    EXPECT_EQ(m_Catalogue.Count(Melody), 0);
}

TEST_F(ScriptLoading, ScanFolderLoadsScriptFilesSortedWithoutCase)
{
    const fs::path folder = m_Dir / "structure";
    fs::create_directory(folder);
    // Created out of order and in mixed case. A plain byte comparison would give B2, C, a, b,
    // since capitals sort before small letters; ignoring case gives a, b, B2, C.
    for (const char* name : {"b.as", "C.as", "a.as", "B2.as"})
        WriteFile(folder / name, "void GenerateStructure(Song@ s) {}");
    // Its content is a valid script, so only the extension can keep it out. The folder sub.as
    // below has the right extension but is not a file.
    WriteFile(folder / "notes.txt", "void GenerateStructure(Song@ s) {}");
    fs::create_directory(folder / "sub.as");

    std::vector<std::string> progress;
    ScriptLoader(m_Engine.Engine(), m_Catalogue).ScanFolder(Structure, folder, [&](const std::string& line) {
        progress.push_back(line);
    });
    std::vector<std::string> names;
    for (int i = 0; i < m_Catalogue.Count(Structure); ++i)
        names.push_back(m_Catalogue.At(Structure, i)->m_Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "B2", "C"}));
    // One progress line per script file; the text file and the folder produce none.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0], "Loading structure script: <a.as> ...");

    // A missing folder is reported; the next folder still loads.
    ScriptLoader(m_Engine.Engine(), m_Catalogue).ScanFolder(Rhythm, m_Dir / "rhythm");
    EXPECT_TRUE(m_Log.Has(kEngine + "Failed to open script folder: " + (m_Dir / "rhythm").string()));
    EXPECT_EQ(m_Catalogue.Count(Rhythm), 0);
    const fs::path empty = m_Dir / "render";
    fs::create_directory(empty);
    ScriptLoader(m_Engine.Engine(), m_Catalogue).ScanFolder(Render, empty);
    EXPECT_EQ(m_Catalogue.Count(Render), 0);
}

TEST_F(ScriptLoading, UpdateRebuildsOnlyFilesWithALaterTime)
{
    ClearCountingFrontEnd frontEnd;
    const fs::path file = Copy("described.as");
    ASSERT_TRUE(Load(Structure, file));
    // Kept to check later that a rebuild updates this same object, so that pointers to an entry
    // survive an update.
    ScriptEntry* entry = m_Catalogue.At(Structure, 0);

    // Nothing changed.
    EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    // An update empties the message list once, even when there is nothing to rebuild.
    EXPECT_EQ(frontEnd.m_Cleared, 1);
    EXPECT_TRUE(m_Log.Has(kEngine + "Updating scripts..."));
    EXPECT_TRUE(m_Log.Has(kEngine + "Updating scripts... DONE"));
    EXPECT_FALSE(m_Log.Contains("Changes detected"));

    // New content with the same time is not looked at.
    Rewrite(file, "string GetDescription() { return \"same time\"; }\nvoid GenerateStructure(Song@ s) {}", 0);
    EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    EXPECT_EQ(entry->m_Description, "Builds an ABA form");

    // A later time rebuilds it in place.
    Rewrite(file, "string GetDescription() { return \"edited\"; }\nvoid GenerateStructure(Song@ s) {}", 5);
    EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    EXPECT_TRUE(m_Log.Has(kEngine + "Changes detected in script: described"));
    // An update names the script by its full path, where the first load used the short name.
    EXPECT_TRUE(m_Log.Has(kEngine + "Structure Script Reg: " + entry->m_Path + " (edited)"));
    EXPECT_EQ(m_Catalogue.At(Structure, 0), entry);
    EXPECT_EQ(entry->m_Description, "edited");
    EXPECT_EQ(entry->m_LastWrite, fs::last_write_time(file).time_since_epoch().count());
    // The rebuild reuses the entry's module and takes no new number from the counter.
    EXPECT_EQ(entry->m_Module, "0");
    EXPECT_EQ(frontEnd.m_OutputPageShown, 0);
}

TEST_F(ScriptLoading, AFailedRebuildFailsTheUpdateAndIsRetried)
{
    ClearCountingFrontEnd frontEnd;
    const fs::path file = Copy("plain.as");
    ASSERT_TRUE(Load(Structure, file));
    ScriptEntry* entry = m_Catalogue.At(Structure, 0);
    const int64_t builtAt = entry->m_LastWrite;

    // The semicolon after SetParts(1) is missing, so the script does not compile.
    Rewrite(file, "void GenerateStructure(Song@ s) { s.SetParts(1) }", 5);
    EXPECT_FALSE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    EXPECT_TRUE(m_Log.Has(kEngine + "Build() failed <" + entry->m_Path + ">"));
    // A failed update shows the output page and opens no message box, unlike a failed first load.
    EXPECT_EQ(frontEnd.m_OutputPageShown, 1);
    EXPECT_TRUE(frontEnd.Boxes().empty());
    // The stored time stays that of the last good build. The file therefore still counts as later,
    // which is what makes the next update try it again.
    EXPECT_EQ(entry->m_LastWrite, builtAt);
    // The engine's compile message reached the list.
    const auto messages = frontEnd.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("script (1, ", 0) == 0; }));

    // Untouched since, it is tried again.
    EXPECT_FALSE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    // One line from each of the two failed updates, though the file was written only once.
    EXPECT_EQ(Count(kEngine + "Changes detected in script: plain"), 2);

    // A rebuild without the entry function also fails the update.
    Rewrite(file, "void GenerateStructureX(Song@ s) {}", 5);
    EXPECT_FALSE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    EXPECT_TRUE(m_Log.Has(kEngine + "Error: GenerateStructure function not found..."));

    // Mended, the update succeeds and the next one has nothing to do.
    Rewrite(file, "void GenerateStructure(Song@ s) { s.SetParts(1); }", 5);
    EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    // Two attempts at the broken script, one without the entry function and one mended make 4. The
    // final update adds none, because the successful build stored the new time.
    EXPECT_EQ(Count(kEngine + "Changes detected in script: plain"), 4);
}

TEST_F(ScriptLoading, UnreadableFilesAtUpdateAreOnlyLogged)
{
    const fs::path file = Copy("plain.as");
    ASSERT_TRUE(Load(Structure, file));
    ScriptEntry* entry = m_Catalogue.At(Structure, 0);

    // Nine bytes with the line break, one below the minimum of ten.
    Rewrite(file, "int x=1;\n", 5);
    // A file that is too short is logged but does not fail the update, in contrast to one that is
    // read and does not compile.
    EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    EXPECT_TRUE(m_Log.Has(kEngine + "The file <" + entry->m_Path + "> is too short to be a valid script..."));

    // A deleted file counts as unchanged: the module built last stays.
    fs::remove(file);
    EXPECT_TRUE(ScriptLoader(m_Engine.Engine(), m_Catalogue).UpdateScripts());
    // The entry stays in the catalogue although its file is gone.
    EXPECT_EQ(m_Catalogue.Count(Structure), 1);
}

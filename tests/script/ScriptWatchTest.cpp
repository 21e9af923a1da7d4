// Which watched scripts were saved: later than their last good build and than
// the save last tried; a removed entry is no longer watched.
#include "catalogue/ScriptCatalogue.h"
#include "script/ScriptFile.h"
#include "script/ScriptWatch.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using testing_support::TempDir;

// Writes the file with a last-write time `seconds` after now.
void Save(const std::filesystem::path& path, int seconds)
{
    testing_support::WriteFile(path, "void Render(RenderPart@ r) {}");
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

int64_t TimeOf(const std::filesystem::path& path)
{
    int64_t time = 0;
    EXPECT_TRUE(ScriptFileTime(path, time));
    return time;
}

}  // namespace

TEST(ScriptWatch, ASaveIsSeenOnceUntilTheFileIsSavedAgain)
{
    TempDir dir;
    ScriptCatalogue catalogue;
    auto make = [&](const std::string& name) {
        auto entry = std::make_unique<ScriptEntry>();
        entry->m_Name = name;
        entry->m_Path = (dir / (name + ".as")).string();
        Save(entry->m_Path, 0);
        entry->m_LastWrite = TimeOf(entry->m_Path);  // built as it is
        return catalogue.Append(Render, std::move(entry));
    };
    ScriptEntry* a = make("a");
    ScriptEntry* b = make("b");
    ScriptEntry* unwatched = make("c");
    ScriptWatch watch;
    watch.Watch({a, b});
    EXPECT_TRUE(watch.Saved().empty());

    Save(a->m_Path, 10);
    Save(unwatched->m_Path, 10);
    auto saved = watch.Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].m_Entry, a);
    EXPECT_EQ(saved[0].m_Time, TimeOf(a->m_Path));

    // Tried (it did not build): not seen again until the next save.
    watch.Tried(a, saved[0].m_Time);
    EXPECT_TRUE(watch.Saved().empty());
    Save(a->m_Path, 20);
    ASSERT_EQ(watch.Saved().size(), 1u);
    // Built by an update meanwhile: nothing left to follow. Watching again keeps what was tried.
    a->m_LastWrite = TimeOf(a->m_Path);
    watch.Watch({b, a});
    EXPECT_TRUE(watch.Saved().empty());

    // A time that cannot be read (the file is gone) is no save; a removed entry is dropped.
    Save(b->m_Path, 30);
    std::filesystem::remove(b->m_Path);
    EXPECT_TRUE(watch.Saved().empty());
    Save(b->m_Path, 40);
    catalogue.RemoveScript(b);
    watch.KeepOnly(catalogue);
    EXPECT_TRUE(watch.Saved().empty());
}

/*
 * Answers the program folder: an override kept under a mutex wins, otherwise the executable's link
 * is read anew on each call.
 */
#include "base/ProgramFolder.h"

#include <mutex>
#include <system_error>

std::string g_ProgramFolder;

namespace {
std::mutex g_FolderLock;
std::filesystem::path g_FolderOverride;
}

std::filesystem::path ExecutableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        // This resets ec, so the next line judges this call and not the failed link read.
        auto cwd = std::filesystem::current_path(ec);
        return ec ? std::filesystem::path(".") : cwd;
    }
    return exe.parent_path();
}

std::filesystem::path ProgramFolder()
{
    std::lock_guard lock(g_FolderLock);
    if (!g_FolderOverride.empty())
        return g_FolderOverride;
    return ExecutableFolder();
}

void SetProgramFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(g_FolderLock);
    // An empty path removes the override.
    g_FolderOverride = folder;
}

#include "script/ScriptFile.h"

#include <cstdint>
#include <cstdio>
#include <system_error>

ScriptFileResult ReadScriptFile(const std::filesystem::path& path, std::string& text)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return ScriptFileResult::OpenFailed;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return ScriptFileResult::OpenFailed;

    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return ScriptFileResult::ReadFailed;
    }
    if (size < kMinScriptFileSize) {
        std::fclose(file);
        return ScriptFileResult::TooShort;
    }

    std::string content(static_cast<size_t>(size), '\0');
    const size_t read = std::fread(content.data(), 1, content.size(), file);
    const bool failed = read != content.size() || std::ferror(file);
    std::fclose(file);
    if (failed)
        return ScriptFileResult::ReadFailed;
    text = std::move(content);
    return ScriptFileResult::Ok;
}

bool ScriptFileTime(const std::filesystem::path& path, int64_t& time)
{
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(path, error);
    if (error)
        return false;
    time = static_cast<int64_t>(stamp.time_since_epoch().count());
    return true;
}

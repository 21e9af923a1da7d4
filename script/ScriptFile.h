#pragma once
// Reading a script file whole, with the checks the loader reports one by one.
#include <cstdint>
#include <filesystem>
#include <string>

enum class ScriptFileResult {
    Ok,
    OpenFailed,  // missing, a folder or anything else that is not a plain file, or not readable
    TooShort,    // fewer than kMinScriptFileSize bytes: no script can be that small
    ReadFailed,  // opened, but the content could not be read
};

constexpr long kMinScriptFileSize = 10;
// The largest script that is built (the shipped ones are below 20 KiB). Of a
// larger file only one byte more is read, so the build refuses it by its size
// without the whole file in memory.
constexpr long kMaxScriptFileSize = 1L << 20;

// Reads the whole file into `text` (only on Ok).
ScriptFileResult ReadScriptFile(const std::filesystem::path& path, std::string& text);

// The file's last-write time as one 64-bit count; false when it cannot be read.
bool ScriptFileTime(const std::filesystem::path& path, int64_t& time);

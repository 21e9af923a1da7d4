#pragma once
// The temporary files the tool has open at this moment, kept where a signal
// handler can reach them: when a second Ctrl-C ends the process at once, the
// handler removes them first, so not even a hidden half-written file stays.
// Fixed slots and plain characters only, because a signal handler may touch
// nothing else; a path that does not fit is simply not registered.
#include <filesystem>

class TempFileRegistry {
public:
    // The slot taken for `path`, or -1 when none is free (or the path is too long).
    static int Add(const std::filesystem::path& path);
    // Frees a slot returned by Add (-1 is ignored).
    static void Remove(int slot);
    // Unlinks every registered file. Async-signal-safe.
    static void UnlinkAll();
    // Registers every temporary file a SafeFileWriter makes while it exists (the
    // core's as well as the tool's own). Idempotent.
    static void WatchFileWriters();
};

#pragma once
// A process-wide count of changes to the shape of songs: parts and unique
// parts added, removed or re-pointed, sentences, phrases and unique phrases
// replaced, phrase IDs and links, bar counts and metra. The caches of bar and
// beat positions (a unique part's phrase starts, a song's part layout) keep the
// count they were computed at and are computed again once it has moved, so
// every setter of those things calls Advance.
//
// One count for every song: a change to one song also makes the others
// compute their positions again, which costs a little time and is never wrong.
// Code that writes the model's fields directly instead of through its setters
// (the project reader filling a new song) must call Advance afterwards, unless
// nothing has looked the positions up since the objects were made.
//
// Any thread may read the count; the caches themselves are filled on the
// thread that edits and generates songs (the user-interface thread). The
// playback thread reads a Timeline made for it and none of these caches.
#include <atomic>
#include <cstdint>

class StructureVersion {
public:
    static uint64_t Current() { return s_Version.load(std::memory_order_relaxed); }
    static void Advance() { s_Version.fetch_add(1, std::memory_order_relaxed); }

private:
    static std::atomic<uint64_t> s_Version;
};

/*
 * Keeps paths in a fixed static array that UnlinkAll can walk without allocating or locking. Add
 * claims a slot through m_Used, copies the path and then publishes it through m_Ready, which is
 * the only flag UnlinkAll looks at, so a slot still being filled is skipped.
 */
#include "cli/TempFileRegistry.h"

#include "base/SafeFileWriter.h"

#include <unistd.h>
#include <atomic>
#include <cstring>

namespace {

constexpr int kSlots = 16;
constexpr size_t kPathMax = 4096;

struct Slot {
    std::atomic<bool> m_Used{false};
    std::atomic<bool> m_Ready{false};  // the path is complete and may be unlinked
    char m_Path[kPathMax];
};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

Slot g_Slots[kSlots];

}  // namespace

int TempFileRegistry::Add(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    // The terminating zero needs a place too, so the longest path taken has 4095 bytes.
    if (text.size() + 1 > kPathMax)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!g_Slots[i].m_Used.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(g_Slots[i].m_Path, text.c_str(), text.size() + 1);
        g_Slots[i].m_Ready.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void TempFileRegistry::Remove(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    // m_Ready falls first: if the slot were freed before, another Add could claim it and this
    // store would hide its path.
    g_Slots[slot].m_Ready.store(false, std::memory_order_release);
    g_Slots[slot].m_Used.store(false, std::memory_order_release);
}

void TempFileRegistry::UnlinkAll()
{
    for (Slot& slot : g_Slots)
        if (slot.m_Ready.load(std::memory_order_acquire))
            ::unlink(slot.m_Path);
}

void TempFileRegistry::WatchFileWriters()
{
    SafeFileWriter::ObserveTempFiles(&TempFileRegistry::Add, &TempFileRegistry::Remove);
}

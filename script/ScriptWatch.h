#pragma once
// Which of a set of scripts were saved since they were last built or tried: a
// look at each file's last-write time, compared with the time of its last good
// build (ScriptEntry::m_LastWrite) and with the last save tried here, so that a
// save that did not build is not tried again until the file is saved once more.
//
// Polled on the core thread, on the front end's clock, rather than told by the
// system (inotify): a save by writing a new file and renaming it over the old
// one, as many editors do, replaces the watched file and would have to be
// watched again through its folder; a network folder may tell nothing at all;
// and the few file statuses of a poll (one per script a song uses) cost
// microseconds. The time compared is the one every rebuild compares (later,
// not merely different), so what this calls saved is what a rebuild builds.
//
// Threads: the core thread (it reads the entries, which only that thread changes).
#include <cstdint>
#include <vector>

class ScriptCatalogue;
struct ScriptEntry;

class ScriptWatch {
public:
    // Watches these entries from now on; the saves tried of those watched before are kept.
    void Watch(const std::vector<ScriptEntry*>& entries);
    void Clear() { m_Watched.clear(); }
    // Stops watching the entries no longer in `catalogue` (the Scripts page removes a
    // script once nothing uses it), before their memory is read again.
    void KeepOnly(const ScriptCatalogue& catalogue);

    struct Save {
        ScriptEntry* m_Entry;
        int64_t m_Time;  // the file's last-write time now
    };
    // The watched entries whose file is later than both their last good build and the
    // save last tried, in the order watched. A file whose time cannot be read (gone,
    // renamed away) is not saved.
    std::vector<Save> Saved() const;
    // The save at `time` was tried (built or not): it is not saved any more.
    void Tried(const ScriptEntry* entry, int64_t time);

private:
    struct Watched {
        ScriptEntry* m_Entry;
        int64_t m_Tried;
    };
    std::vector<Watched> m_Watched;
};

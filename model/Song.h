#pragma once
// The root of one project's music: tempo, unique parts, parts in playing
// order, tempo changes and the render model (tracks, render events, render
// parts) that the arrangement and render stages fill.
#include "model/PartLayout.h"
#include "model/RefCounted.h"
#include "model/RenderEvent.h"
#include "model/TempoMod.h"
#include "model/Time.h"
#include "model/Track.h"

#include <cstdint>
#include <string>
#include <vector>

class Part;
class RenderPart;
class UniquePart;
struct ScriptEntry;

class Song : public RefCounted {
public:
    // BuildRenderParts makes at most this many render parts (one per overlap
    // of a render event with a part); the rest are skipped with a log line.
    static constexpr int kMaxRenderParts = 100000;

    Song();

    // --- Script methods ---
    // Replaces the unique parts by n new ones, then the sharing steps (draws).
    // Refused (reported) below 0 or above kMaxParts.
    void SetUniqueParts(int n);
    int GetUniqueParts() const;
    UniquePart* GetUniquePart(int i);  // null (reported) outside the list
    // Replaces the parts by n new ones with their defaults; no draws.
    void SetParts(int n);
    int GetParts() const;
    Part* GetPart(int i);              // null (reported) outside the list
    int GetPartStartBar(int i) const;  // 0 for i <= 0; reported for i >= parts
    int GetPartEndBar(int i) const;    // 0 for i < 0; reported for i >= parts
    int GetBars() const;               // song length in bars, saturating at INT32_MAX
    int GetTempo() const;
    // Stores a song time as a timeline bar (negative positions count back from
    // the end of the previous bar) and logs "Added tempo mod: %d, %1.3f".
    void AddTempoMod(Time t, double factor);
    void AddTrack(const std::string& name, int program, int volume, int pan);
    void AddRenderEvent(const std::string& scriptName, int seed, int track, int startBar, int endBar, int octave,
                        Time shift, double velocityScale);
    // Sets a parameter of the last render event; before any, logs
    // "Error: can not SetParam before AddRenderEvent".
    void SetParam(const std::string& key, const std::string& value);

    // --- System operations ---
    // Bars of part i: GetBars() of its unique part; 0 when its index names none.
    int PartBars(int i) const;
    // Metrum of part i's unique part; 4 when its index names none.
    int PartMetrum(int i) const;
    // The unique part that part i refers to, or null.
    UniquePart* PartUniquePart(int i) const;
    // Beat at which a timeline bar starts (the first part owns the lead-in bar).
    int BarToBeat(int bar) const;
    // Playing time in whole seconds; a part whose effective tempo is below 1 counts 0.
    int GetLengthSeconds() const;
    // Where the parts lie in bars and beats: worked out at the first lookup after
    // a change of the structure (see StructureVersion) and kept until the next, so
    // that BarToBeat, GetPartStartBar, GetPartEndBar, GetBars and the note
    // collection answer without walking the parts. User-interface thread only:
    // the playback thread reads the Timeline it was started with.
    const PartLayout& Layout() const;
    // Works out the layout and every unique part's phrase starts now: threads that
    // make parts at once read them and must not be the ones to fill them.
    void FillPositionCaches() const;
    // The Struct page's edits. Each answers false (reported) for a bad index.
    bool RemovePart(int i);
    bool DuplicatePart(int i);
    bool IsUniquePartUsed(int u) const;
    bool RemoveUniquePart(int u);
    bool DuplicateUniquePart(int u);
    bool AddUniquePart();
    // Whether the entry is a render event's script or a stage script of a unique part.
    bool UsesScript(const ScriptEntry* entry) const;

    // Empties tracks, render events and tempo changes (arrangement stage), and
    // the render parts, which refer to them.
    void ClearArrangement();
    // Empties the render part list.
    void ClearRenderParts();

    // --- Model steps of the pipeline (the stages themselves are pipeline/SongStages.h) ---
    // Empties the render parts and makes one per overlap of a render event with
    // a part, with its event and harmonic windows (views, no copies).
    void BuildRenderParts();
    // Files every render part's notes into its track in beat time, sorted by start.
    void CollectNotes();

    // Playback and the exports of a song are the output layer's (output/SongPlayback.h,
    // output/SongMidiExport.h, output/SongAudioExport.h).

    int32_t m_Tempo = 120;
    std::vector<UniquePart*> m_UniqueParts;  // owned: one reference each
    std::vector<Part*> m_Parts;              // owned: one reference each
    std::vector<Track> m_Tracks;
    std::vector<RenderEvent> m_RenderEvents;
    std::vector<RenderPart*> m_RenderParts;  // owned: one reference each
    std::vector<TempoMod> m_TempoMods;

private:
    ~Song() override;
    void ClearUniqueParts();
    void ClearParts();

    mutable PartLayout m_Layout;           // see Layout
    mutable uint64_t m_LayoutVersion = 0;  // StructureVersion it was worked out at
};

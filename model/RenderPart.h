#pragma once
// What one render script run sees: the overlap of one render event with one
// part. Its event window is a run of the part's own events and its harmonic
// window a run of the unique part's harmony; both are views (a first index
// and counts), never copies. The notes it collects are part-relative
// timeline bars (see Note.h) until Song::CollectNotes files them.
#include "model/Note.h"
#include "model/RefCounted.h"
#include "model/Time.h"

#include <cstdint>
#include <string>
#include <vector>

class Song;
class Part;
class UniquePart;
class RenderEvent;
class Track;
class HarmonicEvent;
struct Scale;

class RenderPart : public RefCounted {
public:
    // Holds a reference on the part and on the unique part while it lives.
    RenderPart(Song* song, int renderEvent, int track, Part* part, UniquePart* uniquePart);

    // --- Script methods (indices count from the window's first element) ---
    int GetEvents() const;
    Time GetEventStart(int i) const;  // empty Time (reported) outside the window
    Time GetEventEnd(int i) const;
    int GetEventPitch(int i) const;
    int GetHarmonic(Time t) const;  // 0 on an empty window
    int GetHarmonicEvents() const;
    int GetHarmonicComponents(int i) const;
    int GetHarmonicEventPitch(int i, int n) const;
    Time GetHarmonicEventStart(int i) const;
    // Start of the next harmonic event of the unique part's list, even past
    // the window; for the list's last, (bars - 1, metrum).
    Time GetHarmonicEventEnd(int i) const;
    int AlignPitch(int a, int k) const;
    int ComputePitch(int p) const;
    // A tonal note: pitch folded into 26..108 around the event's octave,
    // velocity scaled and clamped, times shifted and moved one bar on. A time
    // whose position is not a number, or that lands beyond what a MIDI file can
    // hold (Timeline::FileCanHold), is refused (reported as a model error).
    void AddNote(Time start, Time end, int pitch, int velocity);
    // A percussion note: the note number is kept as given.
    void AddPercNote(Time start, Time end, int note, int velocity);
    // The rule of the times of AddNote for any event a render script adds at a
    // part-relative time `t` (as the script gives it): true when it may be added;
    // otherwise reported naming the method and which time, e.g.
    // "AddNote: start (0, nan) is not a finite time".
    bool CheckEventTime(const char* method, const char* which, Time t) const;
    int GetTempo() const;
    int GetArrHint() const;
    int GetStartBar() const;  // part-relative, the covered range's first bar
    int GetEndBar() const;    // part-relative, exclusive
    UniquePart* GetUniquePart() const;
    std::string GetParam(const std::string& key) const;

    // The song's objects it refers to, or null when they are gone.
    const RenderEvent* GetRenderEvent() const;
    Track* GetTrack() const;

    // The owning song forgets this render part (when it empties its list).
    void Detach();

    Song* m_Song = nullptr;              // not owned
    int32_t m_RenderEvent = 0;           // index into the song's render events
    int32_t m_Track = 0;                 // index into the song's tracks
    Part* m_Part = nullptr;              // one reference held
    UniquePart* m_UniquePart = nullptr;  // one reference held
    int32_t m_StartBar = 0;              // song bars
    int32_t m_EndBar = 0;
    int32_t m_PartStart = 0;
    int32_t m_FirstEvent = 0;  // index into the part's events
    int32_t m_EventCount = 0;
    int32_t m_FirstHarmonic = 0;  // index into the unique part's harmony
    int32_t m_HarmonicCount = 0;
    int32_t m_HarmonicTotal = 0;
    std::vector<Note> m_Notes;

private:
    ~RenderPart() override;
    void AppendNote(const char* method, Time start, Time end, int pitch, int velocity);
    // A script's part-relative time shifted by the render event and moved one bar on.
    Time Shifted(Time t) const;
    bool CheckEventIndex(const char* method, int i) const;
    const HarmonicEvent* WindowHarmonic(const char* method, int i) const;
    const Scale* PartScale() const;
};

/*
 * Gives a render script a view of one part and its unique part, and collects the notes it plays.
 * Events and harmony are read through windows, where index 0 stands for the window's first entry;
 * a bad index is reported and yields a zero or default value. AddNote and AddPercNote meet in
 * AppendNote, which checks both times, scales the velocity and stores the shifted note. The song
 * is reached through a pointer that Detach clears, after which the render event's settings fall
 * back to neutral values.
 */
#include "model/RenderPart.h"

#include "base/Scale.h"
#include "model/HarmonicEvent.h"
#include "model/ModelError.h"
#include "model/Part.h"
#include "model/Pitch.h"
#include "model/RenderEvent.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "model/Track.h"
#include "model/UniquePart.h"

#include <cmath>

// Takes a counted reference to the part and the unique part, which the destructor gives back, so
// both stay alive while this object exists. The song is not counted; Detach cuts that link.
RenderPart::RenderPart(Song* song, int renderEvent, int track, Part* part, UniquePart* uniquePart)
    : m_Song(song), m_RenderEvent(renderEvent), m_Track(track), m_Part(part), m_UniquePart(uniquePart)
{
    if (m_Part)
        m_Part->AddRef();
    if (m_UniquePart)
        m_UniquePart->AddRef();
}

RenderPart::~RenderPart()
{
    if (m_Part)
        m_Part->Release();
    if (m_UniquePart)
        m_UniquePart->Release();
}

// From here on GetRenderEvent and GetTrack return null, so octave and shift count as 0 and the
// velocity scale as 1. The part's own data stays readable.
void RenderPart::Detach() { m_Song = nullptr; }

// Looked up by index on each call, since growing the song's vector may move its elements. For the
// same reason the returned pointer should not be kept.
const RenderEvent* RenderPart::GetRenderEvent() const
{
    if (!m_Song || m_RenderEvent < 0 || m_RenderEvent >= static_cast<int>(m_Song->m_RenderEvents.size()))
        return nullptr;
    return &m_Song->m_RenderEvents[m_RenderEvent];
}

Track* RenderPart::GetTrack() const
{
    if (!m_Song || m_Track < 0 || m_Track >= static_cast<int>(m_Song->m_Tracks.size()))
        return nullptr;
    return &m_Song->m_Tracks[m_Track];
}

const Scale* RenderPart::PartScale() const { return m_Part ? m_Part->m_Scale : nullptr; }

// --- Event window ---

bool RenderPart::CheckEventIndex(const char* method, int i) const
{
    // The window's count and the list's present length must both allow the index. With 10 events,
    // a window starting at 8 and a count of 4, only 0 and 1 pass.
    const int available = m_Part ? static_cast<int>(m_Part->m_Events.size()) - m_FirstEvent : 0;
    if (i >= 0 && i < m_EventCount && i < available)
        return true;
    ReportModelError("%s: index %d out of range (%d events)", method, i, m_EventCount);
    return false;
}

int RenderPart::GetEvents() const { return m_EventCount; }

Time RenderPart::GetEventStart(int i) const
{
    return CheckEventIndex("GetEventStart", i) ? m_Part->m_Events[m_FirstEvent + i].start : Time{};
}

Time RenderPart::GetEventEnd(int i) const
{
    return CheckEventIndex("GetEventEnd", i) ? m_Part->m_Events[m_FirstEvent + i].end : Time{};
}

int RenderPart::GetEventPitch(int i) const
{
    return CheckEventIndex("GetEventPitch", i) ? m_Part->m_Events[m_FirstEvent + i].pitch : 0;
}

// --- Harmonic window ---

const HarmonicEvent* RenderPart::WindowHarmonic(const char* method, int i) const
{
    const int available = m_UniquePart ? static_cast<int>(m_UniquePart->m_Harmony.size()) - m_FirstHarmonic : 0;
    if (i >= 0 && i < m_HarmonicCount && i < available)
        return &m_UniquePart->m_Harmony[m_FirstHarmonic + i];
    ReportModelError("%s: index %d out of range (%d harmonic events)", method, i, m_HarmonicCount);
    return nullptr;
}

int RenderPart::GetHarmonicEvents() const { return m_HarmonicCount; }

// Returns an index within the window. An empty window, or a time before its first event, gives 0
// without an error, unlike HarmonicInForce, which falls back to the last event.
int RenderPart::GetHarmonic(Time t) const
{
    const int available = m_UniquePart ? static_cast<int>(m_UniquePart->m_Harmony.size()) - m_FirstHarmonic : 0;
    const int c = m_HarmonicCount < available ? m_HarmonicCount : available;
    if (c <= 0)
        return 0;
    const HarmonicEvent* first = &m_UniquePart->m_Harmony[m_FirstHarmonic];
    if (IsAtOrAfter(first[0].start, t))
        return 0;
    if (IsAtOrAfter(t, first[c - 1].start))
        return c - 1;
    // Reached only for times between the first and last start. For starts at bars 0, 1 and 2, a
    // time in the middle of bar 1 gives 1.
    int found = 0;
    for (int i = 0; i < c; ++i)
        if (IsAtOrAfter(t, first[i].start))
            found = i;
    return found;
}

int RenderPart::GetHarmonicComponents(int i) const
{
    const HarmonicEvent* h = WindowHarmonic("GetHarmonicComponents", i);
    return h ? h->ComponentCount() : 0;
}

int RenderPart::GetHarmonicEventPitch(int i, int n) const
{
    const HarmonicEvent* h = WindowHarmonic("GetHarmonicEventPitch", i);
    const Scale* scale = PartScale();
    return h && scale ? ChordComponentSemitone(*h, n, *scale) : 0;
}

Time RenderPart::GetHarmonicEventStart(int i) const
{
    const HarmonicEvent* h = WindowHarmonic("GetHarmonicEventStart", i);
    return h ? h->start : Time{};
}

Time RenderPart::GetHarmonicEventEnd(int i) const
{
    // Success also proves that m_UniquePart is not null, which the lines below rely on.
    if (!WindowHarmonic("GetHarmonicEventEnd", i))
        return Time{};
    // The next event of the whole list, even past the window.
    const int next = m_FirstHarmonic + i + 1;
    const int total = m_FirstHarmonic + m_HarmonicTotal;
    if (next < total && next < static_cast<int>(m_UniquePart->m_Harmony.size()))
        return m_UniquePart->m_Harmony[next].start;
    // The last event ends at the close of the last bar: 8 bars of metrum 4 give bar 7, position 4.
    return Time{m_UniquePart->GetBars() - 1, static_cast<double>(m_UniquePart->m_Metrum)};
}

// --- Pitch ---

int RenderPart::AlignPitch(int a, int k) const
{
    const Scale* scale = PartScale();
    // Without a scale the pitch comes back unchanged and k has no effect.
    return scale ? AlignSemitoneToScale(*scale, a, k) : a;
}

int RenderPart::ComputePitch(int p) const
{
    const RenderEvent* e = GetRenderEvent();
    // Transpose 2, octave 1 and p 4 give 2 + 12 + 48 + 4 = 66.
    return SemitoneToMidi(m_Part ? m_Part->m_Transpose : 0, e ? e->m_Octave : 0, p);
}

// --- Notes ---

Time RenderPart::Shifted(Time t) const
{
    const RenderEvent* e = GetRenderEvent();
    const Time shift = e ? e->m_Shift : Time{};
    // Positions are added without carrying into the bar: (2, 3.0) shifted by (0, 1.5) becomes (3,
    // 4.5).
    return Time{SaturateToInt32(static_cast<int64_t>(t.m_Bar) + shift.m_Bar + 1), t.m_Pos + shift.m_Pos};
}

bool RenderPart::CheckEventTime(const char* method, const char* which, Time t) const
{
    const Time shifted = Shifted(t);
    // Tested after the shift, so a shift that is not finite is caught as well.
    if (!std::isfinite(shifted.m_Pos)) {
        // A NaN is said as "nan", whichever sign bit the arithmetic left on it.
        ReportModelError("%s: %s (%d, %g) is not a finite time", method, which, t.m_Bar,
                         std::isnan(t.m_Pos) ? std::fabs(t.m_Pos) : t.m_Pos);
        return false;
    }
    if (m_Song && !Timeline::FileCanHold(m_Song->Layout(), int64_t{m_PartStart} + shifted.m_Bar, shifted.m_Pos)) {
        ReportModelError("%s: %s (%d, %g) lies beyond what a MIDI file can hold", method, which, t.m_Bar, t.m_Pos);
        return false;
    }
    return true;
}

void RenderPart::AppendNote(const char* method, Time start, Time end, int pitch, int velocity)
{
    // One bad time drops the whole note, and the end is not checked once the start has failed, so
    // a note reports at most one error.
    if (!CheckEventTime(method, "start", start) || !CheckEventTime(method, "end", end))
        return;
    const RenderEvent* e = GetRenderEvent();
    const double scale = e ? e->m_VelocityScale : 1.0;
    double v = velocity * scale;
    if (!(v > 0.0))
        v = 0.0;  // also a velocity that is not a number
    // Both limits must be applied before the cast to uint8_t, which is undefined for values out of
    // range. Velocity 100 at scale 1.5 is stored as 127; fractions are cut off, so 75.5 becomes
    // 75.
    if (v > 127.0)
        v = 127.0;
    Note note;
    note.pitch = pitch;
    note.velocity = static_cast<uint8_t>(v);
    // Shifted, and moved one bar on: the part's bars become timeline bars.
    note.start = Shifted(start);
    note.end = Shifted(end);
    m_Notes.push_back(note);
}

void RenderPart::AddNote(Time start, Time end, int pitch, int velocity)
{
    AppendNote("AddNote", start, end, ComputePitch(pitch), velocity);
}

// The note number skips ComputePitch, so transpose and octave do not touch it; time shift and
// velocity scale still apply.
void RenderPart::AddPercNote(Time start, Time end, int note, int velocity)
{
    AppendNote("AddPercNote", start, end, note, velocity);
}

// --- Part data ---

int RenderPart::GetTempo() const
{
    if (!m_Song || !m_Part)
        return 0;
    const double tempo = m_Song->m_Tempo * m_Part->m_TempoFactor;
    // Only a NaN differs from itself.
    if (!(tempo == tempo))
        return 0;
    // Limited before the cast, since converting a double outside the integer's range is undefined.
    // The fraction is cut off: 120 at factor 1.33 reports 159.
    return SaturateToInt32(static_cast<int64_t>(std::fmax(std::fmin(tempo, 2.0e9), -2.0e9)));
}

int RenderPart::GetArrHint() const { return m_Part ? m_Part->m_ArrHint : 0; }

// Counted from the start of the part: song bar 12 in a part starting at 8 is bar 4.
int RenderPart::GetStartBar() const { return SaturateToInt32(static_cast<int64_t>(m_StartBar) - m_PartStart); }

int RenderPart::GetEndBar() const { return SaturateToInt32(static_cast<int64_t>(m_EndBar) - m_PartStart); }

// Adds no reference, so a caller that keeps the pointer needs its own. The null result is still
// returned after the error is reported.
UniquePart* RenderPart::GetUniquePart() const
{
    if (!m_UniquePart)
        ReportModelError("GetUniquePart: the part plays no unique part");
    return m_UniquePart;
}

std::string RenderPart::GetParam(const std::string& key) const
{
    const RenderEvent* e = GetRenderEvent();
    return e ? e->GetParam(key) : std::string();
}

/*
 * Keeps the song's parts, unique parts and render model, and turns render events into notes on
 * tracks. A part names its unique part by index, so edits to the unique part list have to keep
 * those indices in step. Bar and beat positions come from one cached layout, renewed when
 * StructureVersion has moved on, which is why each change of the two lists advances it. For
 * rendering, tracks and render events are added first, BuildRenderParts cuts the events against
 * the parts, the resulting render parts gather notes, and CollectNotes converts these to beat time
 * and files them by track.
 */
#include "model/Song.h"

#include "base/Log.h"
#include "base/Random.h"
#include "catalogue/ScriptCategory.h"
#include "model/AppContext.h"
#include "model/ModelError.h"
#include "model/Part.h"
#include "model/Pitch.h"
#include "model/RenderPart.h"
#include "model/StructureVersion.h"
#include "model/Timeline.h"
#include "model/UniquePart.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int kDefaultMetrum = 4;
// The stages a unique part keeps a script and a seed for.
constexpr int kUniquePartStages[] = {InnerStructure, Rhythm, Harmony, Melody, Ornamentation};
}  // namespace

Song::Song() = default;

Song::~Song()
{
    // Render parts go first: they point back to the song without holding a reference, so they have
    // to be detached while it still exists.
    ClearRenderParts();
    ClearParts();
    ClearUniqueParts();
}

// The parts are not touched and keep their indices; PartUniquePart answers null for an index that
// no longer names an element.
void Song::ClearUniqueParts()
{
    for (UniquePart* u : m_UniqueParts)
        u->Release();
    m_UniqueParts.clear();
    StructureVersion::Advance();
}

void Song::ClearParts()
{
    for (Part* p : m_Parts)
        p->Release();
    m_Parts.clear();
    StructureVersion::Advance();
}

void Song::ClearRenderParts()
{
    // A render part can outlive this list through another reference, so it has to forget the song
    // before the list's own reference is given up.
    for (RenderPart* r : m_RenderParts) {
        r->Detach();
        r->Release();
    }
    m_RenderParts.clear();
}

void Song::ClearArrangement()
{
    // Render parts hold indices into the tracks and render events, so they must not outlast those
    // lists.
    ClearRenderParts();
    m_Tracks.clear();
    m_RenderEvents.clear();
    m_TempoMods.clear();
}

// --- Unique parts and parts ---

void Song::SetUniqueParts(int n)
{
    if (n < 0 || n > kMaxParts) {
        ReportModelError("SetUniqueParts: count %d out of range (0..%d)", n, kMaxParts);
        return;
    }
    ClearUniqueParts();
    m_UniqueParts.reserve(n);
    // The stage order of the sharing steps.
    static const int kShared[] = {InnerStructure, Harmony, Rhythm, Melody, Ornamentation};
    for (int i = 0; i < n; ++i) {
        UniquePart* u = new UniquePart();
        m_UniqueParts.push_back(u);
        // The first unique part has no earlier one to share with, so it takes no draws.
        if (i == 0)
            continue;
        // An odd r1 leaves the stage alone after a single draw; an even one takes two more.
        // Adding, dropping or reordering a draw shifts what all later ones receive. For i = 3 and
        // the draws 4, 7, 11, the stage is shared (4 is even) with unique part 11 % 3 = 2, and the
        // seed is copied along with the script because 7 is odd. With 6 in place of 7 only the
        // script would be shared.
        for (int stage : kShared) {
            const int r1 = RandomDraw();
            if (r1 % 2 != 0)
                continue;
            const int r2 = RandomDraw();
            const int k = RandomDraw() % i;
            const UniquePart* from = m_UniqueParts[k];
            u->SetStageScript(stage, from->StageScript(stage));
            if (r2 % 2 != 0)
                u->SetStageSeed(stage, from->StageSeed(stage));
        }
    }
    StructureVersion::Advance();
}

int Song::GetUniqueParts() const { return static_cast<int>(m_UniqueParts.size()); }

UniquePart* Song::GetUniquePart(int i)
{
    if (i < 0 || i >= static_cast<int>(m_UniqueParts.size())) {
        ReportModelError("GetUniquePart: index %d out of range (%d unique parts)", i,
                         static_cast<int>(m_UniqueParts.size()));
        return nullptr;
    }
    return m_UniqueParts[i];
}

void Song::SetParts(int n)
{
    if (n < 0 || n > kMaxParts) {
        ReportModelError("SetParts: count %d out of range (0..%d)", n, kMaxParts);
        return;
    }
    ClearParts();
    m_Parts.reserve(n);
    for (int i = 0; i < n; ++i)
        m_Parts.push_back(new Part());
    StructureVersion::Advance();
}

int Song::GetParts() const { return static_cast<int>(m_Parts.size()); }

Part* Song::GetPart(int i)
{
    if (i < 0 || i >= static_cast<int>(m_Parts.size())) {
        ReportModelError("GetPart: index %d out of range (%d parts)", i, static_cast<int>(m_Parts.size()));
        return nullptr;
    }
    return m_Parts[i];
}

// Answers null without a report, unlike GetPart and GetUniquePart, because a part without a valid
// unique part is an ordinary case here: PartBars then counts 0 bars and PartMetrum falls back to
// the default.
UniquePart* Song::PartUniquePart(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_Parts.size()))
        return nullptr;
    const int32_t u = m_Parts[i]->m_UniquePart;
    if (u < 0 || u >= static_cast<int>(m_UniqueParts.size()))
        return nullptr;
    return m_UniqueParts[u];
}

int Song::PartBars(int i) const
{
    const UniquePart* u = PartUniquePart(i);
    return u ? u->GetBars() : 0;
}

int Song::PartMetrum(int i) const
{
    const UniquePart* u = PartUniquePart(i);
    return u ? u->m_Metrum : kDefaultMetrum;
}

const PartLayout& Song::Layout() const
{
    // The layout is rebuilt only when the version differs from the one it was made at. The result
    // refers to the member itself, so a later call after a structure change replaces what an
    // earlier caller's reference shows.
    const uint64_t version = StructureVersion::Current();
    if (m_LayoutVersion != version) {
        m_Layout = PartLayout(*this);
        m_LayoutVersion = version;
    }
    return m_Layout;
}

void Song::FillPositionCaches() const
{
    // Both calls are made for their side effect of filling a cache; the results are not needed.
    Layout();
    for (const UniquePart* unique : m_UniqueParts)
        unique->PhraseStartBars();
}

int Song::GetPartStartBar(int i) const
{
    // Answered before the range check, so index 0 gives 0 without a report even in a song with no
    // parts.
    if (i <= 0)
        return 0;
    if (i >= static_cast<int>(m_Parts.size())) {
        ReportModelError("GetPartStartBar: index %d out of range (%d parts)", i, static_cast<int>(m_Parts.size()));
        return 0;
    }
    return SaturateToInt32(Layout().Span(i).m_SongBar);
}

int Song::GetPartEndBar(int i) const
{
    if (i < 0)
        return 0;
    if (i >= static_cast<int>(m_Parts.size())) {
        ReportModelError("GetPartEndBar: index %d out of range (%d parts)", i, static_cast<int>(m_Parts.size()));
        return 0;
    }
    // The end is exclusive: a part at song bar 8 with 4 bars ends at 12. The sum is saturated only
    // after the addition.
    const PartSpan& span = Layout().Span(i);
    return SaturateToInt32(span.m_SongBar + span.m_Bars);
}

int Song::GetBars() const { return SaturateToInt32(Layout().SongBars()); }

int Song::GetTempo() const { return m_Tempo; }

// Timeline bars run one ahead of song bars because of the lead-in bar. Song time (4, 1.5) is
// therefore stored as bar 5, position 1.5. With a metrum of 4, song time (4, -1) is the last beat
// of song bar 3, stored as bar 4, position 3: the step back and the lead-in bar cancel out, so the
// bar number stays the same.
void Song::AddTempoMod(Time t, double factor)
{
    // A change the file could not hold (its position not a number, or beyond the
    // file's ticks) would be written with absurd delta times.
    const int64_t storedBar = t.m_Pos < 0.0 ? int64_t{t.m_Bar} : int64_t{t.m_Bar} + 1;
    // Worked out ahead of the check so that the file limit is tested on the time as it will be
    // stored, not as the script gave it.
    const double storedPosition = t.m_Pos < 0.0 ? PartMetrum(0) + t.m_Pos : t.m_Pos;
    if (!std::isfinite(t.m_Pos) || !Timeline::FileCanHold(Layout(), storedBar, storedPosition)) {
        // fabs drops the sign of a NaN, which some C libraries would print as "-nan", so the
        // message reads the same either way.
        ReportModelError("AddTempoMod: time (%d, %g) %s", t.m_Bar, std::isnan(t.m_Pos) ? std::fabs(t.m_Pos) : t.m_Pos,
                         std::isfinite(t.m_Pos) ? "lies beyond what a MIDI file can hold" : "is not a finite time");
        return;
    }
    TempoMod mod;
    mod.m_Factor = factor;
    if (!(t.m_Pos < 0.0)) {
        // Widened before adding 1, since the highest 32-bit bar would overflow; the result
        // saturates instead.
        mod.m_Bar = SaturateToInt32(static_cast<int64_t>(t.m_Bar) + 1);
        mod.m_Position = t.m_Pos;
    } else {
        // Counts back from the end of the previous bar, in the first part's metrum
        // (the default metrum when the song has no parts yet).
        mod.m_Bar = t.m_Bar;
        mod.m_Position = PartMetrum(0) + t.m_Pos;
    }
    m_TempoMods.push_back(mod);
    Log::Write("Added tempo mod: %d, %1.3f", mod.m_Bar, mod.m_Position);
}

// --- Render data ---

void Song::AddTrack(const std::string& name, int program, int volume, int pan)
{
    if (static_cast<int>(m_Tracks.size()) >= kMaxTracks) {
        // The limit in the words themselves: the run's summary of the repeats shows them.
        static_assert(kMaxTracks == 256);
        ReportModelWarning("AddTrack: a song has at most 256 tracks; track <%s> is left out",
                           name.substr(0, 64).c_str());
        return;
    }
    Track track;
    track.m_Name = name;
    track.m_Program = program;
    // 127 is the highest value that a MIDI data byte can carry.
    track.m_Volume = volume > 127 ? 127 : volume;
    track.m_Pan = pan > 127 ? 127 : pan;
    // The list does not hold the new track yet, so its size is the index this track is about to
    // get.
    track.m_Channel = Track::ChannelFor(name, static_cast<int>(m_Tracks.size()));
    m_Tracks.push_back(std::move(track));
}

void Song::AddRenderEvent(const std::string& scriptName, int seed, int track, int startBar, int endBar, int octave,
                          Time shift, double velocityScale)
{
    // Checked here because the shift goes into the time of each note the event's render parts add,
    // and a position that is not finite would spoil them all.
    if (!std::isfinite(shift.m_Pos)) {
        ReportModelError("AddRenderEvent: shift (%d, %g) is not a finite time", shift.m_Bar,
                         std::isnan(shift.m_Pos) ? std::fabs(shift.m_Pos) : shift.m_Pos);
        return;
    }
    RenderEvent e;
    e.m_Script = FindCurrentScript(Render, scriptName);
    e.m_Seed = seed;
    // The track number is stored unchecked; BuildRenderParts compares it with the track list and
    // skips the event if there is no such track.
    e.m_Track = track;
    e.m_StartBar = startBar;
    e.m_EndBar = endBar;
    e.m_Octave = octave;
    e.m_Shift = shift;
    e.m_VelocityScale = velocityScale;
    m_RenderEvents.push_back(std::move(e));
}

void Song::SetParam(const std::string& key, const std::string& value)
{
    if (m_RenderEvents.empty()) {
        Log::Write("Error: can not SetParam before AddRenderEvent");
        return;
    }
    // Parameters go to the event added last, so a script has to set them before it adds the next
    // event.
    m_RenderEvents.back().SetParam(key, value);
}

// --- Time line ---

int Song::BarToBeat(int bar) const { return SaturateToInt32(Layout().BeatOfTimelineBar(bar)); }

int Song::GetLengthSeconds() const { return Timeline(*this).LengthSeconds(); }

// --- Struct page edits ---

bool Song::RemovePart(int i)
{
    if (i < 0 || i >= static_cast<int>(m_Parts.size())) {
        ReportModelError("RemovePart: index %d out of range (%d parts)", i, static_cast<int>(m_Parts.size()));
        return false;
    }
    Part* p = m_Parts[i];
    // Taken out of the list before the release, so the list never holds a pointer whose reference
    // is already gone. A render part made from this part keeps it alive through its own reference.
    m_Parts.erase(m_Parts.begin() + i);
    p->Release();
    StructureVersion::Advance();
    return true;
}

bool Song::DuplicatePart(int i)
{
    if (i < 0 || i >= static_cast<int>(m_Parts.size())) {
        ReportModelError("DuplicatePart: index %d out of range (%d parts)", i, static_cast<int>(m_Parts.size()));
        return false;
    }
    if (static_cast<int>(m_Parts.size()) >= kMaxParts) {
        ReportModelError("DuplicatePart: the song already has %d parts", kMaxParts);
        return false;
    }
    Part* copy = new Part();
    copy->CopySettingsFrom(*m_Parts[i]);
    // The copy goes directly behind its source, and the list takes over the reference the new part
    // starts with. Parts refer to unique parts and not to each other, so moving the later ones up
    // needs no index changes.
    m_Parts.insert(m_Parts.begin() + i + 1, copy);
    StructureVersion::Advance();
    return true;
}

bool Song::IsUniquePartUsed(int u) const
{
    for (const Part* p : m_Parts)
        if (p->m_UniquePart == u)
            return true;
    return false;
}

bool Song::RemoveUniquePart(int u)
{
    if (u < 0 || u >= static_cast<int>(m_UniqueParts.size())) {
        ReportModelError("RemoveUniquePart: index %d out of range (%d unique parts)", u,
                         static_cast<int>(m_UniqueParts.size()));
        return false;
    }
    UniquePart* removed = m_UniqueParts[u];
    m_UniqueParts.erase(m_UniqueParts.begin() + u);
    removed->Release();
    // The unique parts behind the removed one have moved down a place, so indices above u follow
    // them: after removing 1, parts with the indices 0, 2 and 3 have 0, 1 and 2. An index equal to
    // u is not changed here; IsUniquePartUsed tells beforehand whether a part has it.
    for (Part* p : m_Parts)
        if (p->m_UniquePart > u)
            --p->m_UniquePart;
    StructureVersion::Advance();
    return true;
}

bool Song::DuplicateUniquePart(int u)
{
    if (u < 0 || u >= static_cast<int>(m_UniqueParts.size())) {
        ReportModelError("DuplicateUniquePart: index %d out of range (%d unique parts)", u,
                         static_cast<int>(m_UniqueParts.size()));
        return false;
    }
    if (static_cast<int>(m_UniqueParts.size()) >= kMaxParts) {
        ReportModelError("DuplicateUniquePart: the song already has %d unique parts", kMaxParts);
        return false;
    }
    UniquePart* copy = new UniquePart();
    const UniquePart* from = m_UniqueParts[u];
    // Only the scripts, the seeds and the metrum are taken over; phrases and harmony are not
    // copied from the source.
    for (int stage : kUniquePartStages) {
        copy->SetStageScript(stage, from->StageScript(stage));
        copy->SetStageSeed(stage, from->StageSeed(stage));
    }
    copy->m_Metrum = from->m_Metrum;
    // Appended at the end rather than next to its source, so that the indices held by the parts
    // stay right.
    m_UniqueParts.push_back(copy);
    StructureVersion::Advance();
    return true;
}

bool Song::AddUniquePart()
{
    if (static_cast<int>(m_UniqueParts.size()) >= kMaxParts) {
        ReportModelError("AddUniquePart: the song already has %d unique parts", kMaxParts);
        return false;
    }
    // Counted before the new unique part joins the list, so that it cannot be picked as its own
    // source. With 3 already there and a draw of 10, the metrum comes from index 10 % 3 = 1.
    const int before = static_cast<int>(m_UniqueParts.size());
    UniquePart* u = new UniquePart();
    m_UniqueParts.push_back(u);
    // Drawn even when there is nothing to copy from, so each successful call uses up exactly one
    // draw.
    const int r = RandomDraw();
    // With no unique part before it there is no metrum to copy; it keeps 4.
    if (before > 0)
        u->m_Metrum = m_UniqueParts[r % before]->m_Metrum;
    StructureVersion::Advance();
    return true;
}

bool Song::UsesScript(const ScriptEntry* entry) const
{
    // Without this, a null entry would match an event or stage that has no script.
    if (!entry)
        return false;
    for (const RenderEvent& e : m_RenderEvents)
        if (e.m_Script == entry)
            return true;
    for (const UniquePart* u : m_UniqueParts)
        for (int stage : kUniquePartStages)
            if (u->StageScript(stage) == entry)
                return true;
    return false;
}

// --- Render parts and notes ---

void Song::BuildRenderParts()
{
    ClearRenderParts();
    const int events = static_cast<int>(m_RenderEvents.size());
    const PartLayout& layout = Layout();
    for (int ei = 0; ei < events; ++ei) {
        const RenderEvent& e = m_RenderEvents[ei];
        if (e.m_Track < 0 || e.m_Track >= static_cast<int>(m_Tracks.size())) {
            Log::Write("Render event %d: track %d does not exist (%d tracks); skipped", ei, e.m_Track,
                       static_cast<int>(m_Tracks.size()));
            continue;
        }
        // Only the parts the event's bars reach are visited, in song order.
        int firstPart = 0;
        int endPart = 0;
        // Narrows the parts to a range whose end is exclusive; the exact overlap test follows
        // inside the loop.
        layout.PartsOverlapping(e.m_StartBar, e.m_EndBar, firstPart, endPart);
        for (int pi = firstPart; pi < endPart; ++pi) {
            const int64_t bars = layout.Span(pi).m_Bars;
            const int64_t partStart = layout.Span(pi).m_SongBar;  // song bar of the part's first bar
            // Both ranges exclude their end bar, so touching is not overlapping: an event over
            // bars 4 to 8 does not reach a part that starts at bar 8.
            if (!(partStart < e.m_EndBar && partStart + bars > e.m_StartBar))
                continue;
            UniquePart* u = PartUniquePart(pi);
            if (!u) {
                Log::Write("Render event %d: part %d plays no unique part; skipped", ei, pi);
                continue;
            }
            // Leaves the whole pass, not just this event; the render parts made so far stay in the
            // list and can be used.
            if (static_cast<int>(m_RenderParts.size()) >= kMaxRenderParts) {
                Log::Write("Render event %d: more than %d render parts; the rest are skipped", ei, kMaxRenderParts);
                return;
            }
            Part* part = m_Parts[pi];
            RenderPart* r = new RenderPart(this, ei, e.m_Track, part, u);
            r->m_PartStart = SaturateToInt32(partStart);
            // The covered range is the overlap in song bars. An event over 6 to 14 and a part of 8
            // bars at bar 8 give 8 to 14.
            r->m_StartBar = SaturateToInt32(std::max<int64_t>(e.m_StartBar, partStart));
            r->m_EndBar = SaturateToInt32(std::min<int64_t>(e.m_EndBar, partStart + bars));
            // Events and harmony count bars from the part's start, so the window is moved there
            // too: the range 8 to 14 of a part at bar 8 becomes 0 to 6.
            const int64_t ws = static_cast<int64_t>(r->m_StartBar) - partStart;
            const int64_t we = static_cast<int64_t>(r->m_EndBar) - partStart;
            // Position at which a bar's last beat begins: 3.0 for a metrum of 4.
            const double lastBeat = u->m_Metrum - 1.0;

            // Event window: an event in the last beat of the bar before the
            // window is its upbeat; one in the last beat of its last bar
            // belongs to the next window.
            const int64_t eventTotal = static_cast<int64_t>(part->m_Events.size());
            int64_t first = 0;
            int64_t count = eventTotal;
            // Each event before the window moves its start on and shortens it, and each one behind
            // it only shortens it. With a window of bars 4 to 8 and a metrum of 4, (3, 2.0) falls
            // before it, (3, 3.5) is in as upbeat, (7, 2.5) is in, and (7, 3.0) is left to the
            // window that starts at bar 8. Neighbouring windows of a part thus share out its
            // events without giving one to both.
            for (const Event& ev : part->m_Events) {
                const int64_t b = ev.start.m_Bar;
                const double p = ev.start.m_Pos;
                if ((b == ws - 1 && p < lastBeat) || b < ws - 1) {
                    ++first;
                    --count;
                }
                if ((b == we - 1 && p >= lastBeat) || b >= we)
                    --count;
            }
            // Lists out of start order give whatever the counting gives, but never
            // a window reaching outside the list.
            count = std::clamp<int64_t>(count, 0, eventTotal - first);
            r->m_FirstEvent = static_cast<int32_t>(first);
            r->m_EventCount = static_cast<int32_t>(count);

            // Harmonic window; the total still counts the events after it, so
            // that the end of its last event can be read from the next one.
            const int64_t harmonicTotal = static_cast<int64_t>(u->m_Harmony.size());
            int64_t hFirst = 0;
            int64_t hCount = harmonicTotal;
            int64_t hTotal = harmonicTotal;
            // Harmony goes by whole bars, with no upbeat rule. For a window of bars 4 to 8 and
            // harmonic events in bars 0, 4, 6 and 8, the first index is 1, the count 2 and the
            // total 3.
            for (const HarmonicEvent& h : u->m_Harmony) {
                const int64_t b = h.start.m_Bar;
                if (b < ws) {
                    ++hFirst;
                    --hCount;
                    --hTotal;
                } else if (b >= we) {
                    --hCount;
                }
            }
            // The total is limited first because the count is then limited by it; the other way
            // round, the count could end up above the total.
            hTotal = std::clamp<int64_t>(hTotal, 0, harmonicTotal - hFirst);
            hCount = std::clamp<int64_t>(hCount, 0, hTotal);
            r->m_FirstHarmonic = static_cast<int32_t>(hFirst);
            r->m_HarmonicCount = static_cast<int32_t>(hCount);
            r->m_HarmonicTotal = static_cast<int32_t>(hTotal);

            // Added even when both windows are empty. The list takes over the reference the render
            // part was created with.
            m_RenderParts.push_back(r);
        }
    }
}

namespace {

// Beat time of a part-relative timeline time: whole beat and fraction in [0, 1).
// False for a position that is not a finite number.
bool ToBeatTime(const Song& song, int32_t partStart, const Time& t, Time& out)
{
    if (!std::isfinite(t.m_Pos))
        return false;
    // The note's bar already includes the lead-in bar, so adding the part's song bar gives a
    // timeline bar, as BarToBeat expects.
    const int bar = SaturateToInt32(static_cast<int64_t>(partStart) + t.m_Bar);
    // trunc rounds towards zero, so a negative position leaves a negative fraction, which the next
    // step borrows a beat for. In a bar starting at beat 16, position -1.25 gives whole -1 and
    // fraction -0.25, then beat 14 and fraction 0.75.
    const double whole = std::trunc(t.m_Pos);
    double fraction = t.m_Pos - whole;
    double beat = static_cast<double>(song.BarToBeat(bar)) + whole;
    if (fraction < 0.0) {
        beat -= 1.0;
        fraction += 1.0;
        // A tiny negative fraction rounds up to a whole beat: that is the next beat.
        if (fraction >= 1.0) {
            beat += 1.0;
            fraction = 0.0;
        }
    }
    // Limited while still a double, because converting a value outside the range of int32_t is
    // undefined behaviour.
    const double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
    out.m_Bar = beat > limit    ? std::numeric_limits<int32_t>::max()
                : beat < -limit ? -std::numeric_limits<int32_t>::max()
                                : static_cast<int32_t>(beat);
    // From here on the time counts beats: m_Bar holds the whole beat and m_Pos the fraction of it.
    out.m_Pos = fraction;
    return true;
}

}  // namespace

void Song::CollectNotes()
{
    // Emptied first, so that collecting again replaces the tracks' notes instead of doubling them.
    for (Track& t : m_Tracks)
        t.m_Notes.clear();
    const int count = static_cast<int>(m_RenderParts.size());
    for (int ri = 0; ri < count; ++ri) {
        const RenderPart* r = m_RenderParts[ri];
        Track* track = r->GetTrack();
        if (!track)
            continue;  // refused when the render part was made
        // Counts skipped notes as well, so that the number in the log is the note's index in the
        // render part.
        int ni = 0;
        for (const Note& n : r->m_Notes) {
            // Works on a copy: the render part's own notes keep their part-relative times and can
            // be collected again.
            Note converted = n;
            if (!ToBeatTime(*this, r->m_PartStart, n.start, converted.start) ||
                !ToBeatTime(*this, r->m_PartStart, n.end, converted.end)) {
                Log::Write("Render part %d: note %d has a time that is not a number; skipped", ri, ni);
            } else {
                track->m_Notes.push_back(converted);
            }
            ++ni;
        }
    }
    // The stable sort keeps notes with equal starts in the order they were filed, by render part
    // and then by when they were added, so the same input gives the same track.
    for (Track& t : m_Tracks)
        std::stable_sort(t.m_Notes.begin(), t.m_Notes.end(),
                         [](const Note& a, const Note& b) { return CompareTimes(a.start, b.start) < 0; });
}

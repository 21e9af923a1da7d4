#pragma once
// The song's one time line: where every part and bar starts in beats, MIDI
// ticks and seconds, with the song tempo, the parts' tempo factors, the tempo
// changes, the lead-in bar (timeline bar 0, owned by the first part) and the
// closing bars after the last part. MIDI export, playback, the song's length
// and the command-line tool's playing time all read it.
//
// A snapshot: made from the song in one pass over its parts, tempo changes and
// notes, it does not follow later changes; make a new one after an edit or a
// regeneration. It holds no reference to the song, so the playback thread can
// read the one it was started with while nothing else touches it.
//
// The file and the player read the tempo changes alike: the player (and the
// seconds below) takes a change once its clock reaches it, so a change at a
// part's start applies to that part; every part starts at its own tempo, and a
// change is taken only after the ones added before it. The file's tempo track
// writes each change at the tick where the player takes it, after the part's
// own tempo, with the tempo itself (not cut to whole beats a minute), so the
// file lasts what the player plays.
#include "model/PartLayout.h"
#include "model/Time.h"

#include <cstdint>
#include <vector>

class Song;

constexpr int kTicksPerBeat = 480;
// The furthest a time may lie from the start of the lead-in bar, either way, in
// ticks: what a MIDI file's players count (32 bits). A note or tempo change
// beyond it (or at a position that is not a number) is refused where a script
// adds it.
constexpr int64_t kMaxFileTicks = 0x7FFFFFFF;
// Tempos in beats per minute that can be played and written: below 1 the
// clock stalls, above 60,000,000 a quarter note lasts less than the one
// microsecond the file can express.
constexpr double kMinTempo = 1.0;
constexpr double kMaxTempo = 60000000.0;

class Timeline {
public:
    // One set tempo event of the MIDI file's tempo track, in the file's order.
    struct TempoEvent {
        int m_Part = 0;     // the part in whose run the file writes it
        int m_Mod = -1;     // index into the song's tempo changes; -1 for the part's own tempo
        int64_t m_Bar = 0;  // timeline bar and position it stands at
        double m_Position = 0.0;
        int64_t m_Tick = 0;   // the tick it is due at (a change added out of order may lie before the one before it)
        int64_t m_Delta = 0;  // ticks after the event before it, counted from their bars and positions
        uint32_t m_Microseconds = 500000;  // per quarter note
    };

    Timeline() = default;
    explicit Timeline(const Song& song);

    // --- Parts and bars ---
    int Parts() const { return m_Layout.Parts(); }
    const PartLayout& Layout() const { return m_Layout; }
    int Metrum(int part) const { return m_Layout.Span(part).m_Metrum; }
    // Song tempo times the part's tempo factor, not truncated (the player's clock).
    double PartBpm(int part) const { return m_PartBpm[static_cast<size_t>(part)]; }
    // Timeline bar, beat and tick at which a part starts (0 for the first part:
    // the lead-in bar), and the player's clock there.
    int64_t PartStartBar(int part) const { return m_Layout.Span(part).m_TimelineBar; }
    int64_t PartStartBeat(int part) const { return m_Layout.Span(part).m_Beat; }
    int64_t PartStartTick(int part) const { return PartStartBeat(part) * kTicksPerBeat; }
    double PartStartSeconds(int part) const { return m_PartStartSeconds[static_cast<size_t>(part)]; }
    // Bars the player spends in a part: its bars, plus the lead-in bar for the
    // first part and two closing bars for the last (the only part of a one-part
    // song: the lead-in bar and one closing bar).
    int64_t PlayingBars(int part) const;
    // Where a timeline bar starts (BarToBeat of the song).
    int64_t BarStartBeat(int64_t timelineBar) const { return m_Layout.BeatOfTimelineBar(timelineBar); }
    int64_t BarStartTick(int64_t timelineBar) const { return BarStartBeat(timelineBar) * kTicksPerBeat; }
    double BarStartSeconds(int64_t timelineBar) const
    {
        return SecondsAtBeat(static_cast<double>(BarStartBeat(timelineBar)));
    }

    // --- Ticks ---
    // The tick of a beat time (whole beat, fraction): beat x 480 plus the
    // fraction's ticks truncated toward zero. 0 ticks for a fraction that is not a number.
    static int64_t BeatTick(const Time& beatTime);
    // Ticks of a number of beats, truncated toward zero; 0 for one that is not a number.
    static int64_t Ticks(double beats);

    // --- Seconds on the player's clock ---
    // Seconds from the start of the lead-in bar until the player reaches a beat:
    // 0 before it; beyond the end of the song the last tempo goes on. Negative
    // when the player never gets there (an effective tempo of 0 or less before it).
    double SecondsAtBeat(double beat) const;
    // From the start of the lead-in bar to the end of the closing bars; negative
    // when some part never ends.
    double PlaybackSeconds() const { return m_PlaybackSeconds; }
    // The song's length as the window shows it, in whole seconds: each part's
    // bars at its effective tempo, summed exactly and rounded once (at least 1
    // for a song that plays); no lead-in or closing bars, no tempo changes; a part
    // below 1 beat a minute counts 0.
    int LengthSeconds() const { return m_LengthSeconds; }

    // --- The notes the file and the player carry (tracks on MIDI's 16
    // channels, keys 0..127; a note that ends before it starts ends at its start) ---
    bool HasNotes() const { return m_HasNotes; }
    int64_t FirstNoteOnTick() const { return m_FirstNoteOnTick; }
    int64_t LastNoteOffTick() const { return m_LastNoteOffTick; }
    double FirstNoteOnSeconds() const { return m_HasNotes ? SecondsAtBeat(m_FirstNoteOnBeat) : 0.0; }
    double LastNoteOffSeconds() const { return m_HasNotes ? SecondsAtBeat(m_LastNoteOffBeat) : 0.0; }
    // The true playing length: from the first note on to the last note off, in
    // seconds on the player's clock; 0 without notes, negative when never reached.
    double PlayingSeconds() const;

    // --- The MIDI file's tempo track ---
    const std::vector<TempoEvent>& FileTempoEvents() const { return m_FileTempo; }
    // How many tempo changes the export examines in a part's run: the ones it
    // writes there and, when changes remain, the one that lies beyond the part
    // (the last part's run reaches to the end of its closing bars).
    int FileTempoChecks(int part) const { return m_FileChecks[static_cast<size_t>(part)]; }
    // The set tempo value of a tempo: 60,000,000 / bpm (bpm held to kMinTempo..kMaxTempo),
    // truncated to whole microseconds, at most three bytes.
    static uint32_t Microseconds(double bpm);

    // Whether a time (a timeline bar and a position in beats) is one the file can
    // hold: a finite position, within kMaxFileTicks of the start of the lead-in bar.
    static bool FileCanHold(const PartLayout& layout, int64_t timelineBar, double position);

private:
    // A stretch of the player's clock at one tempo, in beats from the start of the lead-in bar.
    struct Stretch {
        double m_FromBeat = 0.0;
        double m_ToBeat = 0.0;
        double m_Bpm = 0.0;
        double m_FromSeconds = 0.0;
    };

    void BuildFileTempo(const Song& song);
    void BuildClock(const Song& song);
    void BuildLength();
    void ScanNotes(const Song& song);

    PartLayout m_Layout;
    std::vector<double> m_PartBpm;
    std::vector<double> m_PartStartSeconds;
    std::vector<Stretch> m_Stretches;
    bool m_Stalls = false;  // some part's clock stands still: what lies after it is never reached
    double m_PlaybackSeconds = 0.0;
    int m_LengthSeconds = 0;
    std::vector<TempoEvent> m_FileTempo;
    std::vector<int> m_FileChecks;
    bool m_HasNotes = false;
    int64_t m_FirstNoteOnTick = 0;
    int64_t m_LastNoteOffTick = 0;
    double m_FirstNoteOnBeat = 0.0;
    double m_LastNoteOffBeat = 0.0;
};

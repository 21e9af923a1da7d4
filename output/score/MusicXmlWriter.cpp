/*
 * Turns a finished song score into a partwise MusicXML 4.0 document: the header, the part list,
 * then the measures of one part after another. For each measure, PartWriter cuts every voice into
 * pieces with note values, decides the accidentals staff by staff, and only then writes the
 * voices, stepping back in time between them. Cursors, spellings, the key and the next mark are
 * carried from measure to measure, so measures must be written in ascending order. The text
 * gathers in an XmlText, which is either taken whole as a string or handed to a sink in portions.
 */
#include "output/score/MusicXmlWriter.h"

#include "output/score/NoteValues.h"
#include "output/score/SongScore.h"
#include "output/score/XmlText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kPieceBytes = 4 << 20;  // handed to a sink at a measure's end past this

// One written note (of every key of a chord), or rest, of a voice in a measure.
struct Piece {
    NoteValue m_Value;                    // m_Start counted from the start of the bar
    const ScoreChord* m_Chord = nullptr;  // null for a rest
    // A chord that is split into several values, or held over a barline, is joined by these two
    // flags; a middle piece has both.
    bool m_TieStart = false;
    bool m_TieStop = false;
    bool m_MeasureRest = false;
    size_t m_Pitch = 0;  // where its chord's keys are spelt in the stream's pitches
    const char* m_Beam1 = nullptr;
    const char* m_Beam2 = nullptr;
    bool m_TupletStart = false;
    bool m_TupletStop = false;
};

// A voice's pieces in one measure, with the spelt keys of its chords and which show an accidental.
struct Stream {
    const ScoreVoice* m_Voice = nullptr;
    bool m_Written = false;  // a second voice is written only where it plays
    std::vector<Piece> m_Pieces;
    // This list and m_Accidentals run in parallel: key k of a piece stands at its m_Pitch + k in
    // both. Both stay empty on a percussion staff, where nothing is spelt.
    std::vector<SpelledPitch> m_Pitches;
    std::vector<uint8_t> m_Accidentals;

    // Empties the stream for the next measure. The vectors are cleared and not remade, so they
    // keep the room they have grown to.
    void Clear(const ScoreVoice* voice)
    {
        m_Voice = voice;
        m_Written = false;
        m_Pieces.clear();
        m_Pitches.clear();
        m_Accidentals.clear();
    }
};

// Where a voice stands: the first chord that may still sound, and the spelling
// of the chord last spelt (a held chord keeps it into the next measures).
struct VoiceState {
    size_t m_Cursor = 0;
    // SIZE_MAX matches no chord index, so the first chord of the voice is spelt.
    size_t m_Spelt = SIZE_MAX;
    std::vector<SpelledPitch> m_Pitches;
};

// Index 0 gives "P1". The part list and the parts themselves both name a part through this
// function, since the two ids must agree.
std::string PartId(size_t index) { return "P" + std::to_string(index + 1); }

// A drum key passes its number plus one: key 38 in part P2 is "P2-I39". A pitched part has the
// single instrument 1.
std::string InstrumentId(const std::string& part, int instrument) { return part + "-I" + std::to_string(instrument); }

const char* AccidentalName(int alter)
{
    switch (alter) {
    case -2: return "flat-flat";
    case -1: return "flat";
    case 1: return "sharp";
    case 2: return "double-sharp";
    default: return "natural";
    }
}

// A number of 0 leaves out the staff number, for parts with one staff; a line of 0 leaves out the
// line, as for the percussion sign.
void WriteClef(XmlText& x, const char* sign, int line, int number, int octaveChange = 0)
{
    x.Open("clef", number > 0 ? XmlText::Attribute("number", number) : std::string());
    x.Element("sign", sign);
    if (line > 0)
        x.Element("line", line);
    if (octaveChange != 0)
        x.Element("clef-octave-change", octaveChange);
    x.Close("clef");
}

void WriteKey(XmlText& x, const ScoreKey& key)
{
    x.Open("key");
    x.Element("fifths", key.m_Fifths);
    x.Element("mode", key.m_Mode);
    x.Close("key");
}

// The metrum counts quarter notes, so the lower figure is fixed: a metrum of 3 is written as 3/4.
void WriteTime(XmlText& x, int metrum)
{
    x.Open("time");
    x.Element("beats", metrum);
    x.Element("beat-type", 4);
    x.Close("time");
}

// A rest has no chord and so is not beamable, which is what makes it part a beam in SetBeams.
bool Beamable(const Piece& p)
{
    return p.m_Chord && !p.m_MeasureRest && p.m_Value.m_Length < kBeat &&
           (std::strcmp(p.m_Value.m_Type, "eighth") == 0 || std::strcmp(p.m_Value.m_Type, "16th") == 0 ||
            std::strcmp(p.m_Value.m_Type, "32nd") == 0);
}

bool Flagged16th(const Piece& p)
{
    return std::strcmp(p.m_Value.m_Type, "16th") == 0 || std::strcmp(p.m_Value.m_Type, "32nd") == 0;
}

// Beams within each beat over notes not parted by a rest; a second beam over
// the sixteenths among them (a lone one gets a hook toward its neighbour).
void SetBeams(std::vector<Piece>& pieces)
{
    size_t i = 0;
    while (i < pieces.size()) {
        if (!Beamable(pieces[i])) {
            ++i;
            continue;
        }
        // Starts are counted from the start of the bar, so this division numbers the beats of the
        // bar, in a pickup too.
        const ScoreTime beat = pieces[i].m_Value.m_Start / kBeat;
        size_t k = i;
        while (k < pieces.size() && Beamable(pieces[k]) && pieces[k].m_Value.m_Start / kBeat == beat)
            ++k;
        // A note alone in its beat keeps its flag and gets no beam.
        if (k - i >= 2) {
            for (size_t n = i; n < k; ++n)
                pieces[n].m_Beam1 = n == i ? "begin" : n + 1 == k ? "end" : "continue";
            size_t r = i;
            while (r < k) {
                if (!Flagged16th(pieces[r])) {
                    ++r;
                    continue;
                }
                // The second beam covers each unbroken run of sixteenths or shorter. For an eighth
                // and two sixteenths, the first beam reads begin, continue, end, and the second
                // starts on the middle note and ends on the last.
                size_t s = r;
                while (s < k && Flagged16th(pieces[s]))
                    ++s;
                // A sixteenth before a dotted eighth is first in the group and hooks forward; one
                // after a dotted eighth hooks backward, since there is no note of the group behind
                // it to reach.
                if (s - r == 1)
                    pieces[r].m_Beam2 = r == i ? "forward hook" : "backward hook";
                else
                    for (size_t n = r; n < s; ++n)
                        pieces[n].m_Beam2 = n == r ? "begin" : n + 1 == s ? "end" : "continue";
                r = s;
            }
        }
        i = k;
    }
}

// A bracket over the triplet values of each beat.
void SetTuplets(std::vector<Piece>& pieces)
{
    size_t i = 0;
    while (i < pieces.size()) {
        if (!pieces[i].m_Value.m_Triplet) {
            ++i;
            continue;
        }
        // Rests count here, unlike for beams, so an eighth rest and two triplet eighths share one
        // bracket. The run holds at least the piece at i, so k - 1 is valid; a run of one piece
        // both starts and stops its bracket.
        const ScoreTime beat = pieces[i].m_Value.m_Start / kBeat;
        size_t k = i;
        while (k < pieces.size() && pieces[k].m_Value.m_Triplet && pieces[k].m_Value.m_Start / kBeat == beat)
            ++k;
        pieces[i].m_TupletStart = true;
        pieces[k - 1].m_TupletStop = true;
        i = k;
    }
}

// Writes one part from its first measure to its last, and is meant for a single Write, because its
// cursors only move forward. It keeps references to the output, the score and the part, so these
// must outlive it.
class PartWriter {
public:
    PartWriter(XmlText& x, const SongScore& score, const ScorePart& part, size_t index)
        : m_X(x),
          m_Score(score),
          m_Part(part),
          m_Id(PartId(index)),
          m_Voices(part.m_Voices.size()),
          m_Streams(part.m_Voices.size())
    {
    }

    void Write()
    {
        m_X.Open("part", XmlText::Attribute("id", m_Id));
        const ScoreMeasures& measures = m_Score.Measures();
        for (size_t i = 0; i < measures.Count(); ++i)
            WriteMeasure(i);
        // MusicXML wants at least one measure in a part, so a score without measures gets one bar
        // of rest.
        if (measures.Count() == 0)
            WriteEmptyMeasure();
        m_X.Close("part");
    }

private:
    bool Percussion() const { return m_Part.m_Kind == StaffKind::Percussion; }

    // Works without a ScoreMeasure: the null passed on stands for 4/4 and the default key, and the
    // rest lasts four beats to match.
    void WriteEmptyMeasure()
    {
        m_X.Open("measure", XmlText::Attribute("number", 1));
        WriteAttributes(nullptr, true);
        m_X.Open("note");
        m_X.Empty("rest", XmlText::Attribute("measure", "yes"));
        m_X.Element("duration", 4 * kBeat);
        m_X.Element("voice", 1);
        m_X.Close("note");
        WriteFinalBarline();
        m_X.Close("measure");
    }

    void WriteFinalBarline()
    {
        m_X.Open("barline", XmlText::Attribute("location", "right"));
        m_X.Element("bar-style", "light-heavy");
        m_X.Close("barline");
    }

    // Writes just what differs from the measure before. The first measure forces the key and time
    // out, whatever m_Key and m_Metrum start as; a percussion part has no key signature.
    void WriteAttributes(const ScoreMeasure* m, bool first)
    {
        const int metrum = m ? m->m_Metrum : 4;
        const ScoreKey key = m ? m_Score.KeyOf(m->m_Part).Key() : ScoreKey{};
        const bool keyChanges = !Percussion() && (first || !(key == m_Key));
        const bool timeChanges = first || metrum != m_Metrum;
        m_Key = key;
        m_Metrum = metrum;
        if (!keyChanges && !timeChanges)
            return;
        // The children follow the order the MusicXML schema sets: divisions, key, time, staves,
        // clef.
        m_X.Open("attributes");
        if (first)
            m_X.Element("divisions", kDivisionsPerBeat);
        if (keyChanges)
            WriteKey(m_X, key);
        if (timeChanges)
            WriteTime(m_X, metrum);
        // Staves and clefs are stated once and hold for the whole part. The kind of staff is asked
        // before the part's own clef, so m_Clef has no say for percussion or a grand staff, whose
        // two clefs are numbered by staff.
        if (first) {
            if (m_Part.Staves() == 2)
                m_X.Element("staves", 2);
            if (Percussion()) {
                WriteClef(m_X, "percussion", 0, 0);
            } else if (m_Part.m_Kind == StaffKind::Grand) {
                WriteClef(m_X, "G", 2, 1);
                WriteClef(m_X, "F", 4, 2);
            } else if (m_Part.m_Clef == ClefKind::Bass) {
                WriteClef(m_X, "F", 4, 0);
            } else if (m_Part.m_Clef == ClefKind::Treble8vb) {
                WriteClef(m_X, "G", 2, 0, -1);
            } else if (m_Part.m_Clef == ClefKind::Alto) {
                WriteClef(m_X, "C", 3, 0);
            } else {
                WriteClef(m_X, "G", 2, 0);
            }
        }
        m_X.Close("attributes");
    }

    // The voice's chords and rests in the measure, in bar time.
    void MakeStream(size_t voiceIndex, const ScoreMeasure& m, ScoreTime barStart, const std::vector<bool>& triplets)
    {
        const ScoreVoice& voice = m_Part.m_Voices[voiceIndex];
        Stream& stream = m_Streams[voiceIndex];
        stream.Clear(&voice);
        const ScoreTime from = m.m_Start;
        const ScoreTime to = m.m_Start + m.m_Length;
        VoiceState& state = m_Voices[voiceIndex];
        // Chords that ended by the start of this measure are passed for good. One that still
        // sounds holds the cursor, so the next measure finds it again.
        while (state.m_Cursor < voice.m_Chords.size() && voice.m_Chords[state.m_Cursor].m_End <= from)
            ++state.m_Cursor;
        ScoreTime pos = from;
        bool any = false;
        for (size_t c = state.m_Cursor; c < voice.m_Chords.size() && voice.m_Chords[c].m_Start < to; ++c) {
            const ScoreChord& chord = voice.m_Chords[c];
            // The chord is cut to the measure. In 4/4, one lasting from beat 3 to beat 6 gives
            // beats 3 to 4 in the first measure and 4 to 6 in the second.
            const ScoreTime s = std::max(chord.m_Start, from);
            const ScoreTime e = std::min(chord.m_End, to);
            // Skips chords without length, and those that ended before this measure but lie behind
            // a longer one at which the cursor stopped.
            if (e <= s)
                continue;
            any = true;
            if (s > pos)
                AddRests(stream, pos - barStart, s - barStart, m.m_Metrum, triplets);
            m_Values.clear();
            NoteValues(s - barStart, e - barStart, m.m_Metrum, triplets, m_Values);
            // A chord is spelt when first met and that spelling is reused in the next measure, so
            // a note tied over a key change keeps its name. For a chord begun earlier, -1 makes
            // Spell look up the part of its own start, which may not be this measure's.
            if (state.m_Spelt != c) {
                Spell(voice, c, chord.m_Start >= from ? m.m_Part : -1, state.m_Pitches);
                state.m_Spelt = c;
            }
            for (size_t v = 0; v < m_Values.size(); ++v) {
                Piece p;
                p.m_Value = m_Values[v];
                p.m_Chord = &chord;
                // The first value is tied back only if the chord began before this measure, and
                // the last is tied on only if it sounds past the measure's end; values in between
                // are tied both ways.
                p.m_TieStop = v > 0 || chord.m_Start < s;
                p.m_TieStart = v + 1 < m_Values.size() || chord.m_End > e;
                p.m_Pitch = stream.m_Pitches.size();
                // Each value gets its own copy of the keys, so it can have its own accidental
                // flags: a three-key chord split in two has its pieces at 0 and 3. The flags are
                // grown along with the pitches, as zeros.
                stream.m_Pitches.insert(stream.m_Pitches.end(), state.m_Pitches.begin(), state.m_Pitches.end());
                stream.m_Accidentals.resize(stream.m_Pitches.size(), 0);
                stream.m_Pieces.push_back(p);
            }
            pos = e;
        }
        // In a measure where the voice is silent, a lower voice is left unwritten, while another
        // voice gets a whole-measure rest so that the measure is filled.
        if (!any) {
            if (voice.m_Lower)
                return;
            Piece rest;
            rest.m_MeasureRest = true;
            rest.m_Value.m_Start = from - barStart;
            rest.m_Value.m_Length = m.m_Length;
            stream.m_Pieces.push_back(rest);
            stream.m_Written = true;
            return;
        }
        if (pos < to)
            AddRests(stream, pos - barStart, to - barStart, m.m_Metrum, triplets);
        // Must follow the last rest, since beams and brackets are found from neighbouring pieces.
        SetBeams(stream.m_Pieces);
        SetTuplets(stream.m_Pieces);
        stream.m_Written = true;
    }

    // Fills a gap given in bar time. The pieces keep a null chord, which is what marks them as
    // rests.
    void AddRests(Stream& stream, ScoreTime from, ScoreTime to, int metrum, const std::vector<bool>& triplets)
    {
        m_RestValues.clear();
        RestValues(from, to, metrum, triplets, m_RestValues);
        for (const NoteValue& v : m_RestValues) {
            Piece p;
            p.m_Value = v;
            stream.m_Pieces.push_back(p);
        }
    }

    // A chord spelt in the key of the part it starts in (`part`, or -1 to look it
    // up), against the chord symbol in force there; a single note also after the
    // direction its line goes on in.
    void Spell(const ScoreVoice& voice, size_t index, int part, std::vector<SpelledPitch>& pitches) const
    {
        const ScoreChord& chord = voice.m_Chords[index];
        pitches.clear();
        // Drum keys have no spelling; WritePiece takes their staff place from DrumNotationFor.
        if (Percussion())
            return;
        if (part < 0) {
            const ScoreMeasures& measures = m_Score.Measures();
            part = measures.At(measures.IndexAt(chord.m_Start)).m_Part;
        }
        const KeySpelling& key = m_Score.KeyOf(part);
        const ChordTones* tones = m_Score.ChordAt(part, chord.m_Start);
        int direction = 0;
        // The direction compares a lone note with the last key of the next chord: 60 followed by
        // 62 gives 1. It stays 0 for a chord of several keys, for the last chord of the voice and
        // for a repeated note.
        if (chord.m_Keys.size() == 1 && index + 1 < voice.m_Chords.size()) {
            const int next = voice.m_Chords[index + 1].m_Keys.back();
            direction = next > chord.m_Keys[0] ? 1 : next < chord.m_Keys[0] ? -1 : 0;
        }
        for (int k : chord.m_Keys)
            pitches.push_back(key.Spell(k, tones, direction));
    }

    // Accidentals of one staff, note by note in time: a note whose alteration
    // differs from what the signature or an earlier note of the bar gave its
    // letter and octave shows it; a tied-over note shows none.
    void SetAccidentals(int staff, const KeySpelling& key)
    {
        if (Percussion())
            return;
        m_Order.clear();
        // Takes every written voice on the staff, because an accidental in one voice also holds
        // for the other. Tied-over notes are left out, so they neither show an accidental nor
        // change what is in force.
        for (Stream& s : m_Streams)
            if (s.m_Written && s.m_Voice->m_Staff == staff)
                for (const Piece& p : s.m_Pieces)
                    if (p.m_Chord && !p.m_TieStop)
                        m_Order.push_back({p.m_Value.m_Start, &s, &p});
        // The voices were gathered one after another and must be merged by time. The stable sort
        // keeps voice order for notes that start together, so the earlier voice shows the
        // accidental.
        std::stable_sort(m_Order.begin(), m_Order.end(), [](const At& a, const At& b) { return a.m_Time < b.m_Time; });
        // alteration in force by letter and octave (-1..10)
        std::array<std::array<int, 12>, 7> state{};
        // The table starts afresh from the signature in every measure, as accidentals lapse at the
        // barline.
        for (int letter = 0; letter < 7; ++letter)
            state[static_cast<size_t>(letter)].fill(key.SignatureAlter(letter));
        for (const At& at : m_Order) {
            const Piece& p = *at.m_Piece;
            for (size_t k = 0; k < p.m_Chord->m_Keys.size(); ++k) {
                const SpelledPitch& sp = at.m_Stream->m_Pitches[p.m_Pitch + k];
                // The place in the string is the letter's number, as SignatureAlter counts it: C
                // is 0 and G is 4.
                const int letter = static_cast<int>(std::strchr("CDEFGAB", sp.m_Step) - "CDEFGAB");
                const size_t octave = static_cast<size_t>(std::clamp(sp.m_Octave + 1, 0, 11));
                int& inForce = state[static_cast<size_t>(letter)][octave];
                // With F sharp in the signature, an F natural shows a natural sign, a second F
                // natural in that octave shows nothing, and a following F sharp shows its sharp
                // again.
                if (sp.m_Alter != inForce) {
                    at.m_Stream->m_Accidentals[p.m_Pitch + k] = 1;
                    inForce = sp.m_Alter;
                }
            }
        }
    }

    void WriteMeasure(size_t index)
    {
        const ScoreMeasures& measures = m_Score.Measures();
        const ScoreMeasure& m = measures.At(index);
        std::string attributes = XmlText::Attribute("number", m.m_Number);
        if (m.m_Pickup)
            attributes += XmlText::Attribute("implicit", "yes");
        m_X.Open("measure", attributes);
        WriteAttributes(&m, index == 0);

        // A pickup is the end of its bar: its values are counted from where the bar would start.
        const ScoreTime barLength = ScoreTime{m.m_Metrum} * kBeat;
        // A one-beat pickup in 4/4 that starts at 0 has its bar start at minus three beats, so its
        // note stands at beat 3 of the bar. For a full measure the two starts are the same.
        const ScoreTime barStart = m.m_Start - (barLength - m.m_Length);
        std::vector<bool>& triplets = m_Triplets;
        triplets.assign(static_cast<size_t>(m.m_Metrum), false);
        for (int b = 0; b < m.m_Metrum; ++b)
            triplets[static_cast<size_t>(b)] = m_Part.m_Notes.IsTripletBeat(barStart / kBeat + b);

        // All voices are made before any accidental is set, since SetAccidentals looks across
        // voices and keeps pointers into their pieces.
        for (size_t v = 0; v < m_Part.m_Voices.size(); ++v)
            MakeStream(v, m, barStart, triplets);
        const KeySpelling& key = m_Score.KeyOf(m.m_Part);
        for (int staff = 1; staff <= m_Part.Staves(); ++staff)
            SetAccidentals(staff, key);

        // The marks of the measure go with the first voice, at their place in it.
        const std::vector<ScoreMark>& marks = m_Part.m_Marks;
        const ScoreTime end = m.m_Start + m.m_Length;
        bool first = true;
        for (const Stream& stream : m_Streams) {
            if (!stream.m_Written)
                continue;
            // Each written voice fills the whole measure with notes and rests, so going back by
            // the measure's length returns to its start for the next voice.
            if (!first) {
                m_X.Open("backup");
                m_X.Element("duration", m.m_Length);
                m_X.Close("backup");
            }
            // Stems go up and down only where two voices share the staff.
            bool shared = false;
            for (const Stream& other : m_Streams)
                if (&other != &stream && other.m_Written && other.m_Voice->m_Staff == stream.m_Voice->m_Staff)
                    shared = true;
            for (const Piece& p : stream.m_Pieces) {
                if (first) {
                    const ScoreTime pieceEnd = barStart + p.m_Value.m_Start + p.m_Value.m_Length;
                    // A mark is written before the piece during which it falls. If it comes one
                    // beat into a half note, it precedes that note with an offset of one beat.
                    // m_Mark runs on through the part, so the marks must be in order of time.
                    while (m_Mark < marks.size() && marks[m_Mark].m_Time < std::min(pieceEnd, end)) {
                        const ScoreTime offset =
                            std::max<ScoreTime>(0, marks[m_Mark].m_Time - (barStart + p.m_Value.m_Start));
                        WriteMark(marks[m_Mark], offset);
                        ++m_Mark;
                    }
                }
                WritePiece(p, stream, shared);
            }
            first = false;
        }
        if (index + 1 == measures.Count())
            WriteFinalBarline();
        m_X.Close("measure");
        // The text is handed on only between measures, so a portion can exceed the limit by up to
        // a measure.
        m_X.FlushIfOver(kPieceBytes);
    }

    // An offset of 0 is left out. The sound attribute makes the shift count for playback too,
    // which directions ask for because they may carry a tempo.
    void WriteOffset(ScoreTime offset, bool sound)
    {
        if (offset > 0)
            m_X.Element("offset", offset, sound ? XmlText::Attribute("sound", "yes") : std::string());
    }

    // Marks belong to the upper staff of a two-staff part; with one staff the element is not
    // needed.
    void WriteStaff()
    {
        if (m_Part.Staves() == 2)
            m_X.Element("staff", 1);
    }

    void WriteMark(const ScoreMark& mark, ScoreTime offset)
    {
        using Kind = ScoreMark::Kind;
        switch (mark.m_Kind) {
        // A chord symbol has an element of its own, harmony, and is not wrapped in a direction as
        // the other marks are.
        case Kind::Chord: WriteHarmony(*mark.m_Chord, offset); return;
        default: break;
        }
        const bool below = mark.m_Kind == Kind::Dynamics;
        m_X.Open("direction", XmlText::Attribute("placement", below ? "below" : "above"));
        m_X.Open("direction-type");
        switch (mark.m_Kind) {
        case Kind::Rehearsal: m_X.Element("rehearsal", mark.m_Text); break;
        case Kind::Metronome:
            m_X.Open("metronome");
            m_X.Element("beat-unit", "quarter");
            m_X.Element("per-minute", mark.m_Bpm);
            m_X.Close("metronome");
            break;
        case Kind::Dynamics:
            m_X.Open("dynamics");
            // The text itself becomes the element's name, as in an empty mf element, so it must be
            // a dynamics name that MusicXML knows.
            m_X.Empty(mark.m_Text);
            m_X.Close("dynamics");
            break;
        case Kind::Tempo:
            // Blank words carry the tempo: a bare sound element would be shown as
            // a metronome mark by MuseScore, at every step of a ritardando.
            m_X.Element("words", " ");
            break;
        default: {
            const bool style = mark.m_Text == "Swing" || mark.m_Text == "Straight";
            m_X.Element("words", mark.m_Text,
                        XmlText::Attribute(style ? "font-weight" : "font-style", style ? "bold" : "italic"));
            break;
        }
        }
        m_X.Close("direction-type");
        WriteOffset(offset, true);
        WriteStaff();
        // Whatever its kind, a direction with a positive tempo also sets the playback tempo.
        if (mark.m_Bpm > 0)
            m_X.Empty("sound", XmlText::Attribute("tempo", mark.m_Bpm));
        m_X.Close("direction");
    }

    void WriteHarmony(const ChordSymbol& chord, ScoreTime offset)
    {
        m_X.Open("harmony", XmlText::Attribute("print-frame", "no"));
        m_X.Open("root");
        m_X.Element("root-step", std::string(1, LetterName(chord.m_Root.m_Letter)));
        if (chord.m_Root.m_Alter != 0)
            m_X.Element("root-alter", chord.m_Root.m_Alter);
        m_X.Close("root");
        // The kind is for programs to read and the text is what is shown. A seventh over a
        // suspended fourth has the kind "dominant" and the text "7sus4", and the degrees below add
        // the 4 and take away the 3.
        m_X.Element("kind", chord.m_Kind, XmlText::Attribute("text", chord.m_Text));
        if (chord.m_HasBass) {
            m_X.Open("bass");
            m_X.Element("bass-step", std::string(1, LetterName(chord.m_Bass.m_Letter)));
            if (chord.m_Bass.m_Alter != 0)
                m_X.Element("bass-alter", chord.m_Bass.m_Alter);
            m_X.Close("bass");
        }
        for (const ChordDegree& d : chord.m_Degrees) {
            m_X.Open("degree");
            m_X.Element("degree-value", d.m_Value);
            m_X.Element("degree-alter", d.m_Alter);
            m_X.Element("degree-type", d.m_Type);
            m_X.Close("degree");
        }
        WriteOffset(offset, false);
        WriteStaff();
        m_X.Close("harmony");
    }

    void WritePiece(const Piece& p, const Stream& stream, bool shared)
    {
        const ScoreVoice& voice = *stream.m_Voice;
        // A rest goes through the loop once, as one note element without keys.
        const size_t keys = p.m_Chord ? p.m_Chord->m_Keys.size() : 1;
        for (size_t k = 0; k < keys; ++k) {
            m_X.Open("note");
            // This element makes the note sound together with the one before it, so time moves on
            // once for the whole chord.
            if (k > 0)
                m_X.Empty("chord");
            const int key = p.m_Chord ? p.m_Chord->m_Keys[k] : 0;
            if (!p.m_Chord) {
                m_X.Empty("rest", p.m_MeasureRest ? XmlText::Attribute("measure", "yes") : std::string());
            } else if (Percussion()) {
                const DrumNotation drum = DrumNotationFor(key);
                m_X.Open("unpitched");
                m_X.Element("display-step", std::string(1, drum.m_Step));
                m_X.Element("display-octave", drum.m_Octave);
                m_X.Close("unpitched");
            } else {
                const SpelledPitch& sp = stream.m_Pitches[p.m_Pitch + k];
                m_X.Open("pitch");
                m_X.Element("step", std::string(1, sp.m_Step));
                if (sp.m_Alter != 0)
                    m_X.Element("alter", sp.m_Alter);
                m_X.Element("octave", sp.m_Octave);
                m_X.Close("pitch");
            }
            m_X.Element("duration", p.m_Value.m_Length);
            // The tie elements are for playback; the tied elements under notations below draw the
            // curve. Both are written for each key of the chord.
            if (p.m_TieStop)
                m_X.Empty("tie", XmlText::Attribute("type", "stop"));
            if (p.m_TieStart)
                m_X.Empty("tie", XmlText::Attribute("type", "start"));
            // The id must be one that WritePartList declared, so a percussion part's m_DrumKeys
            // has to hold every key its chords use.
            if (p.m_Chord && Percussion())
                m_X.Empty("instrument", XmlText::Attribute("id", InstrumentId(m_Id, key + 1)));
            m_X.Element("voice", voice.m_Number);
            // A whole-measure rest was never given a note value, so it has a duration but no type
            // or dots.
            if (!p.m_MeasureRest) {
                m_X.Element("type", p.m_Value.m_Type);
                for (int d = 0; d < p.m_Value.m_Dots; ++d)
                    m_X.Empty("dot");
            }
            if (p.m_Chord && !Percussion() && stream.m_Accidentals[p.m_Pitch + k])
                m_X.Element("accidental", AccidentalName(stream.m_Pitches[p.m_Pitch + k].m_Alter));
            // Three notes in the time of two; the duration above is already the real, shortened
            // length.
            if (p.m_Value.m_Triplet) {
                m_X.Open("time-modification");
                m_X.Element("actual-notes", 3);
                m_X.Element("normal-notes", 2);
                m_X.Close("time-modification");
            }
            if (p.m_Chord && shared)
                m_X.Element("stem", voice.m_Lower ? "down" : "up");
            if (p.m_Chord && Percussion()) {
                const DrumNotation drum = DrumNotationFor(key);
                if (std::strcmp(drum.m_Notehead, "normal") != 0)
                    m_X.Element("notehead", drum.m_Notehead);
            }
            if (m_Part.Staves() == 2)
                m_X.Element("staff", voice.m_Staff);
            // Beams and tuplet brackets belong to the chord as a whole and are put on its first
            // note alone.
            if (k == 0) {
                if (p.m_Beam1)
                    m_X.Element("beam", p.m_Beam1, XmlText::Attribute("number", 1));
                if (p.m_Beam2)
                    m_X.Element("beam", p.m_Beam2, XmlText::Attribute("number", 2));
            }
            const bool tuplet = k == 0 && (p.m_TupletStart || p.m_TupletStop);
            if (p.m_TieStart || p.m_TieStop || tuplet) {
                m_X.Open("notations");
                if (p.m_TieStop)
                    m_X.Empty("tied", XmlText::Attribute("type", "stop"));
                if (p.m_TieStart)
                    m_X.Empty("tied", XmlText::Attribute("type", "start"));
                if (k == 0 && p.m_TupletStart)
                    m_X.Empty("tuplet", XmlText::Attribute("type", "start"));
                if (k == 0 && p.m_TupletStop)
                    m_X.Empty("tuplet", XmlText::Attribute("type", "stop"));
                m_X.Close("notations");
            }
            m_X.Close("note");
        }
    }

    XmlText& m_X;
    const SongScore& m_Score;
    const ScorePart& m_Part;
    std::string m_Id;
    // A sounding piece at its time in the bar, with the stream that holds its pitches and flags.
    // The pointers hold until the streams are refilled for the next measure.
    struct At {
        ScoreTime m_Time;
        Stream* m_Stream;
        const Piece* m_Piece;
    };

    // Kept from measure to measure, whereas the streams and lists below are refilled and are
    // members so that their memory is reused.
    std::vector<VoiceState> m_Voices;
    std::vector<Stream> m_Streams;  // by voice, the measure being written
    std::vector<NoteValue> m_Values;
    std::vector<NoteValue> m_RestValues;
    std::vector<At> m_Order;
    std::vector<bool> m_Triplets;  // by beat of the measure being written
    size_t m_Mark = 0;             // the next mark to write
    // The key and metrum of the measure before, against which WriteAttributes looks for changes.
    ScoreKey m_Key;
    int m_Metrum = 0;
};

// Scales MIDI's 0..127 to 0..100: 127 gives 100, and 64 gives 50.4, rounded to 50.
int Percent(int value) { return static_cast<int>(std::lround(std::clamp(value, 0, 127) * 100.0 / 127.0)); }

// Pan 0..127 (64 the middle) as degrees, -90 left to 90 right.
int PanDegrees(int pan) { return static_cast<int>(std::lround((std::clamp(pan, 0, 127) - 64) * 90.0 / 64.0)); }

void WriteMidiInstrument(XmlText& x, const std::string& id, const ScorePart& part, int unpitched)
{
    x.Open("midi-instrument", XmlText::Attribute("id", id));
    // Channels are held from 0 and written from 1. A channel outside 0..15 is left out.
    if (part.m_Channel >= 0 && part.m_Channel < 16)
        x.Element("midi-channel", part.m_Channel + 1);
    x.Element("midi-program", std::clamp(part.m_Program, 1, 128));
    if (unpitched > 0)
        x.Element("midi-unpitched", unpitched);
    x.Element("volume", Percent(part.m_Volume));
    // Pan 0 gives -90 and 64 gives 0, while 127 gives 88.6, rounded to 89, as there is one step
    // fewer on the right.
    x.Element("pan", PanDegrees(part.m_Pan));
    x.Close("midi-instrument");
}

void WritePartList(XmlText& x, const SongScore& score)
{
    x.Open("part-list");
    const std::vector<ScorePart>& parts = score.Parts();
    for (size_t i = 0; i < parts.size(); ++i) {
        const ScorePart& part = parts[i];
        const std::string id = PartId(i);
        x.Open("score-part", XmlText::Attribute("id", id));
        x.Element("part-name", part.m_Name);
        // A percussion part lists one instrument per drum key. Without any keys it takes the other
        // branch, so that it still has an instrument.
        if (part.m_Kind == StaffKind::Percussion && !part.m_DrumKeys.empty()) {
            for (int key : part.m_DrumKeys) {
                x.Open("score-instrument", XmlText::Attribute("id", InstrumentId(id, key + 1)));
                x.Element("instrument-name", GeneralMidiDrumName(key));
                x.Close("score-instrument");
            }
            // A second loop over the same keys, because MusicXML wants all score-instruments of a
            // part before its midi-instruments. The key goes out plus one, since midi-unpitched
            // counts from 1.
            for (int key : part.m_DrumKeys)
                WriteMidiInstrument(x, InstrumentId(id, key + 1), part, key + 1);
        } else {
            const std::string instrument = InstrumentId(id, 1);
            const char* name = GeneralMidiProgramName(part.m_Program);
            x.Open("score-instrument", XmlText::Attribute("id", instrument));
            // A program outside 1..128 has an empty name, and the part's own name stands in.
            x.Element("instrument-name", *name ? std::string(name) : part.m_Name);
            x.Close("score-instrument");
            WriteMidiInstrument(x, instrument, part, 0);
        }
        x.Close("score-part");
    }
    if (parts.empty()) {
        // A song without tracks is still a score: one empty part.
        x.Open("score-part", XmlText::Attribute("id", "P1"));
        x.Element("part-name", "Score");
        x.Close("score-part");
    }
    x.Close("part-list");
}

void Write(XmlText& x, const SongScore& score, const ScoreInfo& info)
{
    x.Line("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    x.Line(
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">");
    x.Open("score-partwise", XmlText::Attribute("version", "4.0"));
    if (!info.m_Title.empty()) {
        x.Open("work");
        x.Element("work-title", info.m_Title);
        x.Close("work");
    }
    x.Open("identification");
    if (!info.m_Composer.empty())
        x.Element("creator", info.m_Composer, XmlText::Attribute("type", "composer"));
    x.Open("encoding");
    x.Element("software", "Kantrix");
    x.Close("encoding");
    x.Close("identification");
    WritePartList(x, score);

    const std::vector<ScorePart>& parts = score.Parts();
    for (size_t i = 0; i < parts.size(); ++i)
        PartWriter(x, score, parts[i], i).Write();
    // Supplies the part that WritePartList declared as P1 for a song without tracks: a single
    // voice with no chords.
    if (parts.empty()) {
        ScorePart silent;
        silent.m_Voices.resize(1);
        PartWriter(x, score, silent, 0).Write();
    }
    x.Close("score-partwise");
}

}  // namespace

std::string WriteMusicXml(const SongScore& score, const ScoreInfo& info)
{
    XmlText x;
    Write(x, score, info);
    return x.Take();
}

void WriteMusicXml(const SongScore& score, const ScoreInfo& info, const XmlText::Sink& sink)
{
    XmlText x(sink);
    Write(x, score, info);
    // Hands over what has gathered since the last full portion; without this the end of the
    // document would not reach the sink.
    x.Flush();
}

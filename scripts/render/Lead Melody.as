// The lead voice: plays the part's (ornamented) melody events as notes,
// bound to each other inside a phrase and breathing where a sentence or the
// part ends (see Sounding), shaped by the beat (accents on the downbeat), by the arrangement hint
// (the alternative voice softer and more legato, the chorus stronger), by
// the line (high notes a little louder than low ones) and, with
// "humanize", by small seeded changes of velocity and timing.
// Parts with the hint "No Melody" (0) stay silent.
//
// Parameters: "humanize" 0..1 (default 0.3), "velocity" (default 96),
// "legato" 0.5..1 (default 0.9: how closely bound notes follow each other),
// "swing" 0..1 (0 straight, 1 triplet eighths),
// "registers" twelve digits, the octave shift per key (see Lift).
// Every note lies inside the track's instrument range (GetProgramRange).

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Plays the melody, silent in parts with the No Melody hint; reads \"velocity\", \"legato\", \"swing\", "
           "\"registers\" and \"humanize\" (seeded velocity and timing variation).";
}

int g_Metrum = 4;

double Beats(Time t)
{
    return t.m_Bar * g_Metrum + t.m_Pos;
}

Time At(double beat)
{
    if (beat < 0)
        return CreateTime(0, beat);
    int bar = int(beat / g_Metrum);
    return CreateTime(bar, beat - bar * g_Metrum);
}

double Param(RenderPart@ part, const string &in key, double fallback)
{
    string value = part.GetParam(key);
    return value.length() == 0 ? fallback : value.toFloat();
}

int Floor(double v)
{
    int i = int(v);
    return (v < 0 && double(i) != v) ? i - 1 : i;
}

// Swung eighths: the second eighth of a beat comes late.
double Swing(double beat, double swing)
{
    int whole = Floor(beat);
    if (beat - whole == 0.5)
        return whole + 0.5 + swing / 6.0;
    return beat;
}

// The octaves a key's melody is moved by: the "registers" parameter holds
// one digit per tonic pitch class (0 down one, 1 none, 2 up one), so that
// the arrangement can keep the sections of a song in one register.
int Lift(RenderPart@ part)
{
    string registers = part.GetParam("registers");
    if (registers.length() != 12)
        return 0;
    int digit = int(registers[uint(part.ComputePitch(0) % 12)]) - 48;
    if (digit < 0 || digit > 2)
        return 0;
    return 12 * (digit - 1);
}

// The lead's register: MIDI 55..96, narrowed to what the track's
// instrument can play (the library's range table, GetProgramRange).
int g_Bottom = 55;
int g_Top = 96;

void ReadRange(RenderPart@ part)
{
    int lowest, highest, comfortLow, comfortHigh;
    GetProgramRange(part.GetProgram(), lowest, highest, comfortLow, comfortHigh);
    g_Bottom = lowest > 55 ? lowest : 55;
    g_Top = highest < 96 ? highest : 96;
    if (g_Top - g_Bottom < 12)
        g_Top = g_Bottom + 12;
}

// Keeps the melody inside the lead's register by whole octaves.
int Register(RenderPart@ part, int pitch)
{
    for (int k = 0; k < 10 && part.ComputePitch(pitch) < g_Bottom; k++)
        pitch += 12;
    for (int k = 0; k < 10 && part.ComputePitch(pitch) > g_Top; k++)
        pitch -= 12;
    return pitch;
}

// ---- phrasing ---------------------------------------------------------------
// Inside a phrase the tune is bound: each note lasts up to the next one, less
// a release that "legato" sets (so a note still sounds its written value).
// Where a phrase ends inside a sentence the last note is held over the
// empty beat up to a quick catch breath; where a sentence or the part ends
// the tune breathes: the note before the breath keeps its written end, or
// gives up an eighth when the next note follows at once.

double g_PhraseStart = 0;  // where the phrase of the note last asked about begins, in beats
double g_PhraseEnd = 0;    // and where it ends
bool g_Breath = true;      // whether the tune breathes there
bool g_PhraseKnown = false;

// The phrase that a note starting at `beat` belongs to: a note in the last
// beat of a phrase is the next phrase's pick-up. (The notes are asked about
// in time order, mostly: the phrase found last is kept.)
void FindPhrase(UniquePart@ unique, double beat)
{
    if (g_PhraseKnown && beat >= g_PhraseStart - 1 && beat < g_PhraseEnd - 1)
        return;
    g_PhraseKnown = true;
    double at = 0;
    g_PhraseStart = -1e9;
    g_PhraseEnd = 1e9;
    g_Breath = true;
    int sentences = unique.GetSentences();
    for (int s = 0; s < sentences; s++) {
        Sentence@ sentence = unique.GetSentence(s);
        int phrases = sentence.GetPhrases();
        for (int p = 0; p < phrases; p++) {
            double end = at + sentence.GetPhrase(p).GetBars() * g_Metrum;
            if (beat < end - 1) {
                g_PhraseStart = at;
                g_PhraseEnd = end;
                g_Breath = p == phrases - 1;
                return;
            }
            at = end;
        }
    }
}

double g_Until = 0;   // the latest end the note last measured may have

// How long a note (from `start` to `end`, swung) sounds before the next,
// which starts at `next` (unswung; -1000: the part ends after it); sets
// g_Until.
double Sounding(UniquePart@ unique, double next, double start, double end, double legato, double swing)
{
    double release = 0.01 + (1 - legato) * 0.15;
    g_Until = end;
    if (next != -1000) {
        double following = Swing(next, swing);
        FindPhrase(unique, start);
        bool samePhrase = following < g_PhraseEnd - 1;
        if (samePhrase) {
            if (following - end < 0.5)
                g_Until = following;
        } else if (g_Breath) {
            if (following - end < 0.5)
                g_Until = following - 0.5;
        } else if (following - end <= 1.5) {
            g_Until = following - 0.25;
        }
    }
    double length = g_Until - start - release;
    if (length < (end - start) / 2)
        length = (end - start) / 2;
    if (g_Until < start + length)
        g_Until = start + length;
    return length;
}

// ---- returns ----------------------------------------------------------------
// A section that comes back is phrased anew each time ("return", from the
// arrangement: 0 the first time it is heard, 1 the first return ...): bar
// by bar one of the changes a player makes to a tune that comes round
// again, each kept where it leaves the harmony and the other voices alone
// (nothing sounding against a new chord, only quick steps off the beat):
//   divide     a note of two beats or more is struck again on its second beat
//   push       a note on a strong beat comes an eighth early, taken from a
//              long note before it, where it belongs to the chord sounding
//   tie        a note repeated across a beat is held instead
//   neighbour  a note of three beats or more turns to the step above it off
//              the beat, and back
//   passing    a dotted quarter falling a third steps through the tone
//              between, one before a rising third or more steps down first
//   dot        two quarters on one chord become a dotted quarter and an eighth,
//              only in a return whose part has the settings of an earlier one
//              ("retold": the ornaments, which read those, cannot tell it apart)
// (neighbour and passing, like divide, leave a quarter where there was none:
// the tune keeps its main note value)
// and every other return or so (every other retold one) lies an octave
// higher, where the instrument and the line's top (MIDI 91) allow it.

// The changes are kept as one character per event of the part (none of
// them touching another's notes): '.' none, 'd' divide, 'p' push, 't' tie
// with the next event, 'n' neighbour, 's' passing, 'o' dot with the next
// event. Events are read in place, so that no note has to be copied.
string g_Change = "";

int Mix(int k, int b)
{
    uint h = uint(k) * 2654435761 + uint(b + 7) * 2246822519;
    h ^= h >> 13;
    h *= 3266489917;
    h ^= h >> 16;
    return int(h % 1000);
}

int PitchClass(int v)
{
    return (v % 12 + 12) % 12;
}

// Whether a pitch belongs to the chord in force at a beat.
bool InChord(RenderPart@ part, int pitch, double beat)
{
    if (part.GetHarmonicEvents() <= 0)
        return false;
    int h = part.GetHarmonic(At(beat));
    int components = part.GetHarmonicComponents(h);
    for (int n = 0; n < components; n++)
        if (PitchClass(part.GetHarmonicEventPitch(h, n) - pitch) == 0)
            return true;
    return false;
}

// Whether the same chord holds from one beat to another.
bool SameChord(RenderPart@ part, double from, double to)
{
    return part.GetHarmonicEvents() <= 0 || part.GetHarmonic(At(from)) == part.GetHarmonic(At(to - 0.01));
}

bool OnTheBeat(double beat)
{
    return beat == double(Floor(beat));
}

bool Strong(double beat)
{
    double inBar = beat - Floor(beat / g_Metrum) * g_Metrum;
    return inBar == 0 || (g_Metrum == 4 && inBar == 2);
}

bool SamePhrase(UniquePart@ unique, double a, double b)
{
    FindPhrase(unique, a);
    double end = g_PhraseEnd;
    FindPhrase(unique, b);
    return g_PhraseEnd == end;
}

int Code(int i)
{
    return (i < 0 || i >= int(g_Change.length())) ? 46 : int(g_Change[uint(i)]);
}

// Whether events i - 1 to i + 1 are still as written (a change keeps to
// notes no other change touches).
bool Free(int i)
{
    return Code(i - 1) == 46 && Code(i) == 46 && Code(i + 1) == 46;
}

// The change of `kind` (the characters "dptnso") that fits event i, or
// whether it fits.
bool Fits(RenderPart@ part, UniquePart@ unique, int i, int kind, double to)
{
    int events = part.GetEvents();
    double s = Beats(part.GetEventStart(i));
    double e = Beats(part.GetEventEnd(i));
    double length = e - s;
    bool hasNext = i + 1 < events;
    double ns = hasNext ? Beats(part.GetEventStart(i + 1)) : 0;
    double ne = hasNext ? Beats(part.GetEventEnd(i + 1)) : 0;
    int pitch = part.GetEventPitch(i);
    int np = hasNext ? part.GetEventPitch(i + 1) : 0;
    if (kind == 100)        // divide: struck again on its second beat, on the same chord
        return OnTheBeat(s) && length >= 2 && OnTheBeat(e) && SameChord(part, s, s + 1.01);
    if (kind == 112) {      // push: an eighth early, the long note before giving up its end
        if (i == 0 || !Strong(s))
            return false;
        double bs = Beats(part.GetEventStart(i - 1));
        double be = Beats(part.GetEventEnd(i - 1));
        return be == s && be - bs >= 1.5 && InChord(part, pitch, s - 0.5) && SamePhrase(unique, bs, s);
    }
    if (kind == 116)        // tie: the repeated note held
        return hasNext && np == pitch && ns == e && ns < to;
    if (kind == 110)        // neighbour: the step above sounds in the eighth before the note's second beat
        return OnTheBeat(s) && length >= 3 && OnTheBeat(e);
    if (kind == 115) {      // passing or falling: the end of a dotted quarter steps down before the next note
        if (!hasNext || !OnTheBeat(s) || length != 1.5 || ns != e)
            return false;
        int below = part.AlignPitch(pitch, -1);
        return below < pitch && ((pitch - np >= 3 && pitch - np <= 4 && below > np) || np - pitch >= 3);
    }
    // dot: two quarters on one chord become long-short
    return hasNext && OnTheBeat(s) && length == 1 && ns == e && ne - ns == 1 && ns < to && SameChord(part, s, ne);
}

// The nth event of bar b that change `kind` fits (n counted from 0) is
// marked; for n < 0 only the number of them is answered.
int Change(RenderPart@ part, UniquePart@ unique, int kind, int b, int nth)
{
    double from = b * g_Metrum;
    double to = from + g_Metrum;
    int fits = 0;
    int events = part.GetEvents();
    for (int i = 0; i < events; i++) {
        double s = Beats(part.GetEventStart(i));
        if (s >= to)
            break;
        if (s < from || !Free(i) || !Fits(part, unique, i, kind, to))
            continue;
        if (fits++ == nth) {
            g_Change[uint(i)] = kind;
            return 1;
        }
    }
    return nth < 0 ? fits : 0;
}

// The part's events phrased anew for return k (into g_Change): in every
// bar one of the changes that fit it, the returns of a section taking them
// in turn (the first return the change a bar's number picks, the next one
// the change after it ...), so that each return differs from the first
// hearing and, where a bar allows it, from the other returns; every other
// bar or so a second change. Dotting is offered only to a retold return.
void Rephrase(RenderPart@ part, UniquePart@ unique, int k, bool retold)
{
    int events = part.GetEvents();
    g_Change = "";
    g_Change.resize(uint(events));
    for (int i = 0; i < events; i++)
        g_Change[uint(i)] = 46;
    g_Event = 0;
    g_Piece = -1;
    if (k <= 0)
        return;
    string kinds = retold ? "dptnso" : "dptns";
    for (int b = part.GetStartBar(); b < part.GetEndBar(); b++) {
        int changes = Mix(k, b) % 2 == 0 ? 2 : 1;
        for (int c = 0; c < changes; c++) {
            int total = 0;
            for (uint a = 0; a < kinds.length(); a++)
                total += Change(part, unique, kinds[a], b, -1);
            if (total == 0)
                break;
            int pick = (Mix(c, b) + (k - 1) * (c + 1)) % total;
            for (uint a = 0; a < kinds.length(); a++) {
                int fits = Change(part, unique, kinds[a], b, -1);
                if (pick < fits) {
                    Change(part, unique, kinds[a], b, pick);
                    break;
                }
                pick -= fits;
            }
        }
    }
}

// ---- the notes of an event, as phrased -----------------------------------
// An event sounds as one note, or as two or three where a change divides
// it, or not at all where it is tied to the one before. Piece j of event i
// sets g_From, g_To (unswung beats) and g_Pitch.

double g_From = 0;
double g_To = 0;
int g_Pitch = 0;

int Pieces(int i)
{
    if (Code(i - 1) == 116)
        return 0;   // held on by the note before
    int code = Code(i);
    if (code == 100 || code == 115)
        return 2;
    if (code == 110)
        return 3;
    return 1;
}

void Piece(RenderPart@ part, int i, int j)
{
    int code = Code(i);
    double s = Beats(part.GetEventStart(i));
    double e = Beats(part.GetEventEnd(i));
    int pitch = part.GetEventPitch(i);
    if (code == 116)
        e = Beats(part.GetEventEnd(i + 1));
    if (code == 112)
        s -= 0.5;
    if (Code(i + 1) == 112 || (code == 116 && Code(i + 2) == 112))
        e -= 0.5;
    if (code == 111)
        e += 0.5;
    if (Code(i - 1) == 111)
        s += 0.5;
    g_From = s;
    g_To = e;
    g_Pitch = pitch;
    if (code == 100) {
        double at = Beats(part.GetEventStart(i)) + 1;
        if (j == 0) g_To = at; else g_From = at;
    } else if (code == 115) {
        if (j == 0) g_To = e - 0.5; else { g_From = e - 0.5; g_Pitch = part.AlignPitch(pitch, -1); }
    } else if (code == 110) {
        double at = Beats(part.GetEventStart(i));
        if (j == 0) {
            g_To = at + 1.5;
        } else if (j == 1) {
            g_From = at + 1.5;
            g_To = at + 2;
            g_Pitch = part.AlignPitch(pitch, 1);
        } else {
            g_From = at + 2;
        }
    }
}

// The piece being played: piece g_Piece of event g_Event.
int g_Event = 0;
int g_Piece = -1;

// Moves on to the next piece that sounds; false after the part's last.
bool NextPiece(RenderPart@ part)
{
    int events = part.GetEvents();
    g_Piece++;
    while (g_Event < events && g_Piece >= Pieces(g_Event)) {
        g_Event++;
        g_Piece = 0;
    }
    return g_Event < events;
}

// The start (unswung) of the piece after piece j of event i, or -1000 when
// it is the part's last.
double NextStart(RenderPart@ part, int i, int j)
{
    if (Code(i) == 46 && Code(i + 1) == 46 && i + 1 < part.GetEvents())
        return Beats(part.GetEventStart(i + 1));   // neither changed
    if (j + 1 < Pieces(i)) {
        Piece(part, i, j + 1);
        return g_From;
    }
    int events = part.GetEvents();
    for (int n = i + 1; n < events; n++)
        if (Pieces(n) > 0) {
            Piece(part, n, 0);
            return g_From;
        }
    return -1000;
}

// Whether return k lies an octave higher.
bool Lifted(int k)
{
    return k > 0 && Mix(k, -3) % 2 == 0;
}

void Render(RenderPart@ part)
{
    int hint = part.GetArrHint();
    if (hint == 0)
        return;
    g_Metrum = part.GetUniquePart().GetMetrum();
    double humanize = Param(part, "humanize", 0.3);
    double legato = Param(part, "legato", 0.9);
    double swing = Param(part, "swing", 0);
    int base = int(Param(part, "velocity", 96));
    if (hint == 2) {
        base -= 12;
        legato = legato + (1 - legato) / 2;
    } else if (hint == 3) {
        base += 8;
    }

    ReadRange(part);
    UniquePart@ unique = part.GetUniquePart();
    int lift = Lift(part);
    int events = part.GetEvents();
    g_PhraseKnown = false;
    int again = int(Param(part, "return", 0));
    bool retold = part.GetParam("retold") == "1";
    Rephrase(part, unique, again, retold);
    // The whole line moves an octave when that brings it inside the
    // instrument's range: a note moved alone breaks the line.
    int low = 1000, high = -1000;
    for (int i = 0; i < events; i++) {
        int midi = part.ComputePitch(part.GetEventPitch(i) + lift);
        if (midi < low) low = midi;
        if (midi > high) high = midi;
    }
    if (high > g_Top && low - 12 >= g_Bottom)
        lift -= 12;
    else if (low < g_Bottom && high + 12 <= g_Top)
        lift += 12;
    else if ((Lifted(again) || (retold && again % 2 == 1)) && high + 12 <= g_Top && high + 12 <= 91)
        lift += 12;
    // A singer leans into the high notes of a line and eases off the low
    // ones: the velocity follows the pitch around the part's middle.
    double middle = 0;
    for (int i = 0; i < events; i++)
        middle += part.GetEventPitch(i);
    if (events > 0)
        middle /= events;
    while (NextPiece(part)) {
        double following = NextStart(part, g_Event, g_Piece);
        Piece(part, g_Event, g_Piece);
        int tone = g_Pitch;
        double start = Swing(g_From, swing);
        double end = Swing(g_To, swing);
        if (end <= start)
            continue;
        double length = Sounding(unique, following, start, end, legato, swing);

        int velocity = base;
        double inBar = start - Floor(start / g_Metrum) * g_Metrum;
        if (inBar == 0)
            velocity += 8;
        else if (inBar != double(Floor(inBar)))
            velocity -= 6;
        double lean = (tone - middle) * 0.6;
        if (lean > 7) lean = 7;
        if (lean < -7) lean = -7;
        velocity += int(lean);
        int spread = int(humanize * 12);
        velocity += RndInt(-spread, spread);
        if (velocity < 20) velocity = 20;
        if (velocity > 127) velocity = 127;
        double delay = RndFloat(0, humanize * 0.03);
        // A very short note still ends before the next one begins when it comes late.
        if (start + delay + length > g_Until)
            delay = g_Until - start - length;

        int pitch = Register(part, tone + lift);
        part.AddNote(At(start + delay), At(start + delay + length), pitch, velocity);
    }
}

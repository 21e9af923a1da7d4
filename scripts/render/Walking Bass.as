// A walking bass in quarter notes: the root on the first beat of each
// chord, then steps of the part's scale (AlignPitch) towards a note a step
// above or below the next chord's root, which it reaches on the beat before
// the change (from the side the tune is not on, so the two never step into
// the root in octaves). A tone that would move in parallel fifths or
// octaves with the tune, or rub a semitone against it (or, passing, against
// the chord), gives way to the other side or a chord tone. In "two" feel (the default at very fast tempos) it plays
// half notes on roots and fifths instead.
//
// Parameters: "feel" four | two (default four, two above 190 bpm),
// "velocity" (default 84), "humanize" 0..1 (default 0.3).
// "ending" 1 marks the song's last part: its final chord is held as one
// sound instead of the figure.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A walking bass: roots on chord changes, scale steps in between and a step approach to each next root, "
           "in MIDI 28..55; reads \"feel\" (four or two), \"velocity\", \"humanize\" and \"ending\".";
}

int g_Metrum = 4;
int g_Last = 40;
int g_LastPitch = 0;   // the last note as a semitone
double g_Humanize = 0.3;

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

int Abs(int v)
{
    return v < 0 ? -v : v;
}

// The walking register: MIDI 28..55 (roots placed up to 52), inside the
// instrument's comfortable range (GetProgramRange).
int g_Low = 28;
int g_High = 55;
int g_RootHigh = 52;

void ReadRange(RenderPart@ part)
{
    int lowest, highest, comfortLow, comfortHigh;
    GetProgramRange(part.GetProgram(), lowest, highest, comfortLow, comfortHigh);
    g_Low = comfortLow > 28 ? comfortLow : 28;
    g_High = comfortHigh < 55 ? comfortHigh : 55;
    if (g_High < g_Low + 14) g_High = g_Low + 14;
    g_RootHigh = g_High - 3;
}

int Place(RenderPart@ part, int pitch, int near)
{
    pitch = Fold(part, pitch);
    int best = pitch;
    for (int k = -2; k <= 2; k++) {
        int candidate = pitch + 12 * k;
        int midi = part.ComputePitch(candidate);
        if (midi < g_Low || midi > g_RootHigh)
            continue;
        if (Abs(midi - near) < Abs(part.ComputePitch(best) - near))
            best = candidate;
    }
    return best;
}

int Fold(RenderPart@ part, int pitch)
{
    for (int k = 0; k < 10 && part.ComputePitch(pitch) > g_High; k++)
        pitch -= 12;
    for (int k = 0; k < 10 && part.ComputePitch(pitch) < g_Low; k++)
        pitch += 12;
    return pitch;
}

void Note(RenderPart@ part, double from, double to, int pitch, int velocity)
{
    if (to - from < 0.05)
        return;
    pitch = Fold(part, pitch);
    int spread = int(g_Humanize * 10);
    int v = velocity + RndInt(-spread, spread);
    if (v < 20) v = 20;
    double delay = RndFloat(0, g_Humanize * 0.02);
    part.AddNote(At(from + delay), At(to), pitch, v);
    g_Last = part.ComputePitch(pitch);
    g_LastPitch = pitch;
    Sounded(part, pitch, from);
}

// The melody's semitone sounding at a beat, or -100 where it rests.
int MelodyAt(RenderPart@ part, double beat)
{
    // The last event sounding then: the latest start at or before it first.
    double at = beat + 0.01;
    int i = g_TuneInOrder ? FirstStartAfter(part, at) : part.GetEvents();
    while (--i >= 0) {
        double start = Beats(part.GetEventStart(i));
        if (EndedBefore(start, at))
            break;
        if (start <= at && at < Beats(part.GetEventEnd(i)))
            return part.GetEventPitch(i);
    }
    return -100;
}

bool SameClass(int a, int b)
{
    return ((a - b) % 12 + 12) % 12 == 0;
}

// ---- the tune's events ----------------------------------------------------
// The searches below run for every chord and note. Where the part's events
// lie in time order (as the shipped stages write them), they start from the
// events in question instead of walking the list from the first one each
// time, which made a long song slow to render.

bool g_TuneInOrder = true;
double g_TuneLongest = 0;  // no event lasts longer, in beats
// The searches of one part move forward a little at a time, mostly: each
// one walks from where the last one stopped.
int g_TuneCursor = 0;

void ReadTune(RenderPart@ part)
{
    g_TuneInOrder = true;
    g_TuneLongest = 0;
    g_TuneCursor = 0;
    g_TuneAsked = false;
    g_WindowAsked = false;
    double previous = 0;
    int events = part.GetEvents();
    for (int i = 0; i < events; i++) {
        double start = Beats(part.GetEventStart(i));
        double length = Beats(part.GetEventEnd(i)) - start;
        // A start or length that is not a number leaves the list unordered.
        if (!(start == start) || !(length == length) || (i > 0 && !(start >= previous)))
            g_TuneInOrder = false;
        if (length > g_TuneLongest)
            g_TuneLongest = length;
        previous = start;
    }
}

// In time order: the first event that starts after `beat` (or the count).
int FirstStartAfter(RenderPart@ part, double beat)
{
    int i = g_TuneCursor;
    while (i > 0 && Beats(part.GetEventStart(i - 1)) > beat)
        i--;
    int events = part.GetEvents();
    while (i < events && Beats(part.GetEventStart(i)) <= beat)
        i++;
    g_TuneCursor = i;
    return i;
}

// In time order: the first event that starts at or after `beat` (or the count).
int FirstStartFrom(RenderPart@ part, double beat)
{
    int i = g_TuneCursor;
    while (i > 0 && Beats(part.GetEventStart(i - 1)) >= beat)
        i--;
    int events = part.GetEvents();
    while (i < events && Beats(part.GetEventStart(i)) < beat)
        i++;
    g_TuneCursor = i;
    return i;
}

// In time order: whether an event starting at `start`, and every one before
// it, has ended before `beat` (one beat to spare for rounding).
bool EndedBefore(double start, double beat)
{
    return g_TuneInOrder && start + g_TuneLongest + 1 <= beat;
}

// ---- outer voices ---------------------------------------------------------
// The bass and the tune (the part's melody events, where the tune is played)
// should not move the same way into a fifth or an octave, parallel or
// direct: where the tune strikes a note as the bass moves, the bass takes
// another tone, moves against the tune or holds. Nor should the two rub a
// semitone against each other.

int g_BassBefore = -1000;  // the bass's last note, as a MIDI note
int g_PrevLead = -1000;    // the tune's semitone at the last common attack
int g_PrevBass = -1000;    // the bass there, as a MIDI note and as a semitone
int g_PrevBassPitch = 0;

int PitchClass(int v)
{
    return (v % 12 + 12) % 12;
}

// The tune's semitone starting at a beat, or -1000. The rules below ask
// about one beat for several tones in turn: the last answer is kept.
bool g_TuneAsked = false;
double g_TuneAskedAt = 0;
int g_TuneAnswer = -1000;

int TuneStartingAt(RenderPart@ part, double beat)
{
    if (part.GetArrHint() == 0 || beat < 0)
        return -1000;
    if (g_TuneAsked && beat == g_TuneAskedAt)
        return g_TuneAnswer;
    int answer = -1000;
    int events = part.GetEvents();
    for (int i = g_TuneInOrder ? FirstStartAfter(part, beat - 0.05) : 0; i < events; i++) {
        double start = Beats(part.GetEventStart(i));
        if (start > beat - 0.05 && start < beat + 0.05) {
            answer = part.GetEventPitch(i);
            break;
        }
        if (g_TuneInOrder)
            break;  // the later ones start later still
    }
    g_TuneAsked = true;
    g_TuneAskedAt = beat;
    g_TuneAnswer = answer;
    return answer;
}

// Whether a bass tone rubs a semitone (or a major seventh) against a tune
// note sounding at any time from `from` to `to`. The pitch classes sounding
// in the window last asked about are kept, as twelve flags ('1' for a class).
bool g_WindowAsked = false;
double g_WindowFrom = 0;
double g_WindowTo = 0;
string g_WindowClasses = "000000000000";

bool RubsTune(RenderPart@ part, int pitch, double from, double to)
{
    if (part.GetArrHint() == 0)
        return false;
    if (!g_WindowAsked || from != g_WindowFrom || to != g_WindowTo) {
        g_WindowAsked = true;
        g_WindowFrom = from;
        g_WindowTo = to;
        g_WindowClasses = "000000000000";
        // The events that start before `to`, the latest first.
        int i = g_TuneInOrder ? FirstStartFrom(part, to - 0.01) : part.GetEvents();
        while (--i >= 0) {
            double start = Beats(part.GetEventStart(i));
            if (EndedBefore(start, from + 0.01))
                break;
            if (start < to - 0.01 && Beats(part.GetEventEnd(i)) > from + 0.01)
                g_WindowClasses[uint(PitchClass(part.GetEventPitch(i)))] = 49;
        }
    }
    return g_WindowClasses[uint(PitchClass(pitch + 1))] == 49 || g_WindowClasses[uint(PitchClass(pitch - 1))] == 49;
}

// The tune's semitone sounding just before a beat: that of the latest
// event starting before it, or -1000.
int TuneBefore(RenderPart@ part, double beat)
{
    if (g_TuneInOrder) {
        int i = FirstStartFrom(part, beat - 0.05);
        return i > 0 ? part.GetEventPitch(i - 1) : -1000;
    }
    int answer = -1000;
    double latest = -1e9;
    int events = part.GetEvents();
    for (int i = 0; i < events; i++) {
        double start = Beats(part.GetEventStart(i));
        if (start < beat - 0.05 && start > latest) {
            latest = start;
            answer = part.GetEventPitch(i);
        }
    }
    return answer;
}

// Whether a bass tone at a beat would move the same way as the tune into a
// fifth or an octave with it (the tune striking a note there, both voices
// moving), or would repeat the fifth or octave of the last common attack
// with both voices moving.
bool Parallel(RenderPart@ part, int pitch, double beat)
{
    int tune = TuneStartingAt(part, beat);
    if (tune == -1000 || g_BassBefore == -1000)
        return false;
    int interval = PitchClass(tune - pitch);
    if (interval != 0 && interval != 7)
        return false;
    int midi = part.ComputePitch(pitch);
    if (g_PrevLead != -1000 && tune != g_PrevLead && midi != g_PrevBass &&
        interval == PitchClass(g_PrevLead - g_PrevBassPitch))
        return true;
    int before = TuneBefore(part, beat);
    if (before == -1000 || before == tune || midi == g_BassBefore)
        return false;
    return (tune > before) == (midi > g_BassBefore);
}

// Remembers a bass attack for the next comparison.
void Sounded(RenderPart@ part, int pitch, double beat)
{
    g_BassBefore = part.ComputePitch(pitch);
    int tune = TuneStartingAt(part, beat);
    if (tune == -1000)
        return;
    g_PrevLead = tune;
    g_PrevBass = part.ComputePitch(pitch);
    g_PrevBassPitch = pitch;
}

// Whether a tone lies a semitone (or a major seventh) from a tone of chord h.
bool RubsChord(RenderPart@ part, int h, int pitch)
{
    int components = part.GetHarmonicComponents(h);
    for (int n = 0; n < components; n++) {
        int d = PitchClass(part.GetHarmonicEventPitch(h, n) - pitch);
        if (d == 1 || d == 11)
            return true;
    }
    return false;
}

// Whether a walking tone at beat b suits: no parallel fifth or octave with
// the tune, no semitone against the tune sounding during the beat, and,
// for a tone that is not the chord's own bass, none against the chord the
// piano comps.
bool Suits(RenderPart@ part, int h, int pitch, double b, bool passing)
{
    if (Parallel(part, pitch, b) || RubsTune(part, pitch, b, b + 1))
        return false;
    return !passing || !RubsChord(part, h, pitch);
}

// The first of up to four candidate tones that suits, or the first when
// none does.
int Pick(RenderPart@ part, int h, double b, bool passing, int a, int c2, int c3, int c4)
{
    for (int k = 0; k < 4; k++) {
        int c = Fold(part, k == 0 ? a : (k == 1 ? c2 : (k == 2 ? c3 : c4)));
        if (Suits(part, h, c, b, passing && k > 0))
            return c;
    }
    return Fold(part, a);
}

void Render(RenderPart@ part)
{
    g_Metrum = part.GetUniquePart().GetMetrum();
    ReadTune(part);
    g_Humanize = Param(part, "humanize", 0.3);
    g_Last = 40;
    g_PrevLead = -1000;
    g_PrevBass = -1000;
    g_BassBefore = -1000;
    ReadRange(part);
    string feel = part.GetParam("feel");
    bool two = feel == "two" || (feel.length() == 0 && part.GetTempo() > 190);
    int velocity = int(Param(part, "velocity", 84));
    double windowStart = part.GetStartBar() * g_Metrum;
    double windowEnd = part.GetEndBar() * g_Metrum;

    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= part.GetUniquePart().GetBars();
    int chords = part.GetHarmonicEvents();
    for (int h = 0; h < chords; h++) {
        double from = Beats(part.GetHarmonicEventStart(h));
        double to = Beats(part.GetHarmonicEventEnd(h));
        if (from < windowStart) from = windowStart;
        if (to > windowEnd) to = windowEnd;
        if (to <= from || part.GetHarmonicComponents(h) <= 0)
            continue;
        int root = Place(part, part.GetHarmonicEventPitch(h, 0), g_Last);
        int next = (h + 1 < chords) ? part.GetHarmonicEventPitch(h + 1, 0) : part.GetHarmonicEventPitch(h, 0);
        next = Place(part, next, part.ComputePitch(root));

        if (ending && h == chords - 1) {
            Note(part, from, to - 0.08, root, velocity);
            continue;
        }
        if (two) {
            int fifth = part.GetHarmonicEventPitch(h, 2);
            while (fifth > root + 7) fifth -= 12;
            while (fifth < root - 5) fifth += 12;
            int third = Place(part, part.GetHarmonicEventPitch(h, 1), part.ComputePitch(root));
            int n = 0;
            for (double b = from; b < to - 0.01; b += 2) {
                double end = b + 2 > to ? to : b + 2;
                // Root and fifth in turn; where the one due moves with the
                // tune into a fifth or an octave, the other, the third, or
                // the note held on.
                int pitch = n % 2 == 0 ? root : fifth;
                int other = n % 2 == 0 ? fifth : root;
                if (!Suits(part, h, pitch, b, false)) {
                    if (Suits(part, h, other, b, false))
                        pitch = other;
                    else if (Suits(part, h, third, b, false))
                        pitch = third;
                    else if (g_BassBefore != -1000 && !Parallel(part, g_LastPitch, b))
                        pitch = g_LastPitch;
                }
                Note(part, b, end - 0.1, pitch, velocity);
                n++;
            }
            continue;
        }

        int beats = int(to - from + 0.5);
        if (beats < 1)
            beats = 1;
        // The approach tone: a scale step above or below the next root,
        // from the side the line comes from.
        int approach = part.AlignPitch(next, root > next ? 1 : -1);
        // When the tune itself sounds that tone, bass and tune step into the
        // root in octaves (at a cadence, the leading tone doubled): come from
        // the other side instead.
        if (h + 1 < chords && beats > 1 && SameClass(MelodyAt(part, from + beats - 1), approach))
            approach = part.AlignPitch(next, root > next ? -1 : 1);
        int current = root;
        for (int k = 0; k < beats; k++) {
            double b = from + k;
            if (b >= to - 0.01)
                break;
            int pitch;
            int third = Place(part, part.GetHarmonicEventPitch(h, 1), part.ComputePitch(current));
            int fifth = Place(part, part.GetHarmonicEventPitch(h, 2), part.ComputePitch(current));
            if (k == 0) {
                pitch = Pick(part, h, b, false, root, third, fifth, root);
            } else if (k == beats - 1 && h + 1 < chords) {
                // The other side of the next root, or a tone of this chord.
                int other = part.AlignPitch(next, root > next ? -1 : 1);
                pitch = Pick(part, h, b, true, approach, other, fifth, third);
            } else {
                int direction = approach > current ? 1 : -1;
                if (approach == current)
                    direction = RndInt(0, 1) == 0 ? 1 : -1;
                int step = part.AlignPitch(current, RndInt(0, 3) == 0 ? 2 * direction : direction);
                pitch = Pick(part, h, b, true, step, part.AlignPitch(current, -direction), third, fifth);
            }
            double end = b + 1 > to ? to : b + 1;
            Note(part, b, end - 0.1, pitch, velocity + (k == 0 ? 6 : 0));
            current = pitch;
        }
    }
}

// A bass line on the roots of the harmony. The styles:
//   root      the root on every chord and on every downbeat, held
//   pulse     the root in driving eighths
//   rootfifth root and fifth in turn (in 3/4 the waltz bass: root, then
//             the fifth on the last beat)
//   octave    root and its octave in alternating eighths (disco, funk)
// The line stays between MIDI 28 and 55 and inside the instrument's
// comfortable range (GetProgramRange), choosing for each root the octave
// nearest the previous note. Where the root would move in parallel fifths
// or octaves with the tune, or rub a semitone against it, the bass holds its
// note or takes the chord's third or fifth instead (never at the close).
//
// Parameters: "style" (default root), "velocity" (default 88; 8 less in
// No Melody parts, 6 more in choruses),
// "humanize" 0..1 (default 0.3).
// "ending" 1 marks the song's last part: its final chord is held as one
// sound instead of the figure.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A root bass in MIDI 28..55 inside the instrument's range; reads \"style\" (root, pulse, rootfifth or octave), \"velocity\" and "
           "\"humanize\"; \"ending\" holds the last root.";
}

int g_Metrum = 4;
int g_Last = 40;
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

// The semitone offset of `pitch` moved by octaves to the MIDI note nearest
// `near` inside lo..hi.
int Place(RenderPart@ part, int pitch, int near, int lo, int hi)
{
    while (part.ComputePitch(pitch) > hi)
        pitch -= 12;
    while (part.ComputePitch(pitch) < lo)
        pitch += 12;
    int best = pitch;
    for (int k = -2; k <= 2; k++) {
        int candidate = pitch + 12 * k;
        int midi = part.ComputePitch(candidate);
        if (midi < lo || midi > hi)
            continue;
        if (Abs(midi - near) < Abs(part.ComputePitch(best) - near))
            best = candidate;
    }
    return best;
}

void Note(RenderPart@ part, double from, double to, int pitch, int velocity)
{
    if (to - from < 0.05)
        return;
    int spread = int(g_Humanize * 10);
    int v = velocity + RndInt(-spread, spread);
    if (v < 20) v = 20;
    double delay = RndFloat(0, g_Humanize * 0.02);
    part.AddNote(At(from + delay), At(to), pitch, v);
    g_Last = part.ComputePitch(pitch);
    g_LastPitch = pitch;
    Sounded(part, pitch, from);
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

bool ChordTone(RenderPart@ part, int h, int pitch)
{
    int components = part.GetHarmonicComponents(h);
    if (components > 3)
        components = 3;
    for (int n = 0; n < components; n++)
        if (PitchClass(part.GetHarmonicEventPitch(h, n) - pitch) == 0)
            return true;
    return false;
}

int g_LastPitch = 0;  // the semitone of the last note

// The chord's bass tone: its root, unless the root moves in parallel fifths
// or octaves with the tune or rubs against it; then the bass holds its note
// (oblique motion) where that belongs to the chord, or takes the chord's
// third or fifth.
int Choose(RenderPart@ part, int h, int root, double from, int lo, int hi)
{
    if (!Parallel(part, root, from) && !RubsTune(part, root, from, from + 0.5))
        return root;
    int third = Place(part, part.GetHarmonicEventPitch(h, 1), g_Last, lo, hi);
    int fifth = Place(part, part.GetHarmonicEventPitch(h, 2), g_Last, lo, hi);
    for (int k = 0; k < 3; k++) {
        int c = k == 0 ? g_LastPitch : (k == 1 ? third : fifth);
        int midi = part.ComputePitch(c);
        if (midi < lo || midi > hi || !ChordTone(part, h, c))
            continue;
        if (k == 0 && g_PrevBass == -1000)
            continue;
        if (!Parallel(part, c, from) && !RubsTune(part, c, from, from + 0.5))
            return c;
    }
    return root;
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
    string style = part.GetParam("style");
    int velocity = int(Param(part, "velocity", 88));
    if (part.GetArrHint() == 0) velocity -= 8;
    if (part.GetArrHint() == 3) velocity += 6;
    double windowStart = part.GetStartBar() * g_Metrum;
    double windowEnd = part.GetEndBar() * g_Metrum;
    // The octave style needs room for the upper note. The line keeps to the
    // bass register inside the instrument's comfortable range (a cello's
    // lowest string is C2, a bass guitar's E1).
    int lowest, highest, comfortLow, comfortHigh;
    GetProgramRange(part.GetProgram(), lowest, highest, comfortLow, comfortHigh);
    int high = comfortHigh < 55 ? comfortHigh : 55;  // the line's highest note
    int lo = comfortLow > 28 ? comfortLow : 28;
    int top = style == "octave" ? high - 12 : high - 3;
    if (top > 52) top = 52;
    if (top < lo + 12) top = lo + 12;
    int fifthTop = high > top ? high : top;

    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= part.GetUniquePart().GetBars();
    int chords = part.GetHarmonicEvents();
    for (int h = 0; h < chords; h++) {
        double from = Beats(part.GetHarmonicEventStart(h));
        double to = Beats(part.GetHarmonicEventEnd(h));
        if (from < windowStart) from = windowStart;
        if (to > windowEnd) to = windowEnd;
        if (to <= from || part.GetHarmonicComponents(h) <= 0)
            continue;
        int root = Place(part, part.GetHarmonicEventPitch(h, 0), g_Last, lo, top);
        bool last = ending && h == chords - 1;
        if (!last)
            root = Choose(part, h, root, from, lo, top);
        int fifth = part.GetHarmonicEventPitch(h, 2);
        while (fifth > root + 7) fifth -= 12;
        while (fifth < root - 5) fifth += 12;
        if (part.ComputePitch(fifth) > fifthTop || part.ComputePitch(fifth) < lo)
            fifth = root;

        if (last) {
            Note(part, from, to - 0.08, root, velocity);
        } else if (style == "pulse" || style == "octave") {
            int n = 0;
            for (double b = from; b < to - 0.01; b += 0.5) {
                int pitch = (style == "octave" && n % 2 == 1) ? root + 12 : root;
                Note(part, b, b + 0.42, pitch, velocity + (n % 2 == 0 ? 4 : -4));
                n++;
            }
        } else if (style == "rootfifth") {
            int n = 0;
            for (double b = from; b < to - 0.01; b += 1) {
                double inBar = b - int(b / g_Metrum) * g_Metrum;
                bool sound = inBar == 0 || inBar == 2;
                if (b == from)
                    sound = true;
                if (!sound)
                    continue;
                double len = g_Metrum == 3 ? 0.9 : 1.8;
                if (b + len > to - 0.05) len = to - 0.05 - b;
                int pitch = n % 2 == 0 ? root : fifth;
                if (pitch == fifth && (Parallel(part, fifth, b) || RubsTune(part, fifth, b, b + 0.5)))
                    pitch = root;
                Note(part, b, b + len, pitch, velocity);
                n++;
            }
        } else {
            // Held roots, struck again on each downbeat inside a long chord.
            double b = from;
            while (b < to - 0.01) {
                double next = (int(b / g_Metrum) + 1) * g_Metrum;
                if (next > to) next = to;
                Note(part, b, next - 0.08, root, velocity);
                b = next;
            }
        }
    }
}

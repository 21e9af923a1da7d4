// The classical left-hand figure: the chord in close root position broken
// as low - high - middle - high (C G E G), running in even notes through
// every harmony. The figure runs in sixteenths at slow tempos and in
// eighths otherwise, unless "step" says.
//
// Parameters: "step" in beats (default by tempo), "center" (default 5),
// "velocity" (default 62), "humanize" 0..1 (default 0.3).
// "ending" 1 marks the song's last part: its final chord is held as one
// sound instead of the figure.
// Every note lies in the instrument's playable range (GetProgramRange).
// Where the root in the bass would move in parallel fifths or octaves with
// the tune, the chord is broken from its first or second inversion.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "An Alberti bass (low, high, middle, high) through every chord, in sixteenths at slow tempos and eighths "
           "otherwise; reads \"step\", \"center\", \"velocity\", \"humanize\" and \"ending\".";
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

double Abs(double v)
{
    return v < 0 ? -v : v;
}

// The track's instrument range, from the library's one table (GetProgramRange).
int g_Lowest = 21;
int g_Highest = 108;

void ReadRange(RenderPart@ part)
{
    int comfortLow, comfortHigh;
    GetProgramRange(part.GetProgram(), g_Lowest, g_Highest, comfortLow, comfortHigh);
}

// A semitone offset moved by octaves into the instrument's playable range.
int Fit(RenderPart@ part, int pitch)
{
    for (int k = 0; k < 10 && part.ComputePitch(pitch) > g_Highest; k++)
        pitch -= 12;
    for (int k = 0; k < 10 && part.ComputePitch(pitch) < g_Lowest; k++)
        pitch += 12;
    return pitch;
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
// Where this figure carries the bass (its lowest notes), the bass and the tune (the part's melody events, where the tune is played)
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

void Render(RenderPart@ part)
{
    g_PrevLead = -1000;
    g_PrevBass = -1000;
    g_BassBefore = -1000;
    ReadRange(part);
    g_Metrum = part.GetUniquePart().GetMetrum();
    ReadTune(part);
    double step = Param(part, "step", part.GetTempo() < 80 ? 0.25 : 0.5);
    if (step < 0.125) step = 0.125;
    double center = Param(part, "center", 5);
    if (center < -36) center = -36;
    if (center > 36) center = 36;
    double humanize = Param(part, "humanize", 0.3);
    int velocity = int(Param(part, "velocity", 62));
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
        // Root position: the root in the octave that brings the triad nearest the center.
        int root = part.GetHarmonicEventPitch(h, 0);
        int octave = 0;
        while (root + octave * 12 + 4 < center - 6) octave++;
        while (root + octave * 12 + 4 > center + 6) octave--;
        int shift = octave * 12;
        bool last = ending && h == chords - 1;
        // The figure's low note is the bass: where the root would move in
        // parallel fifths or octaves with the tune (or rub against it), the
        // first or second inversion takes its place.
        int inversion = -1;
        for (int k = 0; k < 3 && !last; k++) {
            int bass = Fit(part, part.GetHarmonicEventPitch(h, k) + shift);
            if (!Parallel(part, bass, from) && !RubsTune(part, bass, from, from + 0.5)) {
                inversion = k;
                break;
            }
        }
        // None is free of both: a semitone against the tune is heard less
        // than a fifth or an octave moving with it.
        for (int k = 0; k < 3 && !last && inversion < 0; k++)
            if (!Parallel(part, Fit(part, part.GetHarmonicEventPitch(h, k) + shift), from))
                inversion = k;
        if (inversion < 0)
            inversion = 0;
        int low = part.GetHarmonicEventPitch(h, inversion) + shift;
        int middle = part.GetHarmonicEventPitch(h, inversion + 1) + shift;
        int high = part.GetHarmonicEventPitch(h, inversion + 2) + shift;
        if (last) {
            part.AddNote(At(from), At(to - 0.08), Fit(part, low), velocity + 6);
            part.AddNote(At(from), At(to - 0.08), Fit(part, middle), velocity);
            part.AddNote(At(from), At(to - 0.08), Fit(part, high), velocity);
            continue;
        }
        int n = 0;
        for (double b = from; b < to - 0.01; b += step) {
            int k = n % 4;
            n++;
            int pitch = k == 0 ? low : (k == 2 ? middle : high);
            double end = b + step - 0.04;
            if (end > to - 0.04) end = to - 0.04;
            if (end - b < 0.05)
                continue;
            int spread = int(humanize * 8);
            int v = velocity + RndInt(-spread, spread) + (k == 0 ? 6 : 0);
            if (v < 20) v = 20;
            double delay = RndFloat(0, humanize * 0.02);
            part.AddNote(At(b + delay), At(end), Fit(part, pitch), v);
            if (k == 0)
                Sounded(part, Fit(part, pitch), b);
        }
    }
}

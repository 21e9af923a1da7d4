// A pad: each chord of the harmony held for its whole length, softly, with
// the voicing chosen nearest the previous one so that common tones stay put.
// With "voice" set it plays only that voice of the voicing (1 = lowest),
// which lets several tracks share the harmony (the inner parts of a quartet).
//
// A tone that would rub a semitone against the tune or against another tone
// of its chord gives way to a neighbouring chord tone (or rests), and every
// tone lies in the instrument's playable range (GetProgramRange).
//
// Parameters: "voices" 1..5 (default 3), "voice" 0..5 (default 0, all),
// "center" (default 12), "velocity" (default 58), "humanize" 0..1
// (default 0.2).
// "ending" 1 marks the song's last part: its final chord is the plain
// triad in root position.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Holds every chord as a soft pad with smooth voice leading; reads \"voices\", \"voice\" (play only one "
           "voice), \"center\", \"velocity\", \"humanize\" and \"ending\"; keeps clear of semitones against the tune.";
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

// Close intervals sound muddy low down: a third or less under C3 (MIDI 48),
// a second under G3 (55). Each such pair costs a voicing as much as moving
// its centre eight semitones, so a clear voicing nearby wins.
double Mud(RenderPart@ part, int h, int k, int voices)
{
    double cost = 0;
    int below = part.ComputePitch(part.GetHarmonicEventPitch(h, k));
    for (int j = 1; j < voices; j++) {
        int above = part.ComputePitch(part.GetHarmonicEventPitch(h, k + j));
        int gap = above - below;
        if ((gap <= 4 && below < 48) || (gap <= 2 && below < 55))
            cost += 8;
        below = above;
    }
    return cost;
}

int Inversion(RenderPart@ part, int h, int voices, double target)
{
    int components = part.GetHarmonicComponents(h);
    if (components <= 0)
        return 0;
    int best = 0;
    double bestDistance = 1000;
    // The sum of the voicing's tones, moved up one component at a time.
    int first = -2 * components;
    int sum = 0;
    for (int j = 0; j < voices; j++)
        sum += part.GetHarmonicEventPitch(h, first + j);
    for (int k = first; k <= 2 * components; k++) {
        if (k > first)
            sum += part.GetHarmonicEventPitch(h, k + voices - 1) - part.GetHarmonicEventPitch(h, k - 1);
        double distance = Abs(double(sum) / voices - target);
        // Mud only adds: a voicing already as far off as the best one cannot win.
        if (distance >= bestDistance)
            continue;
        distance += Mud(part, h, k, voices);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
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

int PitchClass(int v)
{
    return (v % 12 + 12) % 12;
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
    g_RubsAsked = false;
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

// A held tone must not rub a semitone (or a major seventh) against what
// sounds with it: another tone of the chord (the root and seventh of a
// major seventh chord, which the other tracks voice their own way) or a
// note of the tune during the chord (where the tune is played).
// Every tone of a chord asks about the same chord and window: the pitch
// classes that rub there are worked out once, as twelve flags ('1' for a
// class a semitone from a chord tone or a tune note).
bool g_RubsAsked = false;
int g_RubsChord = 0;
double g_RubsFrom = 0;
double g_RubsTo = 0;
string g_Rubbing = "000000000000";

void MarkRubbing(int pitch)
{
    g_Rubbing[uint(PitchClass(pitch + 1))] = 49;
    g_Rubbing[uint(PitchClass(pitch - 1))] = 49;
}

bool Rubs(RenderPart@ part, int h, int pitch, double from, double to)
{
    if (!g_RubsAsked || h != g_RubsChord || from != g_RubsFrom || to != g_RubsTo) {
        g_RubsAsked = true;
        g_RubsChord = h;
        g_RubsFrom = from;
        g_RubsTo = to;
        g_Rubbing = "000000000000";
        int components = part.GetHarmonicComponents(h);
        for (int n = 0; n < components; n++)
            MarkRubbing(part.GetHarmonicEventPitch(h, n));
        if (part.GetArrHint() != 0) {
            // The events that start before `to`, the latest first.
            int i = g_TuneInOrder ? FirstStartFrom(part, to - 0.01) : part.GetEvents();
            while (--i >= 0) {
                double start = Beats(part.GetEventStart(i));
                if (EndedBefore(start, from + 0.01))
                    break;
                if (start < to - 0.01 && Beats(part.GetEventEnd(i)) > from + 0.01)
                    MarkRubbing(part.GetEventPitch(i));
            }
        }
    }
    return g_Rubbing[uint(PitchClass(pitch))] == 49;
}

// The tone for voice j of the voicing starting at component `low`: its own
// chord tone, or failing that the nearest other chord tone that neither
// rubs nor doubles a pitch class already taken (`taken` holds twelve flags,
// '1' for a class in use); -1000 when none is left (the voice rests on this
// chord).
int PadTone(RenderPart@ part, int h, int low, int j, double from, double to, const string &in taken)
{
    for (int step = 1; step <= 2; step++) {
        for (int side = -1; side <= 1; side += 2) {
            int candidate = part.GetHarmonicEventPitch(h, low + j + side * step);
            if (taken[uint(PitchClass(candidate))] != 49 && !Rubs(part, h, candidate, from, to))
                return candidate;
        }
    }
    return -1000;
}

// The song's last chord: the plain triad of its first three tones in root
// position, as many voices as asked (the root doubled an octave up for a
// fourth), nearest the target; -1000 for a voice beyond them.
int FinalTone(RenderPart@ part, int h, int voices, int j, double target)
{
    int best = 0;
    double bestDistance = 1000;
    for (int o = -3; o <= 3; o++) {
        double sum = 0;
        for (int k = 0; k < voices; k++)
            sum += part.GetHarmonicEventPitch(h, k % 3) + 12 * (k / 3) + 12 * o;
        double distance = Abs(sum / voices - target);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = o;
        }
    }
    return part.GetHarmonicEventPitch(h, j % 3) + 12 * (j / 3) + 12 * best;
}

void Render(RenderPart@ part)
{
    ReadRange(part);
    g_Metrum = part.GetUniquePart().GetMetrum();
    ReadTune(part);
    int voices = int(Param(part, "voices", 3));
    if (voices < 1) voices = 1;
    if (voices > 5) voices = 5;
    int only = int(Param(part, "voice", 0));
    double center = Param(part, "center", 12);
    if (center < -36) center = -36;
    if (center > 36) center = 36;
    double previous = center;
    double humanize = Param(part, "humanize", 0.2);
    int velocity = int(Param(part, "velocity", 58));
    int hint = part.GetArrHint();
    if (hint == 3) velocity += 8;
    if (hint == 0) velocity -= 6;
    double windowStart = part.GetStartBar() * g_Metrum;
    double windowEnd = part.GetEndBar() * g_Metrum;

    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= part.GetUniquePart().GetBars();
    int chords = part.GetHarmonicEvents();
    for (int h = 0; h < chords; h++) {
        double from = Beats(part.GetHarmonicEventStart(h));
        double to = Beats(part.GetHarmonicEventEnd(h));
        if (from < windowStart) from = windowStart;
        if (to > windowEnd) to = windowEnd;
        if (to - from < 0.2)
            continue;
        int low = Inversion(part, h, voices, (previous + center) / 2);
        double sum = 0;
        for (int j = 0; j < voices; j++)
            sum += part.GetHarmonicEventPitch(h, low + j);
        previous = sum / voices;
        bool last = ending && h == chords - 1;
        int spread = int(humanize * 8);
        // The voices that keep their own tone first, so one that gives way
        // does not land on another's class.
        string taken = "000000000000";
        for (int j = 0; j < voices; j++) {
            int own = part.GetHarmonicEventPitch(h, low + j);
            if (!Rubs(part, h, own, from, to))
                taken[uint(PitchClass(own))] = 49;
        }
        for (int j = 0; j < voices; j++) {
            int tone = part.GetHarmonicEventPitch(h, low + j);
            if (last) {
                tone = FinalTone(part, h, voices, j, (previous + center) / 2);
            } else if (Rubs(part, h, tone, from, to)) {
                tone = PadTone(part, h, low, j, from, to, taken);
                if (tone != -1000)
                    taken[uint(PitchClass(tone))] = 49;
            }
            if (tone == -1000 || (only > 0 && j != only - 1))
                continue;
            int v = velocity + RndInt(-spread, spread);
            if (v < 20) v = 20;
            part.AddNote(At(from + RndFloat(0, humanize * 0.03)), At(to - 0.06), Fit(part, tone), v);
        }
    }
}

// Broken chords: the chord tones of each harmony played one after another
// in the order of a pattern. The pattern counts chord tones from the bottom
// of the voicing (1 the lowest; numbers above the chord's size climb into
// the next octave); 0 is a rest. The pattern starts again at every chord.
//
// Parameters: "pattern" (default "1232"), "step" in beats (default 0.5),
// "center" (default 7), "ring" 0/1 lets each tone sound until the pattern
// comes back to it (default 0), "velocity" (default 68), "humanize" 0..1
// (default 0.3).
// "ending" 1 marks the song's last part: its final chord is held as one
// sound instead of the figure, a plain triad in root position.
// Every note lies in the instrument's playable range (GetProgramRange).
// "bass" 1 says the figure carries the bass (a piano's left hand alone):
// then a chord whose lowest tone would move in parallel fifths or octaves
// with the tune is taken from the next inversion.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Arpeggiates each chord in the order of \"pattern\" (chord tones from the bottom, 0 a rest) in notes of "
           "\"step\" beats; also reads \"center\", \"ring\", \"velocity\", \"humanize\", \"bass\" and \"ending\".";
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

// The song's last chord: the plain triad of the chord's first three tones in
// root position (an added sixth or seventh left out, so no second sounds in
// the close), in as many voices as asked, the root doubled an octave up for
// a fourth voice and the third for a fifth; placed nearest the target and
// clear of the low register's mud.
int FinalTone(RenderPart@ part, int h, int voices, int j, double target)
{
    int best = 0;
    double bestDistance = 1000;
    for (int o = -3; o <= 3; o++) {
        double sum = 0;
        for (int k = 0; k < voices; k++)
            sum += part.GetHarmonicEventPitch(h, k % 3) + 12 * (k / 3) + 12 * o;
        double distance = Abs(sum / voices - target);
        int root = part.ComputePitch(part.GetHarmonicEventPitch(h, 0) + 12 * o);
        if (root < 48)
            distance += 8;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = o;
        }
    }
    return part.GetHarmonicEventPitch(h, j % 3) + 12 * (j / 3) + 12 * best;
}

int Digit(const string &in s, int i)
{
    return int(s[uint(i)]) - 48;
}

// With "ring": how many steps past its own the tone at position p of the
// pattern sounds on, until the pattern comes back to it.
int RingSteps(const string &in pattern, int p)
{
    int length = int(pattern.length());
    int steps = 0;
    for (int k = 1; k < length; k++) {
        if (Digit(pattern, (p + k) % length) == Digit(pattern, p))
            break;
        steps++;
    }
    return steps;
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


// The inversion whose lowest tone (the bass) neither moves in parallel fifths
// or octaves with the tune nor rubs against it at the chord's first attack:
// the one chosen, else the next one up, else the next one down.
int BassInversion(RenderPart@ part, int h, int low, double from)
{
    for (int k = 0; k < 3; k++) {
        int candidate = k == 0 ? low : (k == 1 ? low + 1 : low - 1);
        int bass = Fit(part, part.GetHarmonicEventPitch(h, candidate));
        if (!Parallel(part, bass, from) && !RubsTune(part, bass, from, from + 0.5))
            return candidate;
    }
    // None is free of both: a semitone against the tune is heard less than
    // a fifth or an octave moving with it.
    for (int k = 0; k < 3; k++) {
        int candidate = k == 0 ? low : (k == 1 ? low + 1 : low - 1);
        if (!Parallel(part, Fit(part, part.GetHarmonicEventPitch(h, candidate)), from))
            return candidate;
    }
    return low;
}

void Render(RenderPart@ part)
{
    g_PrevLead = -1000;
    g_PrevBass = -1000;
    g_BassBefore = -1000;
    ReadRange(part);
    g_Metrum = part.GetUniquePart().GetMetrum();
    ReadTune(part);
    string pattern = part.GetParam("pattern");
    bool valid = pattern.length() > 0;
    for (uint k = 0; k < pattern.length(); k++)
        if (pattern[k] < 48 || pattern[k] > 57)
            valid = false;
    if (!valid)
        pattern = "1232";
    int length = int(pattern.length());
    double step = Param(part, "step", 0.5);
    if (step < 0.125) step = 0.125;
    double center = Param(part, "center", 7);
    if (center < -36) center = -36;
    if (center > 36) center = 36;
    bool ring = Param(part, "ring", 0) != 0;
    // The ring of every position, worked out once (as characters, for patterns that fit).
    string rings = pattern;
    bool ringsKept = ring && length <= 200;
    for (int p = 0; ringsKept && p < length; p++)
        rings[uint(p)] = 48 + RingSteps(pattern, p);
    double humanize = Param(part, "humanize", 0.3);
    int velocity = int(Param(part, "velocity", 68));
    double windowStart = part.GetStartBar() * g_Metrum;
    double windowEnd = part.GetEndBar() * g_Metrum;

    bool bassLine = part.GetParam("bass") == "1";
    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= part.GetUniquePart().GetBars();
    int chords = part.GetHarmonicEvents();
    for (int h = 0; h < chords; h++) {
        double from = Beats(part.GetHarmonicEventStart(h));
        double to = Beats(part.GetHarmonicEventEnd(h));
        if (from < windowStart) from = windowStart;
        if (to > windowEnd) to = windowEnd;
        if (to <= from)
            continue;
        int components = part.GetHarmonicComponents(h);
        if (components <= 0)
            continue;
        int low = Inversion(part, h, components, center);
        if (bassLine && !(ending && h == chords - 1))
            low = BassInversion(part, h, low, from);
        if (ending && h == chords - 1) {
            for (int j = 0; j < 3; j++)
                part.AddNote(At(from + j * 0.05), At(to - 0.08), Fit(part, FinalTone(part, h, 3, j, center)), velocity);
            continue;
        }
        int n = 0;
        for (double b = from; b < to - 0.01; b += step) {
            int voice = Digit(pattern, n % length);
            n++;
            if (voice == 0)
                continue;
            double end = b + step;
            if (ring) {
                // Sound until the same tone comes round again, or the chord ends.
                int steps = ringsKept ? Digit(rings, (n - 1) % length) : RingSteps(pattern, (n - 1) % length);
                for (int k = 0; k < steps; k++)
                    end += step;
            }
            if (end > to) end = to;
            end -= 0.05;
            if (end - b < 0.05)
                continue;
            int spread = int(humanize * 10);
            int v = velocity + RndInt(-spread, spread) + (b == double(int(b)) ? 4 : 0);
            if (v < 20) v = 20;
            double delay = RndFloat(0, humanize * 0.02);
            int pitch = Fit(part, part.GetHarmonicEventPitch(h, low + voice - 1));
            part.AddNote(At(b + delay), At(end), pitch, v);
            if (bassLine && voice == 1)
                Sounded(part, pitch, b);
        }
    }
}

// Chords of the part's harmony played as blocks. Each chord is voiced as
// the inversion whose notes lie nearest the previous chord's, so the hands
// move little; a chord tone a semitone off the tune sounding at the block's
// start is left out of that block. The rhythm says how often the block sounds.
//
// Parameters: "rhythm" hold | beats | offbeat | pulse | comp | waltz
// (default hold), "voices" 2..5 (default 3), "center" the semitone the
// voicing gravitates to (default 7; voicings keep clear of close
// intervals low down, see Mud), "velocity" (default 70), "swing" 0..1
// delays the off-beat hits of comp and offbeat towards the triplet
// (default 0), "humanize" 0..1 (default 0.3).
// "ending" 1 marks the song's last part: its final chord is held as one
// sound instead of the figure, a plain triad in root position.
// Every note lies in the instrument's playable range (GetProgramRange).
// "bass" 1 says the chords carry the bass (a piano's left hand alone): then
// a chord whose lowest tone would move in parallel fifths or octaves with
// the tune is taken from the next inversion.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Block chords with smooth voice leading; reads \"rhythm\" (hold, beats, offbeat, pulse, comp or waltz), "
           "\"voices\", \"center\", \"velocity\", \"swing\", \"humanize\", \"bass\" and \"ending\".";
}

int g_Metrum = 4;
double g_Center = 7;
double g_Previous = 7;
double g_Humanize = 0.3;
double g_Swing = 0;
bool g_BassLine = false;  // the chords carry the bass ("bass" 1)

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

// The lowest component of the voicing whose mean lies nearest the target,
// clear of the low register's mud.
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

// The melody's semitone sounding at a beat, or -100 where it rests (and in
// parts whose melody is not played).
int MelodyAt(RenderPart@ part, double beat)
{
    if (part.GetArrHint() == 0)
        return -100;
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

// A semitone (or minor ninth) between a chord tone and the tune grates,
// above all the major seventh under a melody on the root.
bool Grates(int tune, int pitch)
{
    if (tune == -100)
        return false;
    int d = ((tune - pitch) % 12 + 12) % 12;
    return d == 1 || d == 11;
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

void Block(RenderPart@ part, int h, int low, int voices, double from, double to, int velocity)
{
    if (to - from < 0.05)
        return;
    int spread = int(g_Humanize * 10);
    double delay = RndFloat(0, g_Humanize * 0.02);
    if (from - int(from) == 0.5) {
        from += g_Swing / 6.0;
        if (to - from < 0.1)
            return;
    }
    // The voice that would rub against the tune is left out of this block.
    int tune = MelodyAt(part, from);
    bool sounded = false;  // the lowest voice played is the bass
    for (int j = 0; j < voices; j++) {
        int pitch = part.GetHarmonicEventPitch(h, low + j);
        if (voices > 2 && Grates(tune, pitch))
            continue;
        int v = velocity + RndInt(-spread, spread) - j * 2;
        if (v < 20) v = 20;
        part.AddNote(At(from + delay), At(to), Fit(part, pitch), v);
        if (g_BassLine && !sounded)
            Sounded(part, Fit(part, pitch), from);
        sounded = true;
    }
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
    g_Center = Param(part, "center", 7);
    if (g_Center < -36) g_Center = -36;
    if (g_Center > 36) g_Center = 36;
    g_Previous = g_Center;
    g_Humanize = Param(part, "humanize", 0.3);
    g_Swing = Param(part, "swing", 0);
    int voices = int(Param(part, "voices", 3));
    if (voices < 2) voices = 2;
    if (voices > 5) voices = 5;
    int velocity = int(Param(part, "velocity", 70));
    if (part.GetArrHint() == 3) velocity += 6;
    string rhythm = part.GetParam("rhythm");
    double windowStart = part.GetStartBar() * g_Metrum;
    double windowEnd = part.GetEndBar() * g_Metrum;

    bool bassLine = part.GetParam("bass") == "1";
    g_BassLine = bassLine;
    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= part.GetUniquePart().GetBars();
    int chords = part.GetHarmonicEvents();
    for (int h = 0; h < chords; h++) {
        double from = Beats(part.GetHarmonicEventStart(h));
        double to = Beats(part.GetHarmonicEventEnd(h));
        if (from < windowStart) from = windowStart;
        if (to > windowEnd) to = windowEnd;
        if (to <= from)
            continue;
        int low = Inversion(part, h, voices, (g_Previous + g_Center) / 2);
        if (bassLine && !(ending && h == chords - 1))
            low = BassInversion(part, h, low, from);
        double sum = 0;
        for (int j = 0; j < voices; j++)
            sum += part.GetHarmonicEventPitch(h, low + j);
        g_Previous = sum / voices;

        if (ending && h == chords - 1) {
            for (int j = 0; j < voices; j++)
                part.AddNote(At(from), At(to - 0.08),
                             Fit(part, FinalTone(part, h, voices, j, (g_Previous + g_Center) / 2)), velocity - j * 2);
        } else if (rhythm == "beats" || rhythm == "waltz") {
            for (double b = from; b < to - 0.01; b += 1) {
                double inBar = b - int(b / g_Metrum) * g_Metrum;
                if (rhythm == "waltz" && inBar == 0)
                    continue;                         // the bass takes the downbeat
                double len = (b + 1 <= to ? 1.0 : to - b) - 0.1;
                Block(part, h, low, voices, b, b + len, velocity + (inBar == 0 ? 6 : 0));
            }
        } else if (rhythm == "offbeat") {
            for (double b = from + 0.5; b < to - 0.01; b += 1)
                Block(part, h, low, voices, b, b + 0.35, velocity);
        } else if (rhythm == "pulse") {
            for (double b = from; b < to - 0.01; b += 0.5)
                Block(part, h, low, voices, b, b + 0.4, velocity + (b == double(int(b)) ? 4 : -4));
        } else if (rhythm == "comp") {
            // Jazz comping: a few short hits, often just before or after the beat.
            bool any = false;
            for (double b = from; b < to - 0.01; b += 0.5) {
                bool onBeat = b == double(int(b));
                int chance = onBeat ? 3 : 4;
                if (b == from && RndInt(0, 1) == 0)
                    chance = 10;
                if (RndInt(0, 9) < chance) {
                    double len = onBeat ? 0.8 : 0.4;
                    if (b + len > to - 0.05) len = to - 0.05 - b;
                    Block(part, h, low, voices, b, b + len, velocity - 4);
                    any = true;
                    b += 0.5;                             // leave a breath after a hit
                }
            }
            if (!any)
                Block(part, h, low, voices, from, from + 0.8 < to - 0.05 ? from + 0.8 : to - 0.05, velocity - 4);
        } else {
            Block(part, h, low, voices, from, to - 0.08, velocity);
        }
    }
}

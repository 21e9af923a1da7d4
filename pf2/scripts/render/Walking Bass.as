// A walking bass in quarter notes: the root on the first beat of each
// chord, then steps of the part's scale (AlignPitch) towards a note a step
// above or below the next chord's root, which it reaches on the beat before
// the change (from the side the tune is not on, so the two never step into
// the root in octaves). In "two" feel (the default at very fast tempos) it plays
// half notes on roots and fifths instead.
//
// Parameters: "feel" four | two (default four, two above 190 bpm),
// "velocity" (default 84), "humanize" 0..1 (default 0.3).
// "ending" 1 marks the song's last part: its final chord is held as one
// sound instead of the figure.

string GetDescription()
{
    return "A walking bass: roots on chord changes, scale steps in between and a step approach to each next root, "
           "in MIDI 28..55; reads \"feel\" (four or two), \"velocity\", \"humanize\" and \"ending\".";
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

int Place(RenderPart@ part, int pitch, int near)
{
    while (part.ComputePitch(pitch) > 55)
        pitch -= 12;
    while (part.ComputePitch(pitch) < 28)
        pitch += 12;
    int best = pitch;
    for (int k = -2; k <= 2; k++) {
        int candidate = pitch + 12 * k;
        int midi = part.ComputePitch(candidate);
        if (midi < 28 || midi > 52)
            continue;
        if (Abs(midi - near) < Abs(part.ComputePitch(best) - near))
            best = candidate;
    }
    return best;
}

int Fold(RenderPart@ part, int pitch)
{
    while (part.ComputePitch(pitch) > 55)
        pitch -= 12;
    while (part.ComputePitch(pitch) < 28)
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
}

// The melody's semitone sounding at a beat, or -100 where it rests.
int MelodyAt(RenderPart@ part, double beat)
{
    int found = -100;
    int events = part.GetEvents();
    for (int i = 0; i < events; i++) {
        if (Beats(part.GetEventStart(i)) <= beat + 0.01 && beat + 0.01 < Beats(part.GetEventEnd(i)))
            found = part.GetEventPitch(i);
    }
    return found;
}

bool SameClass(int a, int b)
{
    return ((a - b) % 12 + 12) % 12 == 0;
}

void Render(RenderPart@ part)
{
    g_Metrum = part.GetUniquePart().GetMetrum();
    g_Humanize = Param(part, "humanize", 0.3);
    g_Last = 40;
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
            int n = 0;
            for (double b = from; b < to - 0.01; b += 2) {
                double end = b + 2 > to ? to : b + 2;
                Note(part, b, end - 0.1, n % 2 == 0 ? root : fifth, velocity);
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
            if (k == 0) {
                pitch = root;
            } else if (k == beats - 1 && h + 1 < chords) {
                pitch = approach;
            } else {
                int direction = approach > current ? 1 : -1;
                if (approach == current)
                    direction = RndInt(0, 1) == 0 ? 1 : -1;
                pitch = part.AlignPitch(current, RndInt(0, 3) == 0 ? 2 * direction : direction);
            }
            double end = b + 1 > to ? to : b + 1;
            Note(part, b, end - 0.1, pitch, velocity + (k == 0 ? 6 : 0));
            current = pitch;
        }
    }
}

// A bass line on the roots of the harmony. The styles:
//   root      the root on every chord and on every downbeat, held
//   pulse     the root in driving eighths
//   rootfifth root and fifth in turn (in 3/4 the waltz bass: root, then
//             the fifth on the last beat)
//   octave    root and its octave in alternating eighths (disco, funk)
// The line stays between MIDI 28 and 55, choosing for each root the octave
// nearest the previous note.
//
// Parameters: "style" (default root), "velocity" (default 88; 8 less in
// No Melody parts, 6 more in choruses),
// "humanize" 0..1 (default 0.3).
// "ending" 1 marks the song's last part: its final chord is held as one
// sound instead of the figure.

string GetDescription()
{
    return "A root bass in MIDI 28..55; reads \"style\" (root, pulse, rootfifth or octave), \"velocity\" and "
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
}

void Render(RenderPart@ part)
{
    g_Metrum = part.GetUniquePart().GetMetrum();
    g_Humanize = Param(part, "humanize", 0.3);
    g_Last = 40;
    string style = part.GetParam("style");
    int velocity = int(Param(part, "velocity", 88));
    if (part.GetArrHint() == 0) velocity -= 8;
    if (part.GetArrHint() == 3) velocity += 6;
    double windowStart = part.GetStartBar() * g_Metrum;
    double windowEnd = part.GetEndBar() * g_Metrum;
    // The octave style needs room for the upper note.
    int top = style == "octave" ? 45 : 52;

    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= part.GetUniquePart().GetBars();
    int chords = part.GetHarmonicEvents();
    for (int h = 0; h < chords; h++) {
        double from = Beats(part.GetHarmonicEventStart(h));
        double to = Beats(part.GetHarmonicEventEnd(h));
        if (from < windowStart) from = windowStart;
        if (to > windowEnd) to = windowEnd;
        if (to <= from || part.GetHarmonicComponents(h) <= 0)
            continue;
        int root = Place(part, part.GetHarmonicEventPitch(h, 0), g_Last, 28, top);
        int fifth = part.GetHarmonicEventPitch(h, 2);
        while (fifth > root + 7) fifth -= 12;
        while (fifth < root - 5) fifth += 12;
        if (part.ComputePitch(fifth) > 55 || part.ComputePitch(fifth) < 28)
            fifth = root;

        if (ending && h == chords - 1) {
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
                Note(part, b, b + len, n % 2 == 0 ? root : fifth, velocity);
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

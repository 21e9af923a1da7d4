// The classical left-hand figure: the chord in close root position broken
// as low - high - middle - high (C G E G), running in even notes through
// every harmony. The figure runs in sixteenths at slow tempos and in
// eighths otherwise, unless "step" says.
//
// Parameters: "step" in beats (default by tempo), "center" (default 5),
// "velocity" (default 62), "humanize" 0..1 (default 0.3).
// "ending" 1 marks the song's last part: its final chord is held as one
// sound instead of the figure.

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

void Render(RenderPart@ part)
{
    g_Metrum = part.GetUniquePart().GetMetrum();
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
        int low = part.GetHarmonicEventPitch(h, 0) + shift;
        int middle = part.GetHarmonicEventPitch(h, 1) + shift;
        int high = part.GetHarmonicEventPitch(h, 2) + shift;
        if (ending && h == chords - 1) {
            part.AddNote(At(from), At(to - 0.08), low, velocity + 6);
            part.AddNote(At(from), At(to - 0.08), middle, velocity);
            part.AddNote(At(from), At(to - 0.08), high, velocity);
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
            part.AddNote(At(b + delay), At(end), pitch, v);
        }
    }
}

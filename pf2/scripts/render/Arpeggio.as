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
// sound instead of the figure.

string GetDescription()
{
    return "Arpeggiates each chord in the order of \"pattern\" (chord tones from the bottom, 0 a rest) in notes of "
           "\"step\" beats; also reads \"center\", \"ring\", \"velocity\", \"humanize\" and \"ending\".";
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
    for (int k = -2 * components; k <= 2 * components; k++) {
        double sum = 0;
        for (int j = 0; j < voices; j++)
            sum += part.GetHarmonicEventPitch(h, k + j);
        double distance = Abs(sum / voices - target);
        distance += Mud(part, h, k, voices);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

int Digit(const string &in s, int i)
{
    return int(s[uint(i)]) - 48;
}

void Render(RenderPart@ part)
{
    g_Metrum = part.GetUniquePart().GetMetrum();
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
    double humanize = Param(part, "humanize", 0.3);
    int velocity = int(Param(part, "velocity", 68));
    double windowStart = part.GetStartBar() * g_Metrum;
    double windowEnd = part.GetEndBar() * g_Metrum;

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
        if (ending && h == chords - 1) {
            for (int j = 0; j < components; j++)
                part.AddNote(At(from + j * 0.05), At(to - 0.08), part.GetHarmonicEventPitch(h, low + j), velocity);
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
                for (int k = 1; k < length; k++) {
                    if (Digit(pattern, (n - 1 + k) % length) == voice)
                        break;
                    end += step;
                }
            }
            if (end > to) end = to;
            end -= 0.05;
            if (end - b < 0.05)
                continue;
            int spread = int(humanize * 10);
            int v = velocity + RndInt(-spread, spread) + (b == double(int(b)) ? 4 : 0);
            if (v < 20) v = 20;
            double delay = RndFloat(0, humanize * 0.02);
            part.AddNote(At(b + delay), At(end), part.GetHarmonicEventPitch(h, low + voice - 1), v);
        }
    }
}

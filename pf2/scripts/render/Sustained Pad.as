// A pad: each chord of the harmony held for its whole length, softly, with
// the voicing chosen nearest the previous one so that common tones stay put.
// With "voice" set it plays only that voice of the voicing (1 = lowest),
// which lets several tracks share the harmony (the inner parts of a quartet).
//
// Parameters: "voices" 1..5 (default 3), "voice" 0..5 (default 0, all),
// "center" (default 12), "velocity" (default 58), "humanize" 0..1
// (default 0.2).

string GetDescription()
{
    return "Holds every chord as a soft pad with smooth voice leading; reads \"voices\", \"voice\" (play only one "
           "voice), \"center\", \"velocity\" and \"humanize\".";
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

void Render(RenderPart@ part)
{
    g_Metrum = part.GetUniquePart().GetMetrum();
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
        int spread = int(humanize * 8);
        for (int j = 0; j < voices; j++) {
            if (only > 0 && j != only - 1)
                continue;
            int v = velocity + RndInt(-spread, spread);
            if (v < 20) v = 20;
            part.AddNote(At(from + RndFloat(0, humanize * 0.03)), At(to - 0.06), part.GetHarmonicEventPitch(h, low + j), v);
        }
    }
}

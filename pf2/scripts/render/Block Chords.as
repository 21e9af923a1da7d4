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
// sound instead of the figure.

string GetDescription()
{
    return "Block chords with smooth voice leading; reads \"rhythm\" (hold, beats, offbeat, pulse, comp or waltz), "
           "\"voices\", \"center\", \"velocity\", \"swing\", \"humanize\" and \"ending\".";
}

int g_Metrum = 4;
double g_Center = 7;
double g_Previous = 7;
double g_Humanize = 0.3;
double g_Swing = 0;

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

// The melody's semitone sounding at a beat, or -100 where it rests (and in
// parts whose melody is not played).
int MelodyAt(RenderPart@ part, double beat)
{
    if (part.GetArrHint() == 0)
        return -100;
    int found = -100;
    int events = part.GetEvents();
    for (int i = 0; i < events; i++) {
        if (Beats(part.GetEventStart(i)) <= beat + 0.01 && beat + 0.01 < Beats(part.GetEventEnd(i)))
            found = part.GetEventPitch(i);
    }
    return found;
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
    for (int j = 0; j < voices; j++) {
        int pitch = part.GetHarmonicEventPitch(h, low + j);
        if (voices > 2 && Grates(tune, pitch))
            continue;
        int v = velocity + RndInt(-spread, spread) - j * 2;
        if (v < 20) v = 20;
        part.AddNote(At(from + delay), At(to), pitch, v);
    }
}

void Render(RenderPart@ part)
{
    g_Metrum = part.GetUniquePart().GetMetrum();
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
        double sum = 0;
        for (int j = 0; j < voices; j++)
            sum += part.GetHarmonicEventPitch(h, low + j);
        g_Previous = sum / voices;

        if (ending && h == chords - 1) {
            Block(part, h, low, voices, from, to - 0.08, velocity);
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

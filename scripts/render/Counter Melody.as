// A second voice under the lead: each melody note is shadowed a diatonic
// third or sixth below it (AlignPitch moves it along the part's scale), in
// longer values: quick notes between the beats are left out and the note
// before them is held instead. Plays only in parts whose arrangement hint is
// listed in "hints".
//
// Parameters: "interval" 3 or 6 (default 3), "hints" digits of the hints to
// play in (default "23"), "velocity" (default 72), "humanize" 0..1 (default 0.3),
// "registers" the lead's octave shift per key and "lead" the lead's program,
// so the voice stays under it;
// "ending" 1 in the song's last part keeps its last notes on the plain triad.
// On the beats the voice takes chord tones only (the third or the sixth,
// whichever is one), and it stays inside the instrument's playable range
// (GetProgramRange): a note that fits nowhere is left out.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A counter-melody a diatonic third or sixth under the lead in longer values; reads \"interval\" (3 or 6), "
           "\"hints\" (the arrangement hints it plays in), \"registers\", \"velocity\" and \"humanize\".";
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

// The octaves a key's melody is moved by: the "registers" parameter holds
// one digit per tonic pitch class (0 down one, 1 none, 2 up one), so that
// the arrangement can keep the sections of a song in one register.
int Lift(RenderPart@ part)
{
    string registers = part.GetParam("registers");
    if (registers.length() != 12)
        return 0;
    int digit = int(registers[uint(part.ComputePitch(0) % 12)]) - 48;
    if (digit < 0 || digit > 2)
        return 0;
    return 12 * (digit - 1);
}

bool Plays(const string &in hints, int hint)
{
    for (uint k = 0; k < hints.length(); k++)
        if (int(hints[k]) - 48 == hint)
            return true;
    return false;
}

bool Quick(RenderPart@ part, int i)
{
    double start = Beats(part.GetEventStart(i));
    double end = Beats(part.GetEventEnd(i));
    return end - start < 0.5 && start != double(int(start));
}

int PitchClass(int v)
{
    return (v % 12 + 12) % 12;
}

// Whether a semitone offset is a tone of harmonic event h. At the song's
// close only the plain triad counts, which is what the accompaniment holds.
bool ChordTone(RenderPart@ part, int h, int pitch, bool triad)
{
    int components = part.GetHarmonicComponents(h);
    if (triad && components > 3)
        components = 3;
    for (int n = 0; n < components; n++)
        if (PitchClass(part.GetHarmonicEventPitch(h, n) - pitch) == 0)
            return true;
    return false;
}

// Whether a tone lies a semitone (or a major seventh) from a chord tone.
bool RubsChord(RenderPart@ part, int h, int pitch)
{
    int components = part.GetHarmonicComponents(h);
    for (int n = 0; n < components; n++) {
        int d = PitchClass(part.GetHarmonicEventPitch(h, n) - pitch);
        if (d == 1 || d == 11)
            return true;
    }
    return false;
}

// Where the lead sounds, worked out as "Lead Melody" does it for the lead's
// instrument (the "lead" parameter, its program): MIDI 55..96 inside the
// instrument's range, the part's whole line moved an octave when that brings
// it inside, single notes moved by octaves.
int g_LeadBottom = 55;
int g_LeadTop = 96;
int g_LeadShift = 0;

int LeadRegister(RenderPart@ part, int pitch)
{
    for (int k = 0; k < 10 && part.ComputePitch(pitch) < g_LeadBottom; k++)
        pitch += 12;
    for (int k = 0; k < 10 && part.ComputePitch(pitch) > g_LeadTop; k++)
        pitch -= 12;
    return pitch;
}

void PlaceLead(RenderPart@ part, int lift)
{
    int lowest, highest, comfortLow, comfortHigh;
    GetProgramRange(int(Param(part, "lead", 0)), lowest, highest, comfortLow, comfortHigh);
    g_LeadBottom = lowest > 55 ? lowest : 55;
    g_LeadTop = highest < 96 ? highest : 96;
    if (g_LeadTop - g_LeadBottom < 12)
        g_LeadTop = g_LeadBottom + 12;
    g_LeadShift = 0;
    int low = 1000, high = -1000;
    int events = part.GetEvents();
    for (int i = 0; i < events; i++) {
        int midi = part.ComputePitch(part.GetEventPitch(i) + lift);
        if (midi < low) low = midi;
        if (midi > high) high = midi;
    }
    if (high > g_LeadTop && low - 12 >= g_LeadBottom)
        g_LeadShift = -12;
    else if (low < g_LeadBottom && high + 12 <= g_LeadTop)
        g_LeadShift = 12;
}

// The instrument's playable range (the library's range table).
int g_Lowest = 21;
int g_Highest = 108;
int g_ComfortHigh = 96;

bool InRange(RenderPart@ part, int pitch)
{
    int midi = part.ComputePitch(pitch);
    return midi >= g_Lowest && midi <= g_Highest;
}

// A tone above the instrument's comfortable top moves down by octaves while
// it stays playable (the voice stays under the lead); -1000 when it can not
// be played at all.
int Fit(RenderPart@ part, int pitch)
{
    for (int k = 0; k < 8 && part.ComputePitch(pitch) > g_ComfortHigh && part.ComputePitch(pitch - 12) >= g_Lowest; k++)
        pitch -= 12;
    return InRange(part, pitch) ? pitch : -1000;
}

// The counter note under a lead tone: the diatonic third or sixth below it
// (the preferred one first) that is a chord tone; on a beat a chord tone it
// must be, so failing both it takes the nearest chord tone at least a minor
// third under the lead. Between the beats the interval may pass, but not a
// semitone against the chord. -1000 when nothing fits: the voice then holds
// the note before, or rests.
int CounterPitch(RenderPart@ part, int h, int lead, int steps, bool onBeat, bool triad)
{
    int other = steps == -2 ? -5 : -2;
    int first = Fit(part, part.AlignPitch(lead, steps));
    int second = Fit(part, part.AlignPitch(lead, other));
    if (first != -1000 && ChordTone(part, h, first, triad))
        return first;
    if (second != -1000 && ChordTone(part, h, second, triad))
        return second;
    if (!onBeat) {
        if (first != -1000 && !RubsChord(part, h, first))
            return first;
        if (second != -1000 && !RubsChord(part, h, second))
            return second;
        return -1000;
    }
    for (int d = 3; d <= 12; d++) {
        int candidate = Fit(part, lead - d);
        if (candidate != -1000 && ChordTone(part, h, candidate, triad))
            return candidate;
    }
    return -1000;
}

// The note being written: it may still be held longer.
double g_Start = 0;
double g_End = 0;
int g_Pitch = -1000;
int g_Velocity = 0;

void Flush(RenderPart@ part)
{
    if (g_Pitch != -1000)
        part.AddNote(At(g_Start), At(g_End - 0.05), g_Pitch, g_Velocity);
    g_Pitch = -1000;
}

void Render(RenderPart@ part)
{
    g_Pitch = -1000;
    string hints = part.GetParam("hints");
    if (hints.length() == 0)
        hints = "23";
    if (!Plays(hints, part.GetArrHint()))
        return;
    g_Metrum = part.GetUniquePart().GetMetrum();
    int steps = Param(part, "interval", 3) >= 6 ? -5 : -2;
    double humanize = Param(part, "humanize", 0.3);
    int base = int(Param(part, "velocity", 72));
    int comfortLow;
    GetProgramRange(part.GetProgram(), g_Lowest, g_Highest, comfortLow, g_ComfortHigh);
    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= part.GetUniquePart().GetBars();
    int chords = part.GetHarmonicEvents();

    double windowStart = part.GetStartBar() * g_Metrum;
    int lift = Lift(part);
    PlaceLead(part, lift);
    int events = part.GetEvents();
    for (int i = 0; i < events; i++) {
        if (Quick(part, i))
            continue;
        double start = Beats(part.GetEventStart(i));
        if (start < windowStart)
            continue;
        double end = Beats(part.GetEventEnd(i));
        // Hold through the quick notes that follow without a gap.
        for (int j = i + 1; j < events && Quick(part, j); j++) {
            if (Beats(part.GetEventStart(j)) != end)
                break;
            end = Beats(part.GetEventEnd(j));
        }
        if (end - start < 0.1)
            continue;
        int h = part.GetHarmonic(part.GetEventStart(i));
        bool onBeat = start == double(int(start));
        bool triad = ending && h == chords - 1;
        int lead = LeadRegister(part, part.GetEventPitch(i) + lift + g_LeadShift);
        int pitch = CounterPitch(part, h, lead, steps, onBeat, triad);
        if (pitch == -1000) {
            // Hold the note before through this one when it runs into it.
            if (g_Pitch != -1000 && g_End == start && !RubsChord(part, h, g_Pitch) &&
                (!triad || ChordTone(part, h, g_Pitch, true)))
                g_End = end;
            continue;
        }
        Flush(part);
        int spread = int(humanize * 10);
        g_Velocity = base + RndInt(-spread, spread);
        if (g_Velocity < 20) g_Velocity = 20;
        g_Start = start + RndFloat(0, humanize * 0.03);
        g_End = end;
        g_Pitch = pitch;
    }
    Flush(part);
}

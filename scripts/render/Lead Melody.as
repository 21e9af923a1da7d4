// The lead voice: plays the part's (ornamented) melody events as notes,
// bound to each other inside a phrase and breathing where a sentence or the
// part ends (see Sounding), shaped by the beat (accents on the downbeat), by the arrangement hint
// (the alternative voice softer and more legato, the chorus stronger), by
// the line (high notes a little louder than low ones) and, with
// "humanize", by small seeded changes of velocity and timing.
// Parts with the hint "No Melody" (0) stay silent.
//
// Parameters: "humanize" 0..1 (default 0.3), "velocity" (default 96),
// "legato" 0.5..1 (default 0.9: how closely bound notes follow each other),
// "swing" 0..1 (0 straight, 1 triplet eighths),
// "registers" twelve digits, the octave shift per key (see Lift).
// Every note lies inside the track's instrument range (GetProgramRange).

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Plays the melody, silent in parts with the No Melody hint; reads \"velocity\", \"legato\", \"swing\", "
           "\"registers\" and \"humanize\" (seeded velocity and timing variation).";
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

int Floor(double v)
{
    int i = int(v);
    return (v < 0 && double(i) != v) ? i - 1 : i;
}

// Swung eighths: the second eighth of a beat comes late.
double Swing(double beat, double swing)
{
    int whole = Floor(beat);
    if (beat - whole == 0.5)
        return whole + 0.5 + swing / 6.0;
    return beat;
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

// The lead's register: MIDI 55..96, narrowed to what the track's
// instrument can play (the library's range table, GetProgramRange).
int g_Bottom = 55;
int g_Top = 96;

void ReadRange(RenderPart@ part)
{
    int lowest, highest, comfortLow, comfortHigh;
    GetProgramRange(part.GetProgram(), lowest, highest, comfortLow, comfortHigh);
    g_Bottom = lowest > 55 ? lowest : 55;
    g_Top = highest < 96 ? highest : 96;
    if (g_Top - g_Bottom < 12)
        g_Top = g_Bottom + 12;
}

// Keeps the melody inside the lead's register by whole octaves.
int Register(RenderPart@ part, int pitch)
{
    for (int k = 0; k < 10 && part.ComputePitch(pitch) < g_Bottom; k++)
        pitch += 12;
    for (int k = 0; k < 10 && part.ComputePitch(pitch) > g_Top; k++)
        pitch -= 12;
    return pitch;
}

// ---- phrasing ---------------------------------------------------------------
// Inside a phrase the tune is bound: each note lasts up to the next one, less
// a release that "legato" sets (so a note still sounds its written value).
// Where a phrase ends inside a sentence the last note is held over the
// empty beat up to a quick catch breath; where a sentence or the part ends
// the tune breathes: the note before the breath keeps its written end, or
// gives up an eighth when the next note follows at once.

double g_PhraseEnd = 0;   // where the phrase of the note last asked about ends, in beats
bool g_Breath = true;     // whether the tune breathes there

// The phrase that a note starting at `beat` belongs to: a note in the last
// beat of a phrase is the next phrase's pick-up.
void FindPhrase(UniquePart@ unique, double beat)
{
    double at = 0;
    g_PhraseEnd = 1e9;
    g_Breath = true;
    int sentences = unique.GetSentences();
    for (int s = 0; s < sentences; s++) {
        Sentence@ sentence = unique.GetSentence(s);
        int phrases = sentence.GetPhrases();
        for (int p = 0; p < phrases; p++) {
            double end = at + sentence.GetPhrase(p).GetBars() * g_Metrum;
            if (beat < end - 1) {
                g_PhraseEnd = end;
                g_Breath = p == phrases - 1;
                return;
            }
            at = end;
        }
    }
}

double g_Until = 0;   // the latest end the note last measured may have

// How long note i (from `start` to `end`, swung) sounds; sets g_Until.
double Sounding(RenderPart@ part, UniquePart@ unique, int i, double start, double end, double legato, double swing)
{
    double release = 0.01 + (1 - legato) * 0.15;
    g_Until = end;
    if (i + 1 < part.GetEvents()) {
        double next = Swing(Beats(part.GetEventStart(i + 1)), swing);
        FindPhrase(unique, start);
        bool samePhrase = next < g_PhraseEnd - 1;
        if (samePhrase) {
            if (next - end < 0.5)
                g_Until = next;
        } else if (g_Breath) {
            if (next - end < 0.5)
                g_Until = next - 0.5;
        } else if (next - end <= 1.5) {
            g_Until = next - 0.25;
        }
    }
    double length = g_Until - start - release;
    if (length < (end - start) / 2)
        length = (end - start) / 2;
    if (g_Until < start + length)
        g_Until = start + length;
    return length;
}

void Render(RenderPart@ part)
{
    int hint = part.GetArrHint();
    if (hint == 0)
        return;
    g_Metrum = part.GetUniquePart().GetMetrum();
    double humanize = Param(part, "humanize", 0.3);
    double legato = Param(part, "legato", 0.9);
    double swing = Param(part, "swing", 0);
    int base = int(Param(part, "velocity", 96));
    if (hint == 2) {
        base -= 12;
        legato = legato + (1 - legato) / 2;
    } else if (hint == 3) {
        base += 8;
    }

    ReadRange(part);
    UniquePart@ unique = part.GetUniquePart();
    int lift = Lift(part);
    int events = part.GetEvents();
    // The whole line moves an octave when that brings it inside the
    // instrument's range: a note moved alone breaks the line.
    int low = 1000, high = -1000;
    for (int i = 0; i < events; i++) {
        int midi = part.ComputePitch(part.GetEventPitch(i) + lift);
        if (midi < low) low = midi;
        if (midi > high) high = midi;
    }
    if (high > g_Top && low - 12 >= g_Bottom)
        lift -= 12;
    else if (low < g_Bottom && high + 12 <= g_Top)
        lift += 12;
    // A singer leans into the high notes of a line and eases off the low
    // ones: the velocity follows the pitch around the part's middle.
    double middle = 0;
    for (int i = 0; i < events; i++)
        middle += part.GetEventPitch(i);
    if (events > 0)
        middle /= events;
    for (int i = 0; i < events; i++) {
        double start = Swing(Beats(part.GetEventStart(i)), swing);
        double end = Swing(Beats(part.GetEventEnd(i)), swing);
        if (end <= start)
            continue;
        double length = Sounding(part, unique, i, start, end, legato, swing);

        int velocity = base;
        double inBar = start - Floor(start / g_Metrum) * g_Metrum;
        if (inBar == 0)
            velocity += 8;
        else if (inBar != double(Floor(inBar)))
            velocity -= 6;
        double lean = (part.GetEventPitch(i) - middle) * 0.6;
        if (lean > 7) lean = 7;
        if (lean < -7) lean = -7;
        velocity += int(lean);
        int spread = int(humanize * 12);
        velocity += RndInt(-spread, spread);
        if (velocity < 20) velocity = 20;
        if (velocity > 127) velocity = 127;
        double delay = RndFloat(0, humanize * 0.03);
        // A very short note still ends before the next one begins when it comes late.
        if (start + delay + length > g_Until)
            delay = g_Until - start - length;

        int pitch = Register(part, part.GetEventPitch(i) + lift);
        part.AddNote(At(start + delay), At(start + delay + length), pitch, velocity);
    }
}

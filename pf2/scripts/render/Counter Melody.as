// A second voice under the lead: each melody note is shadowed a diatonic
// third or sixth below it (AlignPitch moves it along the part's scale), in
// longer values: quick notes between the beats are left out and the note
// before them is held instead. Plays only in parts whose arrangement hint is
// listed in "hints".
//
// Parameters: "interval" 3 or 6 (default 3), "hints" digits of the hints to
// play in (default "23"), "velocity" (default 72), "humanize" 0..1 (default 0.3),
// "registers" the lead's octave shift per key, so the voice stays under it.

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

void Render(RenderPart@ part)
{
    string hints = part.GetParam("hints");
    if (hints.length() == 0)
        hints = "23";
    if (!Plays(hints, part.GetArrHint()))
        return;
    g_Metrum = part.GetUniquePart().GetMetrum();
    int steps = Param(part, "interval", 3) >= 6 ? -5 : -2;
    double humanize = Param(part, "humanize", 0.3);
    int base = int(Param(part, "velocity", 72));

    double windowStart = part.GetStartBar() * g_Metrum;
    int lift = Lift(part);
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
        int pitch = part.AlignPitch(part.GetEventPitch(i), steps) + lift;
        int spread = int(humanize * 10);
        int velocity = base + RndInt(-spread, spread);
        if (velocity < 20) velocity = 20;
        double delay = RndFloat(0, humanize * 0.03);
        part.AddNote(At(start + delay), At(end - 0.05), pitch, velocity);
    }
}

// Decorates the melody between the beats: the last eighth of a note of a
// beat or more may become a passing note (when the melody moves by a third),
// an upper or lower neighbour (when it repeats a note) or a note a step off
// the next one (when it leaps). Ornaments always start between beats, so the
// beats keep their chord tones, and the last note of the part is left alone.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Adds passing notes, neighbour notes and step approaches in the last eighth of longer notes, off the "
           "beat, leaving the beats and the final note untouched. Reads no parameters.";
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

bool OnBeat(double beat)
{
    return beat == double(int(beat));
}

void Ornament(UniquePart@ unique, Part@ part)
{
    g_Metrum = unique.GetMetrum();
    int events = unique.GetEvents();
    for (int i = 0; i < events; i++) {
        double start = Beats(unique.GetEventStart(i));
        double end = Beats(unique.GetEventEnd(i));
        int degree = unique.GetEventPitch(i);
        int ornament = degree;
        bool decorate = false;
        double split = end - 0.5;
        if (i + 1 < events && end - start >= 1.0 && !OnBeat(split) && RndInt(0, 9) < 6) {
            int next = unique.GetEventPitch(i + 1);
            int d = next - degree;
            if (d == 2 || d == -2) {
                ornament = degree + d / 2;                      // passing note
                decorate = true;
            } else if (d == 0 && end - start >= 1.5) {
                ornament = degree + (RndInt(0, 1) == 0 ? 1 : -1);  // neighbour note
                decorate = true;
            } else if (d >= 3 || d <= -3) {
                ornament = next + (d > 0 ? -1 : 1);             // a step before the leap's goal
                decorate = true;
            }
        }
        if (decorate) {
            part.AddEvent(At(start), At(split), part.ComputePitch(degree));
            part.AddEvent(At(split), At(end), part.ComputePitch(ornament));
        } else {
            part.AddEvent(unique.GetEventStart(i), unique.GetEventEnd(i), part.ComputePitch(degree));
        }
    }
}

// Decorates the melody between the beats: the end of a note may become a
// passing note (when the melody moves by a third), an upper or lower
// neighbour (when it repeats a note) or a note a step off the next one (when
// it leaps), in the last eighth of a note, off the beat. Mostly longer
// notes are decorated, a quarter only now and then, so the tune keeps its
// main note value; the beats keep their chord tones and the last note of
// the part is left alone.
//
// Every occurrence of a unique part is ornamented with the same seed; what
// tells a return from the first time is what its part says (its hint, key
// and scale), which chooses other notes to decorate (see Decorates).

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Adds passing notes, neighbour notes and step approaches at the end of longer notes, off the beat, "
           "leaving the final note untouched; each occurrence of a section (by its hint, key and scale) "
           "decorates other notes. Reads no parameters.";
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

// A number of this occurrence's own, from what its part says.
uint g_Occurrence = 0;

uint Occurrence(Part@ part)
{
    uint h = uint(part.GetArrHint()) * 97 + uint(part.GetTranspose()) * 13 + 1;
    string scale = part.GetScale();
    for (uint k = 0; k < scale.length(); k++)
        h = h * 31 + uint(scale[k]);
    return h;
}

// Whether note i is decorated: one seeded draw (the same for every
// occurrence) turned by the occurrence's number, `chance` in ten.
bool Decorates(int i, int chance)
{
    uint h = g_Occurrence * 2654435761 + uint(i + 1) * 2246822519;
    h ^= h >> 15;
    return (uint(RndInt(0, 9)) + h % 10) % 10 < uint(chance);
}

void Ornament(UniquePart@ unique, Part@ part)
{
    g_Metrum = unique.GetMetrum();
    g_Occurrence = Occurrence(part);
    int events = unique.GetEvents();
    for (int i = 0; i < events; i++) {
        double start = Beats(unique.GetEventStart(i));
        double end = Beats(unique.GetEventEnd(i));
        int degree = unique.GetEventPitch(i);
        int ornament = degree;
        bool decorate = false;
        // The ornament takes the note's last eighth, off the beat.
        double length = end - start;
        double split = end - 0.5;
        bool room = length >= 1.0 && !OnBeat(split);
        if (i + 1 < events && room && Decorates(i, length >= 1.5 ? 6 : 2)) {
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

// Decorates the melody between the beats: the end of a note may become a
// passing note (when the melody moves by a third), an upper or lower
// neighbour (when it repeats a note) or the step above the goal of a leap,
// in the last eighth of a note, off the beat; a quarter on a weak beat may
// become the passing note, or another tone of its chord (see WeakBeat). Mostly longer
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
    return "Adds passing notes, neighbour notes and step approaches at the end of longer notes, off the beat, and "
           "passing or chord tones on weak-beat quarters, "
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

// A quarter after the downbeat may change its pitch instead of its rhythm (the
// tune keeps its main note value): where `passing` and the line falls a
// third across it, it takes the step between; otherwise a tone of its
// chord a step (or a third) above the next note, so that the line falls
// into that. The phrase's close stays. Answers the new degree, or the old one.
int WeakBeat(UniquePart@ unique, int i, int events, bool passing)
{
    if (i < 1 || i + 2 >= events)
        return unique.GetEventPitch(i);
    Time t = unique.GetEventStart(i);
    double length = Beats(unique.GetEventEnd(i)) - Beats(t);
    int degree = unique.GetEventPitch(i);
    // The downbeat keeps its note; the middle of a 4/4 bar takes only a tone of its chord.
    bool middle = g_Metrum == 4 && t.m_Pos == 2;
    if (length != 1 || !OnBeat(t.m_Pos) || t.m_Pos == 0)
        return degree;
    int before = unique.GetEventPitch(i - 1);
    int after = unique.GetEventPitch(i + 1);
    // Falling a third: the step between, so the line runs down by step.
    if (passing && !middle && before - after == 2 && degree != before - 1)
        return before - 1;
    // Otherwise a tone of its chord above the next note, falling into it:
    // a step above it, or (where the line rises or falls far) a third.
    for (int above = after + 1; above <= after + 2; above++)
        if (above != degree && above <= 11 && above != before && unique.AlignPitchToHarm(i, above) == above
            && (above == after + 1 || after > before || before - after >= 3))
            return above;
    return degree;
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
        if (i + 1 < events && room && Decorates(i, length >= 1.5 ? 6 : 1)) {
            int next = unique.GetEventPitch(i + 1);
            int d = next - degree;
            if (d == 2 || d == -2) {
                ornament = degree + d / 2;                      // passing note
                decorate = true;
            } else if (d == 0 && end - start >= 1.5) {
                ornament = degree + (RndInt(0, 1) == 0 ? 1 : -1);  // neighbour note
                decorate = true;
            } else if (d >= 3 || d <= -3) {
                ornament = next + 1;                            // into the leap's goal from above
                decorate = ornament <= 11;
            }
        }
        if (decorate) {
            part.AddEvent(At(start), At(split), part.ComputePitch(degree));
            part.AddEvent(At(split), At(end), part.ComputePitch(ornament));
        } else {
            int sung = Decorates(i + 500, 7) ? WeakBeat(unique, i, events, true) : degree;
            part.AddEvent(unique.GetEventStart(i), unique.GetEventEnd(i), part.ComputePitch(sung));
        }
    }
}

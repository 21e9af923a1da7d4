// Baroque-style decoration of long notes: a mordent (main note, the note a
// step below or above, main note again) at the start of notes of a beat and
// a half or more, mostly on downbeats. The main note keeps the beat; the quick notes follow it.
// At fast tempos the figure is played in eighths instead of sixteenths. A
// quarter on a weak beat may take another tone of its chord (see WeakBeat).
//
// Every occurrence of a unique part is ornamented with the same seed; what
// tells a return from the first time is what its part says (its hint, key
// and scale), which chooses other notes and other neighbours (see Turned).

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Adds mordents (main note, neighbour, main note) at the start of long notes, in sixteenths or, at fast "
           "tempos, in eighths; the beat keeps the main note, and each occurrence of a section (by its hint, key "
           "and scale) decorates other notes. Reads no parameters.";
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

// A seeded draw from 0 to `top` (the same for every occurrence) turned by the
// occurrence's number, for note i.
int Turned(int i, int top)
{
    uint h = g_Occurrence * 2654435761 + uint(i + 1) * 2246822519;
    h ^= h >> 15;
    return int((uint(RndInt(0, top)) + h) % uint(top + 1));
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
    double quick = GetSongTempo() >= 140 ? 0.5 : 0.25;
    int events = unique.GetEvents();
    for (int i = 0; i < events; i++) {
        double start = Beats(unique.GetEventStart(i));
        double end = Beats(unique.GetEventEnd(i));
        int degree = unique.GetEventPitch(i);
        // Mostly on downbeats, now and then on another beat: a mordent on every long note would be a tic.
        bool downbeat = unique.GetEventStart(i).m_Pos == 0;
        int chance = downbeat ? 4 : 1;
        // On a note of two beats the figure takes eighths, so that a quarter remains: the tune's main value.
        double figure = end - start == 2 ? 0.5 : quick;
        if (OnBeat(start) && end - start >= 1.5 && end - start >= 3 * figure && Turned(i, 9) < chance) {
            int neighbour = degree + (Turned(i + 7, 2) == 0 ? 1 : -1);   // the lower mordent is the usual one
            part.AddEvent(At(start), At(start + figure), part.ComputePitch(degree));
            part.AddEvent(At(start + figure), At(start + 2 * figure), part.ComputePitch(neighbour));
            part.AddEvent(At(start + 2 * figure), At(end), part.ComputePitch(degree));
        } else {
            int sung = Turned(i + 500, 9) < 7 ? WeakBeat(unique, i, events, false) : degree;
            part.AddEvent(unique.GetEventStart(i), unique.GetEventEnd(i), part.ComputePitch(sung));
        }
    }
}

// A different variation for each occurrence of a unique part, chosen from
// what the part itself says: its arrangement hint, its key and its scale
// (the main voice in the natural major plays the tune plain).
// Every occurrence starts from the same seed, so this is what makes a
// returning section, or the variations of a theme, sound new:
//   0 plain, 1 divisions (long notes divided into quarters that repeat the
//   note or turn to another tone of its chord), 2 passing notes off the
//   beat, 3 an echo in which an upper neighbour answers a long note off the
//   beat before it returns,
//   4 long-short (two quarters on the beats become a dotted quarter and an
//   eighth).
// Each figure decorates about eight in ten of the notes it fits, and which
// ones also follows the part (see Decorates); every figure but the plain
// one also gives some weak-beat quarters another tone (see WeakBeat). Scale changes (a minor
// variation) already come with the part's scale.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Varies each occurrence by its arrangement hint, key and scale: plain, divisions into quarters, passing "
           "notes, echoing neighbour notes or long-short rhythms; the beats keep their notes and the part's last "
           "note stays. Reads no parameters.";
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

void Note(Part@ part, double from, double to, int degree)
{
    part.AddEvent(At(from), At(to), part.ComputePitch(degree));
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

// The figure of an occurrence: plain for the main voice in the natural
// major (a theme, a first verse), otherwise one of the four figures by the
// hint, the key and the scale's letters, so that a minor variation brings
// a figure of its own.
int Variant(Part@ part)
{
    string scale = part.GetScale();
    if (part.GetArrHint() == 1 && scale == "major (natural)")
        return 0;
    int letters = 0;
    for (uint k = 0; k < scale.length(); k++)
        letters += scale[k];
    return 1 + (part.GetArrHint() + part.GetTranspose() + letters) % 4;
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
    int variant = Variant(part);
    int events = unique.GetEvents();
    for (int i = 0; i < events; i++) {
        double start = Beats(unique.GetEventStart(i));
        double end = Beats(unique.GetEventEnd(i));
        double length = end - start;
        int degree = unique.GetEventPitch(i);
        bool lastNote = i == events - 1;
        int next = lastNote ? degree : unique.GetEventPitch(i + 1);
        double nextEnd = lastNote ? end : Beats(unique.GetEventEnd(i + 1));
        // Not every note: a figure on each one would turn the tune into an
        // exercise; quarters, the tune's main value, are kept more often.
        bool take = Decorates(i, length >= 1.5 ? 8 : 3);

        if (variant == 1 && take && !lastNote && OnBeat(start) && length >= 2.0 && OnBeat(end)) {
            // Divisions: the beat keeps the note, the quarters after it repeat
            // it or turn to the chord's next tone towards the following note,
            // and back: every beat keeps a tone of the chord.
            int steps = int(length);
            int other = unique.AlignPitchToHarm(i, degree + (next >= degree ? 2 : -2));
            for (int k = 0; k < steps; k++) {
                int d = degree;
                if (k % 2 == 1 && i % 2 == 1)
                    d = other;
                Note(part, start + k, k == steps - 1 ? end : start + k + 1, d);
            }
        } else if (variant == 2 && take && !lastNote && length >= 1.0 && !OnBeat(end - 0.5) && (next - degree == 2 || degree - next == 2)) {
            Note(part, start, end - 0.5, degree);
            Note(part, end - 0.5, end, (degree + next) / 2);
        } else if (variant == 3 && take && !lastNote && OnBeat(start) && length >= 2) {
            // Echo: the note sounds for a beat and a half, an upper neighbour
            // answers in the eighth before the next beat, the note returns.
            Note(part, start, start + 1.5, degree);
            Note(part, start + 1.5, start + 2, degree + 1);
            if (end > start + 2)
                Note(part, start + 2, end, degree);
        } else if (variant == 4 && take && i + 2 < events && OnBeat(start) && length == 1.0
                   && Beats(unique.GetEventStart(i + 1)) == end && nextEnd - end == 1.0
                   && unique.GetEventStart(i + 1).m_Bar == unique.GetEventStart(i).m_Bar) {
            // Long-short: the pair of quarters becomes a dotted quarter and an eighth.
            Note(part, start, start + 1.5, degree);
            Note(part, start + 1.5, nextEnd, next);
            i++;
        } else {
            int sung = variant != 0 && Decorates(i + 500, 8) ? WeakBeat(unique, i, events, variant == 2) : degree;
            part.AddEvent(unique.GetEventStart(i), unique.GetEventEnd(i), part.ComputePitch(sung));
        }
    }
}

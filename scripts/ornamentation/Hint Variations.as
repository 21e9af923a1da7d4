// A different decoration for each occurrence of a unique part, chosen from
// what the part itself says: its arrangement hint and its key. Every
// occurrence starts from the same seed, so this is what makes a returning
// section, or the variations of a theme, sound new:
//   0 plain, 1 divisions (long notes split into repeated or neighbour
//   eighths), 2 passing notes off the beat, 3 an echo in which an upper
//   neighbour answers notes of a beat and a half or more before they return.
// Each figure decorates about six in ten of the notes it fits.
// Scale changes (a minor variation) already come with the part's scale.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Varies each occurrence by its arrangement hint and key: plain, divisions into eighths, passing notes, "
           "or echoing neighbour notes; the beats keep their notes and the part's last note stays. "
           "Reads no parameters.";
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

void Ornament(UniquePart@ unique, Part@ part)
{
    g_Metrum = unique.GetMetrum();
    int variant = (part.GetArrHint() + part.GetTranspose()) % 4;
    int events = unique.GetEvents();
    for (int i = 0; i < events; i++) {
        double start = Beats(unique.GetEventStart(i));
        double end = Beats(unique.GetEventEnd(i));
        double length = end - start;
        int degree = unique.GetEventPitch(i);
        bool lastNote = i == events - 1;
        int next = lastNote ? degree : unique.GetEventPitch(i + 1);
        // Not every note: a figure on each one would turn the tune into an exercise.
        bool take = RndInt(0, 9) < 6;

        if (variant == 1 && take && !lastNote && OnBeat(start) && length >= 1.0 && length <= 2.0) {
            // Divisions: the beat keeps the note, the eighth after it repeats it or steps to a neighbour.
            Note(part, start, start + 0.5, degree);
            int second = (i % 2 == 0) ? degree : degree + (next >= degree ? 1 : -1);
            Note(part, start + 0.5, end, second);
        } else if (variant == 2 && take && !lastNote && length >= 1.0 && !OnBeat(end - 0.5) && (next - degree == 2 || degree - next == 2)) {
            Note(part, start, end - 0.5, degree);
            Note(part, end - 0.5, end, (degree + next) / 2);
        } else if (variant == 3 && take && !lastNote && OnBeat(start) && length >= 1.5) {
            // Echo: the note sounds for a beat, an upper neighbour answers off the beat, the note returns.
            Note(part, start, start + 0.5, degree);
            Note(part, start + 0.5, start + 1.0, degree + 1);
            Note(part, start + 1.0, end, degree);
        } else {
            part.AddEvent(unique.GetEventStart(i), unique.GetEventEnd(i), part.ComputePitch(degree));
        }
    }
}

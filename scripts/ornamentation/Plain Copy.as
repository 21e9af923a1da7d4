// The part plays its unique part's melody as it stands: every event keeps
// its times, and its scale degree becomes semitones in the part's scale.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Plays the melody as written: copies every event and turns its scale degree into semitones in the "
           "part's scale. Reads no parameters.";
}

void Ornament(UniquePart@ unique, Part@ part)
{
    int events = unique.GetEvents();
    for (int i = 0; i < events; i++)
        part.AddEvent(unique.GetEventStart(i), unique.GetEventEnd(i), part.ComputePitch(unique.GetEventPitch(i)));
}

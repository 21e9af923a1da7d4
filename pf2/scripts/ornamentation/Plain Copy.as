// The part plays its unique part's melody as it stands: every event keeps
// its times, and its scale degree becomes semitones in the part's scale.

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

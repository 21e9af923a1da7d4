funcdef int Pick(int, int);
int Up(int a, int b = 2) { return a + b; }
void Render(RenderPart@ r)
{
    Pick@ pick = Up;
    for (int i = 0; i < r.GetEvents(); i++)
        r.AddNote(r.GetEventStart(i), r.GetEventEnd(i), pick(r.GetEventPitch(i), 1), 90);
    Log("rendered " + r.GetEvents() + " events at " + r.GetTempo());
}

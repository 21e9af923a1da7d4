// Jazz drums: the ride cymbal's swung "ding, ding-a ding" pattern, the
// hi-hat pedal on 2 and 4 (on 2 and 3 in a jazz waltz), a feathered kick
// and brushed snare comments between the beats, softer in intros and the
// alternative voice, stronger in choruses. All keys are General MIDI.
//
// Parameters: "swing" 0..1 (default 1: triplet eighths), "velocity"
// (default 80), "humanize" 0..1 (default 0.3), "ending" 1 for the song's
// last part: its last bar is a single cymbal and kick on the downbeat.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Jazz drums for 4/4 and 3/4: swung ride pattern, hi-hat pedal, feathered kick and brushed snare "
           "comments; reads \"swing\", \"velocity\", \"humanize\" and \"ending\".";
}

const int KICK = 35;
const int SNARE = 38;
const int PEDALHAT = 44;
const int RIDE = 51;
const int RIDEBELL = 53;
const int CRASH = 49;

double g_Humanize = 0.3;
int g_Velocity = 80;

Time At(int metrum, double beat)
{
    int bar = int(beat / metrum);
    return CreateTime(bar, beat - bar * metrum);
}

void Hit(RenderPart@ part, int metrum, double beat, int key, int velocity)
{
    int spread = int(g_Humanize * 10);
    int v = velocity * g_Velocity / 80 + RndInt(-spread, spread);
    if (v < 12) v = 12;
    if (v > 127) v = 127;
    double at = beat + RndFloat(0, g_Humanize * 0.015);
    part.AddPercNote(At(metrum, at), At(metrum, at + 0.1), key, v);
}

void Render(RenderPart@ part)
{
    int m = part.GetUniquePart().GetMetrum();
    int hint = part.GetArrHint();
    g_Humanize = part.GetParam("humanize").length() > 0 ? part.GetParam("humanize").toFloat() : 0.3;
    g_Velocity = part.GetParam("velocity").length() > 0 ? part.GetParam("velocity").toInt() : 80;
    // Brushes lay back in intros and the alternative voice, dig in under choruses.
    if (hint == 0) g_Velocity = g_Velocity * 85 / 100;
    else if (hint == 2) g_Velocity = g_Velocity * 93 / 100;
    else if (hint == 3) g_Velocity = g_Velocity * 110 / 100;
    double swing = part.GetParam("swing").length() > 0 ? part.GetParam("swing").toFloat() : 1.0;
    double late = 0.5 + swing / 6.0;          // where the swung eighth falls
    int partBars = part.GetUniquePart().GetBars();
    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= partBars;

    for (int bar = part.GetStartBar(); bar < part.GetEndBar(); bar++) {
        double b0 = bar * m;
        if (ending && bar == partBars - 1) {
            Hit(part, m, b0, CRASH, 76);
            Hit(part, m, b0, KICK, 60);
            continue;
        }
        if (bar == 0 && hint == 3)
            Hit(part, m, b0, CRASH, 80);
        for (int beat = 0; beat < m; beat++) {
            double b = b0 + beat;
            if (!(bar == 0 && beat == 0 && hint == 3))
                Hit(part, m, b, (hint == 3 && beat == 0) ? RIDEBELL : RIDE, beat % 2 == 1 ? 70 : 62);
            // The skip note before beats 2 and 4 (in 3/4 before 2 and 3).
            bool skip = m == 3 ? beat >= 1 : beat % 2 == 1;
            if (skip)
                Hit(part, m, b - 1 + late, RIDE, 52);
            Hit(part, m, b, KICK, 34);
            bool pedal = m == 3 ? beat >= 1 : beat % 2 == 1;
            if (pedal)
                Hit(part, m, b, PEDALHAT, 58);
            if (hint != 0 && RndInt(0, 9) < 2)
                Hit(part, m, b + late, SNARE, 40 + RndInt(0, 12));
        }
    }
}

// A pop and rock drum kit (General MIDI keys on the drum channel):
//   4/4  kick on 1 and 3 (with a pushed eighth now and then), snare on 2 and
//        4, hi-hat eighths (quarters at fast tempos)
//   3/4  kick on 1, hi-hat and a light snare on 2 and 3: a waltz
//   else kick on 1, hi-hat on every beat, snare on the last beat
// The arrangement hint sets the energy: "No Melody" parts play hi-hat and
// kick only, chorus parts ride the cymbal and open with a crash; the kit
// plays softer in intros and alternative-voice parts, harder in choruses. The last
// bar of every part ends with a fill. Notes are short, so that no key
// overlaps itself.
//
// Parameters: "velocity" (default 90), "fill" 0/1 (default 1),
// "humanize" 0..1 (default 0.3), "ending" 1 for the song's last part: the
// fill comes a bar early and the last bar is one crash on its downbeat.

// Each run depends only on its render part and its seed, never on what an
// earlier run left in the variables below: the render stage may make this
// script's parts on several cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Pop/rock drums for 4/4 and 3/4 (a waltz pattern) with crashes, ride in choruses and fills at part "
           "ends; reads \"velocity\", \"fill\", \"humanize\" and \"ending\" (a final crash).";
}

const int KICK = 36;
const int SIDESTICK = 37;
const int SNARE = 38;
const int HIHAT = 42;
const int OPENHAT = 46;
const int LOWTOM = 45;
const int MIDTOM = 47;
const int HIGHTOM = 50;
const int CRASH = 49;
const int RIDE = 51;

double g_Humanize = 0.3;
int g_Velocity = 90;

Time At(int metrum, double beat)
{
    int bar = int(beat / metrum);
    return CreateTime(bar, beat - bar * metrum);
}

void Hit(RenderPart@ part, int metrum, double beat, int key, int velocity)
{
    int spread = int(g_Humanize * 12);
    int v = velocity * g_Velocity / 90 + RndInt(-spread, spread);
    if (v < 15) v = 15;
    if (v > 127) v = 127;
    double at = beat + RndFloat(0, g_Humanize * 0.015);
    part.AddPercNote(At(metrum, at), At(metrum, at + 0.1), key, v);
}

// Percent of the kit's velocity by arrangement hint.
int Level(int hint)
{
    if (hint == 0) return 84;
    if (hint == 2) return 92;
    if (hint == 3) return 108;
    return 100;
}

void Fill(RenderPart@ part, int m, double bar)
{
    // The second half of the bar: snare and toms running down in eighths.
    double from = bar + m / 2;
    int n = 0;
    for (double b = from; b < bar + m - 0.01; b += 0.5) {
        int key = SNARE;
        if (n >= 2) key = HIGHTOM;
        if (n >= 3) key = MIDTOM;
        if (n >= 4) key = LOWTOM;
        Hit(part, m, b, key, 84 + n * 3);
        n++;
    }
}

void Render(RenderPart@ part)
{
    int m = part.GetUniquePart().GetMetrum();
    int hint = part.GetArrHint();
    g_Humanize = part.GetParam("humanize").length() > 0 ? part.GetParam("humanize").toFloat() : 0.3;
    g_Velocity = part.GetParam("velocity").length() > 0 ? part.GetParam("velocity").toInt() : 90;
    // The kit follows the song's shape: held back in intros and in the
    // alternative voice, pushing in choruses.
    g_Velocity = g_Velocity * Level(hint) / 100;
    bool fills = part.GetParam("fill") != "0";
    bool fast = part.GetTempo() >= 150;
    int partBars = part.GetUniquePart().GetBars();
    bool pushKick = RndInt(0, 1) == 0;
    bool ending = part.GetParam("ending") == "1" && part.GetEndBar() >= partBars;

    for (int bar = part.GetStartBar(); bar < part.GetEndBar(); bar++) {
        double b0 = bar * m;
        bool lastBar = bar == partBars - 1;
        if (ending && lastBar) {
            Hit(part, m, b0, CRASH, 110);
            Hit(part, m, b0, KICK, 104);
            continue;
        }
        bool fillHere = fills && hint != 0 && (ending ? bar == partBars - 2 : lastBar);
        if (bar == 0 && hint != 0)
            Hit(part, m, b0, CRASH, 100);
        double fillFrom = fillHere ? b0 + m / 2 : b0 + m;

        // Time-keeping cymbal.
        double step = (fast || m != 4) ? 1.0 : 0.5;
        for (double b = b0; b < fillFrom - 0.01; b += step) {
            if (bar == 0 && b == b0 && hint != 0)
                continue;                        // the crash has it
            bool onBeat = b == double(int(b));
            int key = hint == 3 ? RIDE : HIHAT;
            if (hint == 3 && m == 4 && !onBeat && RndInt(0, 7) == 0)
                key = OPENHAT;
            Hit(part, m, b, key, onBeat ? 78 : 62);
        }

        // Kick and snare.
        if (m == 4) {
            Hit(part, m, b0, KICK, 100);
            if (b0 + 2 < fillFrom)
                Hit(part, m, b0 + 2, KICK, 92);
            if (pushKick && hint != 0 && b0 + 2.5 < fillFrom && bar % 2 == 1)
                Hit(part, m, b0 + 2.5, KICK, 80);
            if (hint != 0) {
                Hit(part, m, b0 + 1, SNARE, 96);
                if (b0 + 3 < fillFrom)
                    Hit(part, m, b0 + 3, SNARE, 100);
            }
        } else if (m == 3) {
            Hit(part, m, b0, KICK, 98);
            if (hint != 0) {
                Hit(part, m, b0 + 1, SIDESTICK, 70);
                if (b0 + 2 < fillFrom)
                    Hit(part, m, b0 + 2, SIDESTICK, 66);
            }
        } else {
            Hit(part, m, b0, KICK, 98);
            if (hint != 0 && b0 + m - 1 < fillFrom && m > 1)
                Hit(part, m, b0 + m - 1, SNARE, 92);
        }

        if (fillHere)
            Fill(part, m, b0);
    }
}

// Pop harmony: one four-chord loop per unique part (I-V-vi-IV and its
// relatives), a chord a bar, with the loop bent at phrase ends into a half
// cadence (ending on V) or an authentic cadence (V - I).

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Pop progressions: one four-chord loop per section (I-V-vi-IV, I-vi-IV-V, vi-IV-I-V, I-IV-vi-V), a chord "
           "a bar, bent into half cadences inside sentences and V-I at sentence and part ends. Reads no parameters.";
}

const int HALF = 1;
const int AUTHENTIC = 2;
const int FINAL = 3;

string g_Loop;
int g_Offset = 0;   // where in the loop a phrase starts

int LoopDegree(int k)
{
    return int(g_Loop[uint((k + g_Offset) % 4)]) - 48;
}

void Chord(UniquePart@ part, int bar, double pos, int basis)
{
    part.AddHarmonic(CreateTime(bar, pos), basis, "135");
}

void PhraseChords(UniquePart@ part, int at, int bars, int m, int cadence)
{
    int last = at + bars - 1;
    int split = m >= 4 ? 2 : m - 1;   // in 3/4 the change falls on the last beat
    if (bars == 1) {
        if (cadence == HALF) {
            Chord(part, at, 0, LoopDegree(0));
            Chord(part, at, split, 5);
        } else {
            Chord(part, at, 0, 5);
            Chord(part, at, split, 1);
        }
        return;
    }
    if (bars == 2) {
        // Two chords of the loop in the first bar, the goal in the second.
        Chord(part, at, 0, LoopDegree(0));
        int second = cadence == HALF ? LoopDegree(1) : 5;
        if (second == 5 && cadence == HALF)
            second = 4;
        Chord(part, at, split, second);
        Chord(part, last, 0, cadence == HALF ? 5 : 1);
        return;
    }
    for (int b = 0; b < bars - 2; b++)
        Chord(part, at + b, 0, LoopDegree(b));
    if (cadence == HALF) {
        int before = LoopDegree(bars - 2);
        if (before == 5)
            before = 4;
        Chord(part, last - 1, 0, before);
        Chord(part, last, 0, 5);
    } else {
        int before = LoopDegree(bars - 2);
        if (m >= 4 && before != 5 && before != 1) {
            // Let the loop chord sound for half a bar before the dominant.
            Chord(part, last - 1, 0, before);
            Chord(part, last - 1, 2, 5);
        } else {
            Chord(part, last - 1, 0, 5);
        }
        Chord(part, last, 0, 1);
    }
}

void GenerateHarmony(UniquePart@ part)
{
    switch (RndInt(0, 3)) {
    case 0: g_Loop = "1564"; break;
    case 1: g_Loop = "1645"; break;
    case 2: g_Loop = "6415"; break;
    default: g_Loop = "1465"; break;
    }
    int m = part.GetMetrum();
    bool endsSong = part.EndsSong();
    int at = 0;
    int sentences = part.GetSentences();
    for (int s = 0; s < sentences; s++) {
        Sentence@ sentence = part.GetSentence(s);
        int phrases = sentence.GetPhrases();
        for (int p = 0; p < phrases; p++) {
            int bars = sentence.GetPhrase(p).GetBars();
            int cadence = HALF;
            if (p == phrases - 1)
                cadence = (s == sentences - 1 && endsSong) ? FINAL : AUTHENTIC;
            // The opening phrase of a section starts the loop on its tonic.
            g_Offset = 0;
            if (at == 0)
                while (LoopDegree(0) != 1)
                    g_Offset++;
            if (bars > 0)
                PhraseChords(part, at, bars, m, cadence);
            at += bars;
        }
    }
}

// Pop harmony: four-chord loops (I-V-vi-IV and its relatives), a chord a
// bar, with the loop bent at phrase ends into a half cadence (ending on V)
// or an authentic cadence (V - I, or IV - I as a plagal close inside the
// part).
//
// The seed chooses among what pop songs do: the loop of the section from
// eight families, whether a second sentence takes a loop of its own,
// whether a phrase picks the loop up where the last one left it or starts
// it again, phrases that move twice as fast (two chords a bar in 4/4), and
// the form of each cadence. The last phrase of a song always closes V - I.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Pop progressions: four-chord loops (I-V-vi-IV, I-vi-IV-V, vi-IV-I-V, I-IV-vi-V and more), a chord or "
           "two a bar, bent into half cadences inside sentences and V-I (or now and then IV-I) at sentence and "
           "part ends; the song's last phrase closes V-I. Reads no parameters.";
}

const int HALF = 1;
const int AUTHENTIC = 2;
const int FINAL = 3;

string g_Loop;
int g_Offset = 0;   // where in the loop the next chord comes from

string Loop(int family)
{
    switch (family) {
    case 0: return "1564";   // I V vi IV
    case 1: return "1645";   // I vi IV V
    case 2: return "6415";   // vi IV I V
    case 3: return "1465";   // I IV vi V
    case 4: return "4156";   // IV I V vi
    case 5: return "1454";   // I IV V IV
    case 6: return "6545";   // vi V IV V
    }
    return "1345";           // I iii IV V
}

int LoopDegree(int k)
{
    return int(g_Loop[uint((k + g_Offset) % 4)]) - 48;
}

void Chord(UniquePart@ part, int bar, double pos, int basis)
{
    part.AddHarmonic(CreateTime(bar, pos), basis, "135");
}

// The chords of the loop over bars [from, to): one a bar, or two a bar when `fast`.
int PlayLoop(UniquePart@ part, int from, int to, int m, bool fast, int k)
{
    for (int b = from; b < to; b++) {
        Chord(part, b, 0, LoopDegree(k++));
        if (fast)
            Chord(part, b, m / 2, LoopDegree(k++));
    }
    return k;
}

void PhraseChords(UniquePart@ part, int at, int bars, int m, int cadence, bool sectionStart)
{
    int last = at + bars - 1;
    int split = m >= 4 ? 2 : m - 1;   // in 3/4 the change falls on the last beat
    // The opening phrase of a section starts the loop on its tonic (or on
    // vi where the loop is a minor one); later phrases pick it up where it
    // stopped, or start it again.
    if (sectionStart) {
        g_Offset = 0;
        while (LoopDegree(0) != 1 && LoopDegree(0) != 6 && g_Offset < 4)
            g_Offset++;
    } else if (RndInt(0, 1) == 0) {
        g_Offset = 0;
    }
    int r = RndInt(0, 9);
    if (bars == 1) {
        if (cadence == HALF) {
            Chord(part, at, 0, LoopDegree(0));
            Chord(part, at, split, 5);
        } else {
            Chord(part, at, 0, (cadence == FINAL || r < 7) ? 5 : 4);
            Chord(part, at, split, 1);
        }
        g_Offset += 1;
        return;
    }
    if (bars == 2) {
        // Two chords of the loop in the first bar (or one held), the goal in the second.
        Chord(part, at, 0, LoopDegree(0));
        int second = cadence == HALF ? LoopDegree(1) : 5;
        if (second == 5 && cadence == HALF)
            second = 4;
        if (cadence == HALF && r >= 6)
            second = r < 8 ? 2 : 0;       // ii before V, or the loop chord held
        if (second == LoopDegree(0))
            second = cadence == HALF ? 4 : 5;
        if (cadence == AUTHENTIC && r < 3 && LoopDegree(0) != 4)
            second = 4;                   // a plagal close: IV - I
        if (cadence != HALF && r >= 7 && m >= 3) {
            // ii - V on the last two beats.
            Chord(part, at, m - 2, 2);
            Chord(part, at, m - 1, 5);
        } else if (second > 0) {
            Chord(part, at, split, second);
        }
        Chord(part, last, 0, cadence == HALF ? 5 : 1);
        g_Offset += 2;
        return;
    }
    bool fast = m >= 4 && RndInt(0, 3) == 0;
    int k = PlayLoop(part, at, last - 1, m, fast, 0);
    int before = LoopDegree(k);
    if (cadence == HALF) {
        if (before == 5)
            before = 4;
        Chord(part, last - 1, 0, before);
        if (m >= 4 && r < 3 && before != 2)
            Chord(part, last - 1, split, 2);
        Chord(part, last, 0, 5);
    } else if (cadence == AUTHENTIC && r < 2 && before != 4) {
        // A plagal close inside the part: the loop chord, IV, I.
        Chord(part, last - 1, 0, before);
        Chord(part, last - 1, split, 4);
        Chord(part, last, 0, 1);
    } else {
        if (m >= 4 && before != 5 && before != 1) {
            // Let the loop chord sound for half a bar before the dominant.
            Chord(part, last - 1, 0, before);
            Chord(part, last - 1, 2, 5);
        } else {
            Chord(part, last - 1, 0, 5);
        }
        Chord(part, last, 0, 1);
    }
    g_Offset += k + 2;
}

void GenerateHarmony(UniquePart@ part)
{
    int family = RndInt(0, 7);
    // A second sentence may bring a loop of its own, as a chorus after a verse does.
    int other = RndInt(0, 2) == 0 ? RndInt(0, 7) : family;
    int m = part.GetMetrum();
    bool endsSong = part.EndsSong();
    int at = 0;
    int sentences = part.GetSentences();
    for (int s = 0; s < sentences; s++) {
        Sentence@ sentence = part.GetSentence(s);
        g_Loop = Loop(s % 2 == 0 ? family : other);
        int phrases = sentence.GetPhrases();
        for (int p = 0; p < phrases; p++) {
            int bars = sentence.GetPhrase(p).GetBars();
            int cadence = HALF;
            if (p == phrases - 1)
                cadence = (s == sentences - 1 && endsSong) ? FINAL : AUTHENTIC;
            if (bars > 0)
                PhraseChords(part, at, bars, m, cadence, at == 0 || p == 0);
            at += bars;
        }
    }
}

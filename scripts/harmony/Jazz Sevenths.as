// Seventh-chord harmony in the manner of jazz standards: every chord is a
// four-note seventh chord, phrases close with ii7 - V7 - Imaj7 (or stop on
// V7 inside a sentence), and the bars before are filled with turnarounds
// such as Imaj7 - vi7 - ii7 - V7, two chords a bar in 4/4 now and then.
//
// The seed chooses the turnaround of each phrase (I-vi-ii-V, iii-vi-ii-V,
// I-IV-iii-vi, a descending IV-iii-ii-V, or I-ii-iii-ii), where the
// harmony moves twice in a bar, whether the tonic sounds as a major seventh
// or a sixth chord, whether a cadence takes the ii-V in one bar or two, and
// whether a sentence end is prepared by IV7 instead of ii7. The phrase ends
// stay: V7 inside a sentence, V7 - I at its end, a final I6 where the song
// ends.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Jazz harmony of seventh chords: ii7-V7-Imaj7 cadences at sentence and part ends, ii7-V7 half cadences "
           "inside sentences, turnarounds (I-vi-ii-V, iii-vi-ii-V, I-IV-iii-vi, IV-iii-ii-V) before them, and a "
           "final I6 where the song ends. Reads no parameters.";
}

const int HALF = 1;
const int AUTHENTIC = 2;
const int FINAL = 3;

string g_Tonic = "1357";   // the tonic's colour in this part: a major seventh or a sixth chord

void Chord(UniquePart@ part, int bar, double pos, int basis)
{
    part.AddHarmonic(CreateTime(bar, pos), basis, basis == 1 ? g_Tonic : "1357");
}

// The turnarounds: chord k of a filler, by family.
int Turnaround(int family, int k)
{
    string chords;
    switch (family) {
    case 0: chords = "1625"; break;   // I vi ii V
    case 1: chords = "3625"; break;   // iii vi ii V
    case 2: chords = "1436"; break;   // I IV iii vi
    case 3: chords = "4325"; break;   // IV iii ii V
    default: chords = "1232"; break;  // I ii iii ii
    }
    return int(chords[uint(k % 4)]) - 48;
}

void PhraseChords(UniquePart@ part, int at, int bars, int m, int cadence, bool opening)
{
    int last = at + bars - 1;
    int r = RndInt(0, 9);
    if (bars == 1) {
        if (cadence == HALF || r < 5) {
            Chord(part, at, 0, 2);
            Chord(part, at, m >= 4 ? 2 : m - 1, 5);
        } else {
            Chord(part, at, 0, 4);
            Chord(part, at, m >= 4 ? 2 : m - 1, 5);
        }
        return;
    }

    // The filler before the cadence bar(s). A section opens on the tonic.
    int cadenceStart = last - 1;
    int family = RndInt(0, 4);
    if (opening && (family == 1 || family == 3))
        family = 0;
    int quick = RndInt(0, 3);   // how often the harmony moves twice in a bar
    for (int b = at; b < cadenceStart; b++) {
        int k = b - at;
        int basis = Turnaround(family, k);
        if (m >= 4 && k % 2 == 1 && RndInt(0, 3) < quick) {
            // Two chords in the bar: the next turnaround chord arrives early.
            Chord(part, b, 0, basis);
            Chord(part, b, 2, Turnaround(family, k + 1));
        } else {
            Chord(part, b, 0, basis);
        }
    }

    // The cadence: ii7 - V7 in one bar or, in 4/4, each taking a bar's half;
    // now and then IV7 for ii7 at a sentence end.
    int pre = (cadence != HALF && RndInt(0, 3) == 0) ? 4 : 2;
    if (bars == 2 && cadence == HALF && m >= 4 && r < 3) {
        // A two-bar phrase may open on the tonic and walk up to V7: I - ii | V.
        Chord(part, cadenceStart, 0, 1);
        Chord(part, cadenceStart, 2, pre);
    } else if (m >= 4) {
        Chord(part, cadenceStart, 0, pre);
        Chord(part, cadenceStart, 2, 5);
    } else if (cadence == HALF) {
        // In 3/4: ii7 or IV7 for the bar, or a chord before it on the last beat.
        if (r < 5) {
            Chord(part, cadenceStart, 0, r < 3 ? 2 : 4);
        } else {
            Chord(part, cadenceStart, 0, r < 7 ? 1 : (r < 9 ? 6 : 3));
            Chord(part, cadenceStart, m - 1, r < 9 ? 2 : 6);
        }
    } else if (r < 6) {
        Chord(part, cadenceStart, 0, r < 2 ? pre : (r < 4 ? 6 : 3));
        Chord(part, cadenceStart, m - 1, 5);
    } else {
        Chord(part, cadenceStart, 0, 5);
    }
    if (cadence == HALF)
        Chord(part, last, 0, 5);
    else if (cadence == FINAL)
        part.AddHarmonic(CreateTime(last, 0), 1, "1356");
    else
        Chord(part, last, 0, 1);
}

void GenerateHarmony(UniquePart@ part)
{
    g_Tonic = RndInt(0, 2) == 0 ? "1356" : "1357";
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
            if (bars > 0)
                PhraseChords(part, at, bars, m, cadence, at == 0);
            at += bars;
        }
    }
}

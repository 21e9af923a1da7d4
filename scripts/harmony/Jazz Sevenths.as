// Seventh-chord harmony in the manner of jazz standards: every chord is a
// four-note seventh chord, phrases close with ii7 - V7 - Imaj7 (or stop on
// V7 inside a sentence), and the bars before are filled with turnarounds
// such as Imaj7 - vi7 - ii7 - V7, two chords a bar in 4/4 now and then.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Jazz harmony of seventh chords: ii7-V7-Imaj7 cadences at sentence and part ends, ii7-V7 half cadences "
           "inside sentences, turnarounds (I-vi-ii-V, iii-vi-ii-V) before them, and a final I6 where the song ends. "
           "Reads no parameters.";
}

const int HALF = 1;
const int AUTHENTIC = 2;
const int FINAL = 3;

void Chord(UniquePart@ part, int bar, double pos, int basis)
{
    part.AddHarmonic(CreateTime(bar, pos), basis, "1357");
}

// A turnaround chord for bar b of a filler: I vi ii V, or iii vi ii V.
int Turnaround(int b, bool mediant)
{
    int k = b % 4;
    if (k == 0)
        return mediant ? 3 : 1;
    if (k == 1)
        return 6;
    if (k == 2)
        return 2;
    return 5;
}

void PhraseChords(UniquePart@ part, int at, int bars, int m, int cadence, bool opening)
{
    int last = at + bars - 1;
    if (bars == 1) {
        Chord(part, at, 0, 2);
        Chord(part, at, m >= 4 ? 2 : m - 1, 5);
        return;
    }

    // The filler before the cadence bar(s).
    int cadenceStart = last - 1;
    bool mediant = RndInt(0, 2) == 0 && !opening;
    for (int b = at; b < cadenceStart; b++) {
        int k = b - at;
        int basis = Turnaround(k, mediant && k == 0);
        if (k == 0)
            basis = mediant ? 3 : 1;
        if (m >= 4 && RndInt(0, 3) == 0 && k % 2 == 1) {
            // Two chords in the bar: the next turnaround chord arrives early.
            Chord(part, b, 0, basis);
            Chord(part, b, 2, Turnaround(k + 1, false));
        } else {
            Chord(part, b, 0, basis);
        }
    }

    if (m >= 4) {
        Chord(part, cadenceStart, 0, 2);
        Chord(part, cadenceStart, 2, 5);
    } else if (cadence == HALF) {
        Chord(part, cadenceStart, 0, 2);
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

// Functional harmony, one chord per bar: every phrase opens on the tonic,
// moves through tonic, subdominant and dominant functions and closes with a
// cadence: a half cadence (on V) where a phrase ends inside a sentence, an
// authentic cadence (V - I) where a sentence or the part ends, and a broad
// ii - V7 - I with the final tonic where the part ends the song.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Functional T-S-D-T harmony, one chord a bar: half cadences inside sentences, authentic cadences at "
           "sentence and part ends, and a final ii-V7-I where the part ends the song. Reads no parameters.";
}

const int HALF = 1;
const int AUTHENTIC = 2;
const int FINAL = 3;

void Chord(UniquePart@ part, int bar, double pos, int basis, const string &in chord)
{
    part.AddHarmonic(CreateTime(bar, pos), basis, chord);
}

// A chord of a function: 0 tonic, 1 subdominant, 2 dominant.
int Degree(int function)
{
    int r = RndInt(0, 9);
    if (function == 0)
        return r < 6 ? 1 : 6;
    if (function == 1)
        return r < 6 ? 4 : 2;
    return 5;
}

// The function that follows: tonic may go anywhere, subdominant to the
// dominant or back to itself, the dominant resolves to the tonic.
int NextFunction(int function)
{
    int r = RndInt(0, 9);
    if (function == 0)
        return r < 3 ? 0 : (r < 8 ? 1 : 2);
    if (function == 1)
        return r < 7 ? 2 : 1;
    return 0;
}

void PhraseChords(UniquePart@ part, int at, int bars, int m, int cadence)
{
    int last = at + bars - 1;
    if (bars == 1) {
        // A one-bar idea: tonic, then the dominant (open) or a quick V - I.
        int split = m >= 4 ? 2 : m - 1;   // in 3/4 the change falls on the last beat
        if (cadence == HALF) {
            Chord(part, at, 0, 1, "135");
            Chord(part, at, split, 5, "135");
        } else {
            Chord(part, at, 0, 5, "1357");
            Chord(part, at, split, 1, "135");
        }
        return;
    }

    // Opening and free middle bars, leaving room for the cadence.
    int cadenceBars = bars >= 4 ? 3 : 2;
    if (bars == 2)
        cadenceBars = 1;
    int function = 0;
    Chord(part, at, 0, 1, "135");
    for (int b = at + 1; b <= last - cadenceBars; b++) {
        function = NextFunction(function);
        // Keep the dominant for the cadence when the phrase is short.
        if (function == 2 && b == last - cadenceBars && cadence != HALF)
            function = 1;
        Chord(part, b, 0, Degree(function), function == 2 && RndInt(0, 1) == 0 ? "1357" : "135");
    }

    if (cadence == HALF) {
        if (cadenceBars >= 3)
            Chord(part, last - 2, 0, RndInt(0, 1) == 0 ? 6 : 1, "135");
        if (cadenceBars >= 2)
            Chord(part, last - 1, 0, RndInt(0, 1) == 0 ? 4 : 2, "135");
        Chord(part, last, 0, 5, "135");
        return;
    }

    if (cadenceBars >= 3)
        Chord(part, last - 2, 0, RndInt(0, 1) == 0 ? 4 : 2, "135");
    if (cadenceBars >= 2) {
        if (cadence == FINAL && m >= 4) {
            Chord(part, last - 1, 0, 2, "1357");
            Chord(part, last - 1, 2, 5, "1357");
        } else {
            Chord(part, last - 1, 0, 5, cadence == FINAL ? "1357" : "135");
        }
    } else {
        // Two-bar phrase: subdominant and dominant share the first bar.
        if (m >= 4) {
            Chord(part, last - 1, 2, 5, "1357");
        } else {
            Chord(part, last - 1, m - 1, 5, "1357");
        }
    }
    Chord(part, last, 0, 1, "135");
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
                PhraseChords(part, at, bars, m, cadence);
            at += bars;
        }
    }
}

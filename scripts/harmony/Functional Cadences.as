// Functional harmony: every phrase opens on the tonic, moves through tonic,
// subdominant and dominant functions and closes with a cadence: a half
// cadence (on V) where a phrase ends inside a sentence, an authentic
// cadence (V - I) where a sentence or the part ends, and a broad close with
// the final tonic where the part ends the song.
//
// The seed chooses among the ways the style allows: which chord stands for
// a function (I or vi, IV or ii, V, V7 or vii), where the harmony moves
// twice in a bar, which chords come in first inversion, and the form of
// each cadence (IV - V or ii - V, a cadential six-four, ii7 - V7 - I or
// IV - V7 - I at the close). The grammar stays: the dominant resolves to the
// tonic, phrases end as the sentences ask.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Functional T-S-D-T harmony, a chord or two a bar: half cadences inside sentences, authentic cadences at "
           "sentence and part ends (now and then with a cadential six-four), a broad close where the part ends the "
           "song, some chords in first inversion. Reads no parameters.";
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
        return r < 5 ? 4 : 2;
    return r < 8 ? 5 : 7;
}

// The chord text of a degree inside a phrase: the dominant often with its
// seventh, the supertonic now and then too; I, IV and ii sometimes in first
// inversion, written third, fifth, octave ("358") so that the tones still
// rise from the first: the bass lines take that first tone, the third.
// (The cadential six-four is written over its bass, the dominant: basis 5
// with the fourth and the sixth above it, "146".)
string Text(int basis)
{
    int r = RndInt(0, 9);
    if (basis == 5)
        return r < 5 ? "1357" : "135";
    if (basis == 7)
        return "358";                   // the diminished triad, always over its third
    if (basis == 2 && r < 3)
        return "1357";
    if ((basis == 1 || basis == 4 || basis == 2) && r >= 7)
        return "358";
    return "135";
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

// The beat of a bar where a second chord may enter: the middle of a 4/4 bar,
// the last beat in 3/4.
double Split(int m)
{
    return m >= 4 ? 2 : m - 1;
}

// The last two or three bars of a phrase: its cadence.
void Cadence(UniquePart@ part, int at, int last, int m, int cadence, int room)
{
    int r = RndInt(0, 9);
    if (cadence == HALF) {
        // ... (vi) (IV or ii) V
        if (room >= 3)
            Chord(part, last - 2, 0, RndInt(0, 1) == 0 ? 6 : 1, "135");
        if (room >= 2) {
            int pre = r < 5 ? 4 : 2;
            Chord(part, last - 1, 0, pre, Text(pre));
            if (m >= 4 && RndInt(0, 3) == 0)
                Chord(part, last - 1, Split(m), 5, "146");    // a six-four on the way to V
        }
        Chord(part, last, 0, 5, "135");
        return;
    }
    if (room >= 3) {
        int pre = RndInt(0, 1) == 0 ? 4 : 2;
        Chord(part, last - 2, 0, pre, Text(pre));
    }
    if (room >= 2) {
        if (cadence == FINAL && m >= 4) {
            // The close: ii7 - V7, IV - V7, or the cadential six-four before V7.
            if (r < 4) {
                Chord(part, last - 1, 0, 2, "1357");
            } else if (r < 7) {
                Chord(part, last - 1, 0, 4, "135");
            } else {
                Chord(part, last - 1, 0, 5, "146");
            }
            Chord(part, last - 1, 2, 5, "1357");
        } else if (m >= 4 && r < 3) {
            // The cadential six-four: I over the dominant's bass, then V.
            Chord(part, last - 1, 0, 5, "146");
            Chord(part, last - 1, 2, 5, RndInt(0, 1) == 0 ? "1357" : "135");
        } else if (m >= 4 && r < 5 && room < 3) {
            int pre = RndInt(0, 1) == 0 ? 4 : 2;
            Chord(part, last - 1, 0, pre, Text(pre));
            Chord(part, last - 1, 2, 5, "1357");
        } else {
            Chord(part, last - 1, 0, 5, (cadence == FINAL || r < 6) ? "1357" : "135");
        }
    }
    Chord(part, last, 0, 1, "135");
}

void PhraseChords(UniquePart@ part, int at, int bars, int m, int cadence)
{
    int last = at + bars - 1;
    if (bars == 1) {
        // A one-bar idea: tonic, then the dominant (open) or a quick V - I.
        double split = Split(m);
        if (cadence == HALF) {
            int first = RndInt(0, 2);
            Chord(part, at, 0, first == 0 ? 1 : (first == 1 ? 4 : 2), "135");
            Chord(part, at, split, 5, "135");
        } else {
            int dominant = RndInt(0, 3);
            Chord(part, at, 0, dominant == 0 ? 7 : 5, dominant == 0 ? "358" : (dominant == 1 ? "135" : "1357"));
            Chord(part, at, split, 1, "135");
        }
        return;
    }

    // The opening tonic, and the free middle bars, leaving room for the cadence.
    int cadenceBars = bars >= 4 ? 3 : 2;
    if (bars == 2)
        cadenceBars = 1;
    bool quick = m >= 3 && RndInt(0, 2) == 0;      // this phrase moves twice in some bars
    int function = 0;
    // The section opens on the tonic in root position; a later phrase may open over its third.
    Chord(part, at, 0, 1, at > 0 && RndInt(0, 3) == 0 ? "358" : "135");
    if (bars == 2) {
        // Two bars: the tonic, then (on the split) the way into the goal.
        int r = RndInt(0, 9);
        if (cadence == HALF) {
            if (r < 6)
                Chord(part, at, Split(m), r < 3 ? 4 : (r < 5 ? 2 : 6), "135");
            else if (r < 8)
                Chord(part, at, Split(m), 5, "146");       // a six-four before V
            Chord(part, last, 0, 5, "135");
        } else {
            if (r < 4 && m >= 3) {
                // A predominant, then the dominant on the last beat.
                Chord(part, at, m - 2, r < 2 ? 4 : 2, "135");
                Chord(part, at, m - 1, 5, "1357");
            } else {
                Chord(part, at, Split(m), 5, r < 7 ? "1357" : "135");
            }
            Chord(part, last, 0, 1, "135");
        }
        return;
    }
    if (quick && RndInt(0, 1) == 0) {
        function = NextFunction(function);
        if (function == 2 && cadence != HALF && last - cadenceBars < at + 1)
            function = 1;
        int basis = Degree(function);
        Chord(part, at, Split(m), basis, Text(basis));
    }
    for (int b = at + 1; b <= last - cadenceBars; b++) {
        function = NextFunction(function);
        // Keep the dominant for the cadence when the phrase is short.
        if (function == 2 && b == last - cadenceBars && cadence != HALF)
            function = 1;
        int basis = Degree(function);
        Chord(part, b, 0, basis, Text(basis));
        if (quick && RndInt(0, 1) == 0) {
            int next = NextFunction(function);
            if (next == 2 && b == last - cadenceBars)
                next = 1;
            int second = Degree(next);
            if (second != basis) {
                Chord(part, b, Split(m), second, Text(second));
                function = next;
            }
        }
    }
    Cadence(part, at, last, m, cadence, cadenceBars);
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

// Harmony that walks the diatonic circle of fifths backwards from its goal:
// to reach I a phrase comes through ... vi - ii - V - I, to reach a half
// cadence through ... vi - ii - V. Longer phrases start further out on the
// circle (IV - vii - iii - vi ...), and some links carry their seventh.
//
// The seed chooses which links carry their seventh, which bars of a long
// phrase (in 4/4) take two links, so that the chain starts further out, and
// whether a short phrase moves two or three chords in its first bar.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "Circle-of-fifths harmony (... IV-vii-iii-vi-ii-V-I), a chord a bar, two or three in short phrases and "
           "now and then two in long ones, ending on V inside sentences and on V-I at sentence and part ends, with "
           "diatonic sevenths now and then. Reads no parameters.";
}

const int HALF = 1;
const int AUTHENTIC = 2;
const int FINAL = 3;

// Roots counted back from the goal: the chord k places before I is
// ToTonic[k - 1]; before V it is ToDominant[k - 1].
const string ToTonic = "5263741";
const string ToDominant = "2637415";

int Back(const string &in chain, int k)
{
    return int(chain[uint((k - 1) % 7)]) - 48;
}

void Chord(UniquePart@ part, int bar, double pos, int basis, bool seventh)
{
    part.AddHarmonic(CreateTime(bar, pos), basis, seventh ? "1357" : "135");
}

bool Seventh(int basis, int cadence)
{
    if (basis == 5)
        return cadence != HALF || RndInt(0, 1) == 0;
    // The diminished vii and the mediant stay triads; they are colour enough.
    if (basis == 7 || basis == 3)
        return false;
    return RndInt(0, 9) < 4;
}

void PhraseChords(UniquePart@ part, int at, int bars, int m, int cadence, bool opening)
{
    int last = at + bars - 1;
    int goal = cadence == HALF ? 5 : 1;
    string chain = cadence == HALF ? ToDominant : ToTonic;
    int split = m >= 4 ? 2 : m - 1;   // in 3/4 the change falls on the last beat
    if (bars <= 2) {
        // Short phrases move two or three chords a bar.
        if (bars == 1) {
            Chord(part, at, 0, cadence == HALF ? 1 : 5, cadence != HALF);
            Chord(part, at, split, goal, false);
            return;
        }
        int shape = RndInt(0, 2);
        if (shape == 0 || m < 3) {
            Chord(part, at, 0, opening ? 1 : Back(chain, 2), false);
            Chord(part, at, split, Back(chain, 1), Seventh(Back(chain, 1), cadence));
        } else if (shape == 1) {
            // Three links in the bar: the chain starts a fifth further out.
            Chord(part, at, 0, opening ? 1 : Back(chain, 3), false);
            Chord(part, at, m - 2, Back(chain, 2), Seventh(Back(chain, 2), cadence));
            Chord(part, at, m - 1, Back(chain, 1), Seventh(Back(chain, 1), cadence));
        } else {
            // The chord before the goal takes the whole bar.
            Chord(part, at, 0, opening ? 1 : Back(chain, 1), opening ? false : Seventh(Back(chain, 1), cadence));
            if (opening)
                Chord(part, at, split, Back(chain, 1), Seventh(Back(chain, 1), cadence));
        }
        Chord(part, last, 0, goal, false);
        return;
    }
    // Longer phrases: a chord a bar, and in 4/4 now and then two, so that
    // the chain reaches further out on the circle.
    int links = bars - 1;
    string doubled = "";
    for (int b = 0; b < bars - 1; b++) {
        bool two = m >= 4 && b > 0 && RndInt(0, 4) == 0;
        doubled += two ? 1 : 0;
        if (two)
            links++;
    }
    int k = links;
    for (int b = 0; b < bars - 1; b++) {
        bool two = int(doubled[uint(b)]) - 48 == 1;
        int basis = Back(chain, k);
        // The first chord of a section and of every phrase is a tonic chord.
        if (b == 0 && basis != 6 && basis != 1)
            basis = 1;
        if (b == 0 && opening)
            basis = 1;
        // Keep the mediant for long chains: in a harmonic minor it is augmented.
        if (basis == 3 && bars < 8)
            basis = 6;
        Chord(part, at + b, 0, basis, Seventh(basis, cadence));
        k--;
        if (two) {
            int second = Back(chain, k);
            if (second == 3)
                second = 6;
            Chord(part, at + b, 2, second, Seventh(second, cadence));
            k--;
        }
    }
    Chord(part, last, 0, goal, false);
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

// Sparse rhythm: half notes, dotted halves and quarters, room to breathe.
//
// Cells are one-digit codes, each filling one or more beats:
//   1 quarter                 2 two eighths           3 dotted eighth + 16th
//   4 the note before tied over by an eighth, then an eighth (a syncope)
//   5 half                    6 dotted quarter + eighth
//   7 eighth, quarter, eighth (syncope)               8 four sixteenths
//   9 dotted half
// A cell string lists codes as often as they should be drawn. A phrase
// keeps to one main note value, the one its cells list most, with its
// dotted and halved neighbours; it has no rests inside: the tune breathes
// at the phrase's end, in the beat that the next phrase may fill with a
// pick-up.

// Written as a quotient: the engine reads the literal 0.75 one unit in the
// last place too high, which would put the sixteenth a hair off its grid.
const double DOTTED_EIGHTH = 3.0 / 4.0;

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A sparse, ballad-like rhythm of quarters, half notes and dotted halves, an occasional pick-up at sentence starts and long notes at phrase ends, no rests inside a phrase; reads the metrum, the sentence and part flags and the tempo.";
}

// Cells drawn for ordinary beats, for the first beat of a phrase, and for
// the bar before the end of a part, where the motion broadens.
string g_Cells = "55591111111111";
string g_FirstCells = "559111";
string g_BroadCells = "55519";

int CellBeats(int cell)
{
    if (cell == 5 || cell == 6 || cell == 7)
        return 2;
    if (cell == 9)
        return 3;
    return 1;
}

// Fast tempos get plainer cells so that the tune stays playable and clear;
// slow tempos may use sixteenths.
int Adapt(int cell, int tempo)
{
    if (tempo >= 150) {
        // Sixteenths go; a syncope keeps its off-beat note as a dotted figure.
        if (cell == 8) return 2;
        if (cell == 3) return 2;
        if (cell == 7) return 6;
    } else if (tempo >= 120) {
        if (cell == 8) return 2;
    }
    return cell;
}

int DrawCell(const string &in cells, int room, int tempo)
{
    for (int attempt = 0; attempt < 12; attempt++) {
        int cell = Adapt(int(cells[uint(RndInt(0, int(cells.length()) - 1))]) - 48, tempo);
        if (CellBeats(cell) <= room)
            return cell;
    }
    return 1;
}

// A time in the phrase's bars from a beat count (negative beats lie in the pick-up bar -1).
Time At(int metrum, double beat)
{
    if (beat < 0)
        return CreateTime(-1, beat + metrum);
    int bar = int(beat / metrum);
    return CreateTime(bar, beat - bar * metrum);
}

// The last note is held back until the next one is known, so that a tie
// (cell 4) can lengthen it.
bool g_Pending = false;
double g_From = 0;
double g_To = 0;

void Flush(UniquePhrase@ phrase)
{
    if (!g_Pending)
        return;
    int m = phrase.GetMetrum();
    phrase.AddEvent(At(m, g_From), At(m, g_To));
    g_Pending = false;
}

void Span(UniquePhrase@ phrase, double from, double to)
{
    Flush(phrase);
    g_Pending = true;
    g_From = from;
    g_To = to;
}

void PlayCell(UniquePhrase@ phrase, int cell, double at)
{
    if (cell == 1) {
        Span(phrase, at, at + 1);
    } else if (cell == 2) {
        Span(phrase, at, at + 0.5);
        Span(phrase, at + 0.5, at + 1);
    } else if (cell == 3) {
        Span(phrase, at, at + DOTTED_EIGHTH);
        Span(phrase, at + DOTTED_EIGHTH, at + 1);
    } else if (cell == 4) {
        // Tied over from the note before when it ends here; a quarter otherwise.
        if (g_Pending && g_To == at) {
            g_To = at + 0.5;
            Span(phrase, at + 0.5, at + 1);
        } else {
            Span(phrase, at, at + 1);
        }
    } else if (cell == 5) {
        Span(phrase, at, at + 2);
    } else if (cell == 6) {
        Span(phrase, at, at + 1.5);
        Span(phrase, at + 1.5, at + 2);
    } else if (cell == 7) {
        Span(phrase, at, at + 0.5);
        Span(phrase, at + 0.5, at + 1.5);
        Span(phrase, at + 1.5, at + 2);
    } else if (cell == 8) {
        for (int k = 0; k < 4; k++)
            Span(phrase, at + k * 0.25, at + k * 0.25 + 0.25);
    } else if (cell == 9) {
        Span(phrase, at, at + 3);
    }
}

// A pattern of cells for `beats` beats drawn from `cells`; `first` makes the
// opening beat sound.
string MakePatternFrom(int beats, const string &in cells, bool first, int tempo)
{
    string pattern = "";
    int used = 0;
    while (used < beats) {
        int cell = DrawCell((used == 0 && first) ? g_FirstCells : cells, beats - used, tempo);
        pattern += cell;
        used += CellBeats(cell);
    }
    return pattern;
}

string MakePattern(int beats, bool first, int tempo)
{
    return MakePatternFrom(beats, g_Cells, first, tempo);
}

void PlayPattern(UniquePhrase@ phrase, const string &in pattern, double at)
{
    for (uint k = 0; k < pattern.length(); k++) {
        int cell = int(pattern[k]) - 48;
        PlayCell(phrase, cell, at);
        at += CellBeats(cell);
    }
}

void Pickup(UniquePhrase@ phrase, int tempo)
{
    // A pick-up into the part sounds in the last beat of the part before:
    // it is taken less often than inside the part.
    if (phrase.StartsPart() && RndInt(0, 1) != 0)
        return;
    if (RndInt(0, 9) < 4)
        Span(phrase, -1, 0);
}

void GenerateRhythm(UniquePhrase@ phrase)
{
    int m = phrase.GetMetrum();
    int bars = phrase.GetBars();
    int tempo = GetSongTempo();
    g_Pending = false;
    if (bars < 1)
        return;

    if (phrase.StartsSentence())
        Pickup(phrase, tempo);
    else if (RndInt(0, 1) == 0)
        Span(phrase, -1, 0);    // a phrase inside a sentence may take up the beat before it

    if (bars == 1) {
        // One bar: its last beat belongs to the next phrase's pick-up.
        PlayPattern(phrase, MakePattern(m - 1, true, tempo), 0);
        Flush(phrase);
        return;
    }

    // Even bars usually come back to the opening bar's rhythm, so the phrase
    // has a rhythmic motif; odd bars bring new cells.
    string motif = MakePattern(m, true, tempo);
    for (int bar = 0; bar < bars - 1; bar++) {
        string pattern = motif;
        if (bar > 0 && bar == bars - 2 && phrase.EndsPart())
            pattern = MakePatternFrom(m, g_BroadCells, false, tempo);
        else if (bar > 0 && (bar % 2 == 1 || RndInt(0, 9) < 3))
            pattern = MakePattern(m, false, tempo);
        PlayPattern(phrase, pattern, bar * m);
    }

    // The last bar: a long note on its downbeat, held up to the last beat.
    // (A phrase that ends its part also ends its sentence.)
    // Inside a sentence the close is lighter: in 4/4 a half and a quarter
    // (or a quarter and a half), in 3/4 a dotted quarter and an eighth.
    double last = (bars - 1) * m;
    int close = phrase.EndsSentence() ? 0 : RndInt(0, 3);
    if (m >= 4 && close == 1) {
        Span(phrase, last, last + 2);
        Span(phrase, last + 2, last + 3);
    } else if (m >= 4 && close == 2) {
        Span(phrase, last, last + 1);
        Span(phrase, last + 1, last + 3);
    } else if (m == 3 && close == 1) {
        Span(phrase, last, last + 1.5);
        Span(phrase, last + 1.5, last + 2);
    } else {
        Span(phrase, last, last + m - 1);
    }
    Flush(phrase);
}

// Wave melody: the line swings up and down once or twice in every phrase.
//
// Pitches are scale degrees (1 = tonic, 8 = its octave). The melody is made
// phrase by phrase in two passes: the notes that start on a beat get chord
// tones near the contour, then the notes between the beats are filled in by
// step between their neighbours (passing and neighbour tones). A phrase whose
// unique phrase was heard before takes up that melody again, re-aligned to
// the chords it now meets and closed with its own cadence.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A melody that rises and falls in one or two waves per phrase, chord tones on the beats, passing and neighbour notes between them and cadences on the tonic or the dominant; phrases that come back bring their melody back. Reads no parameters.";
}

const int LOW = 1;      // the tonic
const int HIGH = 10;    // the third above its octave: a singable tenth
const int HALF = 1;
const int AUTHENTIC = 2;
const int FINAL = 3;
const double PI = 3.14159265358979;

int g_Metrum = 4;
int g_Prev = 5;          // the last skeleton pitch
int g_Prev2 = 5;         // the one before it
int g_Recover = 0;       // after a leap: the step that turns the line back
double g_Shape = 0;      // a per-part draw that shapes the contour

bool OnBeat(double pos)
{
    return pos == double(int(pos));
}

double Beat(UniquePart@ part, int i)
{
    Time t = part.GetEventStart(i);
    return t.m_Bar * g_Metrum + t.m_Pos;
}

int Abs(int v)
{
    return v < 0 ? -v : v;
}

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Moves a chord tone by octaves to the place in the range nearest the
// previous note, so the line never leaps further than it must. The range
// reaches one step under the tonic, for the leading tone.
int Fit(int p, int prev)
{
    while (p < LOW - 1)
        p += 7;
    while (p - 7 >= LOW - 1)
        p -= 7;
    int best = p;
    for (int q = p + 7; q <= HIGH; q += 7)
        if (Abs(q - prev) < Abs(best - prev))
            best = q;
    return best;
}

// Wave: one or two swings around the middle of the range per phrase.
double g_Cycles = 1;
double g_Phase = 0;

void StartPhrase(int index)
{
    g_Cycles = g_Shape < 0.5 ? 1.0 : 1.5;
    g_Phase = (index % 2 == 0) ? 0.0 : PI;
}

double Contour(double x)
{
    return 5.5 + 3 * sin(2 * PI * g_Cycles * x + g_Phase);
}

int Varied(int pitch, int index)
{
    return pitch;
}

// The degree the contour asks for at x, moved by the phrase's own offset:
// each phrase of a seed lies a little higher or lower than the next seed's.
int g_Offset = 0;

int Target(double x)
{
    return int(Contour(x) + 0.5) + g_Offset;
}

// The tonic of the cadence: below or above, whichever the line is nearer.
int TonicGoal(int prev)
{
    return prev >= 5 ? 8 : 1;
}

// The strong beats: the downbeat, and the third beat in 4/4.
bool Strong(double pos)
{
    return pos == 0 || (g_Metrum == 4 && pos == 2);
}

// Where the line falls by a third from one beat to the next and the beat
// between is a weak one, it may pass through the step between, as real
// tunes do: the weak beat takes the passing note and the next beat, then
// set in g_Passing, the chord tone below it.
int g_Passing = -1000;
int g_PassedIn = -1000;   // the bar of the last such passing note: one in two bars at most

bool PassesOnWeakBeat(UniquePart@ part, int i, int end, int last, int penultimate, double x)
{
    Time t = part.GetEventStart(i);
    if (Strong(t.m_Pos) || i + 1 >= end || i + 1 == last || i + 1 == penultimate)
        return false;
    Time n = part.GetEventStart(i + 1);
    double gap = (n.m_Bar * g_Metrum + n.m_Pos) - (t.m_Bar * g_Metrum + t.m_Pos);
    // In 3/4 two beats of three are weak: pass less often there.
    if (gap != 1 || !OnBeat(n.m_Pos) || Target(x) > g_Prev + 1 || RndInt(0, 9) >= (g_Metrum == 4 ? 4 : 2) || t.m_Bar - g_PassedIn < 2)
        return false;
    int below = g_Prev - 2;
    if (below < LOW || part.AlignPitchToHarm(i + 1, below) != below)
        return false;
    g_Passing = below;
    g_PassedIn = t.m_Bar;
    return true;
}

// The first tone of the chord in force at event i that lies `from` + d
// degrees for d running from `first` to `last` (either way), or -1000 when
// none of them is a chord tone.
int ToneWithin(UniquePart@ part, int i, int from, int first, int last)
{
    int step = first <= last ? 1 : -1;
    for (int d = first; d != last + step; d += step) {
        int p = from + d;
        if (p >= LOW - 1 && p <= HIGH && part.AlignPitchToHarm(i, p) == p)
            return p;
    }
    return -1000;
}

// Skeleton pitch of on-beat event i at phrase position x (0..1). The line
// follows the contour the way sung melodies do: it rises by leap (a fourth
// or a fifth) and falls back by step, filling the gap a leap left, so that
// most steps go down and most leaps go up.
int SkeletonPitch(UniquePart@ part, int i, double x, int cadence, bool last, bool penultimate, int goal)
{
    int p = -1000;
    int target = Target(x);
    if (last) {
        int cand;
        if (cadence == HALF)
            cand = g_Prev;
        else if (cadence == AUTHENTIC && RndInt(0, 3) == 0)
            cand = goal == 8 ? 10 : 3;      // now and then an imperfect close on the third
        else
            cand = goal;
        p = Fit(part.AlignPitchToHarm(i, cand), g_Prev);
    } else if (penultimate && cadence != HALF) {
        p = Fit(part.AlignPitchToHarm(i, g_Prev >= goal ? goal + 1 : goal - 1), g_Prev);
    } else if (x == 0 && RndInt(0, 1) == 0) {
        // A phrase may begin on any tone of its chord near the contour.
        p = Fit(part.AlignPitchToHarm(i, target + RndInt(-2, 2)), g_Prev);
    } else if (g_Recover != 0) {
        // After a leap: back down by step.
        p = ToneWithin(part, i, g_Prev, -1, -2);
        g_Recover = 0;
    } else if (target >= g_Prev + 2 && g_Prev + 3 <= HIGH) {
        // Rising towards the contour: by a third, or now and then by a leap
        // that the next beats fill by step.
        if (RndInt(0, 9) < 2) {
            bool fifth = RndInt(0, 2) == 0;
            p = ToneWithin(part, i, g_Prev, fifth ? 4 : 3, fifth ? 3 : 4);
            if (p != -1000)
                g_Recover = -1;
        }
        if (p == -1000)
            p = ToneWithin(part, i, g_Prev, 2, 1);
    } else if (target < g_Prev || RndInt(0, 2) > 0) {
        // Falling, or holding the level: down by step (a third where the chord leaves no step).
        p = ToneWithin(part, i, g_Prev, -1, -2);
    }
    if (p == -1000) {
        int step = Clamp(target - g_Prev, -2, 2);
        if (step == 0 && RndInt(0, 2) > 0)
            step = -1;
        p = Fit(part.AlignPitchToHarm(i, g_Prev + step), g_Prev);
    }
    // A third beat in a row on one pitch stalls the line: move to the next
    // chord tone towards the contour (the cadence notes keep their goal).
    if (!last && !(penultimate && cadence != HALF) && p == g_Prev && g_Prev == g_Prev2) {
        int away = target >= p ? 2 : -2;
        if (p + away > HIGH || p + away < LOW)
            away = -away;
        int moved = Fit(part.AlignPitchToHarm(i, p + away), p);
        if (moved != p && moved >= LOW - 1 && moved <= HIGH)
            p = moved;
    }
    if (last && cadence == FINAL)
        p = part.AlignPitchToHarm(i, goal);
    return p;
}

// The note between two beats, from the note before it to the beat after:
// a passing note where the line falls by a third, an anticipation where it
// falls by step, a neighbour where it repeats; where it rises, a tone a step
// above the goal, so that the line leaps up and falls into the beat.
int Between(int before, int next)
{
    int d = next - before;
    if (d == 0)
        return before + ((before >= HIGH - 1 || RndInt(0, 1) == 0) ? -1 : 1);   // neighbour
    if (d == -1)
        return next;                                                           // anticipation
    if (d == -2)
        return before - 1;                                                     // passing
    if (d < -2)
        return next + 1;                                                       // a step above the goal
    int r = RndInt(0, 9);
    if (d == 1)
        return r < 6 ? next : next + 1;                                        // anticipation, or from above
    if (d == 2 && r < 4)
        return before + 1;                                                     // passing
    if (r < 7 || next + 1 > HIGH + 1)
        return next;                                                           // anticipation
    return next + 1;                                                           // from above into the beat
}

// Fills the notes between beats in [first, end) between the skeleton notes.
void FillBetween(UniquePart@ part, int first, int end, bool keepCopied, int source)
{
    for (int i = first; i < end; i++) {
        if (OnBeat(part.GetEventStart(i).m_Pos))
            continue;
        int before = i > 0 ? part.GetEventPitch(i - 1) : g_Prev;
        int next = -1;
        int steps = 1;
        for (int k = i + 1; k < end; k++) {
            if (OnBeat(part.GetEventStart(k).m_Pos)) {
                next = part.GetEventPitch(k);
                break;
            }
            steps++;
        }
        if (keepCopied && source >= 0) {
            // A copied passage keeps its passing notes while its frame is unchanged.
            int offset = i - first;
            bool frameSame = (i == first || part.GetEventPitch(i - 1) == part.GetEventPitch(source + offset - 1))
                && (next < 0 || next == part.GetEventPitch(source + offset + steps));
            if (frameSame) {
                part.SetEventPitch(i, part.GetEventPitch(source + offset));
                continue;
            }
        }
        int p = next < 0 ? before - 1 : Between(before, next);
        part.SetEventPitch(i, Clamp(p, LOW - 1, HIGH + 1));
    }
}

// Index of the first event of the first phrase that plays unique phrase `id`,
// or -1 when no phrase before event index `limit` plays it.
int FirstOccurrence(UniquePart@ part, int id, int limit)
{
    int at = 0;
    for (int s = 0; s < part.GetSentences(); s++) {
        Sentence@ sentence = part.GetSentence(s);
        for (int p = 0; p < sentence.GetPhrases(); p++) {
            if (at >= limit)
                return -1;
            Phrase@ phrase = sentence.GetPhrase(p);
            if (phrase.GetUniquePhraseID() == id)
                return at;
            at += phrase.GetUniquePhrase().GetEvents();
        }
    }
    return -1;
}

// The last and the last-but-one on-beat events of [first, end).
int LastOnBeat(UniquePart@ part, int first, int end, int skip)
{
    for (int i = end - 1; i >= first; i--) {
        if (OnBeat(part.GetEventStart(i).m_Pos)) {
            if (skip == 0)
                return i;
            skip--;
        }
    }
    return -1;
}

void MelodyPhrase(UniquePart@ part, int first, int count, int cadence, double startBeat, double beats, int source)
{
    int end = first + count;
    int last = end - 1;
    int penultimate = LastOnBeat(part, first, end, 1);
    int goal = TonicGoal(g_Prev);
    g_Offset = RndInt(-1, 1);
    g_PassedIn = -1000;
    for (int i = first; i < end; i++) {
        Time t = part.GetEventStart(i);
        if (!OnBeat(t.m_Pos))
            continue;
        double x = (Beat(part, i) - startBeat) / beats;
        if (x < 0) x = 0;
        if (x > 1) x = 1;
        int p;
        if (source >= 0 && i != last && i != penultimate) {
            // The motif returns: the same degree, moved to a chord tone when the chord changed.
            p = Fit(part.AlignPitchToHarm(i, Varied(part.GetEventPitch(source + i - first), i - first)), g_Prev);
            // A passing note on a weak beat of the motif stays one.
            int copied = Varied(part.GetEventPitch(source + i - first), i - first);
            int from = source + i - first;
            if (!Strong(t.m_Pos) && part.AlignPitchToHarm(from, part.GetEventPitch(from)) != part.GetEventPitch(from)
                && Abs(copied - g_Prev) == 1)
                p = copied;
        } else if (g_Passing != -1000 && i != last && i != penultimate) {
            p = g_Passing;
        } else if (i != last && i != penultimate && PassesOnWeakBeat(part, i, end, last, penultimate, x)) {
            p = g_Prev - 1;
        } else {
            if (i == penultimate)
                goal = TonicGoal(g_Prev);
            p = SkeletonPitch(part, i, x, cadence, i == last, i == penultimate, goal);
        }
        if (p != g_Prev - 1 || g_Passing == -1000)
            g_Passing = -1000;
        part.SetEventPitch(i, p);
        g_Prev2 = g_Prev;
        g_Prev = p;
    }
    g_Passing = -1000;
    FillBetween(part, first, end, true, source);
    // A phrase that ends off the beat still closes on a chord tone.
    if (!OnBeat(part.GetEventStart(last).m_Pos))
        part.SetEventPitch(last, part.AlignPitchToHarm(last, part.GetEventPitch(last)));
}

void CreateMelody(UniquePart@ part)
{
    g_Metrum = part.GetMetrum();
    g_Prev = RndInt(2, 7);
    g_Prev2 = -100;
    g_Recover = 0;
    g_Shape = RndFloat(0, 1);
    bool endsSong = part.EndsSong();
    int events = part.GetEvents();
    int at = 0;
    double bar = 0;
    int sentences = part.GetSentences();
    for (int s = 0; s < sentences; s++) {
        Sentence@ sentence = part.GetSentence(s);
        int phrases = sentence.GetPhrases();
        for (int p = 0; p < phrases; p++) {
            Phrase@ phrase = sentence.GetPhrase(p);
            int count = phrase.GetUniquePhrase().GetEvents();
            int bars = phrase.GetBars();
            int cadence = HALF;
            if (p == phrases - 1)
                cadence = (s == sentences - 1 && endsSong) ? FINAL : AUTHENTIC;
            if (count > 0 && at + count <= events) {
                int source = FirstOccurrence(part, phrase.GetUniquePhraseID(), at);
                StartPhrase(s * 16 + p);
                MelodyPhrase(part, at, count, cadence, bar * g_Metrum, bars * g_Metrum, source);
            }
            at += count;
            bar += bars;
        }
    }
}

// A freer section: sentences of four or eight bars made of phrases of two or
// four bars, where a new phrase often takes up an earlier one of the same
// length. The plan is laid out in two strings first, because the number of
// unique phrases must be known before they are created:
//   plan   - two digits per phrase: its bars and its unique phrase id
//   counts - one digit per sentence: how many phrases it holds

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A freer form: a 4-, 8- or 16-bar section of sentences of 4 or 8 bars, built from phrases of 2 or 4 bars "
           "that often recur. Reads no parameters.";
}

string g_Plan;
string g_Counts;
string g_Bars;     // bars of each unique phrase id, one digit each

int Digit(const string &in s, int i)
{
    return int(s[uint(i)]) - 48;
}

// The id of a phrase of `bars` bars: often an earlier one of the same length.
// (At most 16 bars of 2-bar phrases: eight ids, so one digit each is enough.)
int PickId(int bars)
{
    int count = int(g_Bars.length());
    if (count > 0 && RndInt(0, 9) < 4) {
        int start = RndInt(0, count - 1);
        for (int k = 0; k < count; k++) {
            int id = (start + k) % count;
            if (Digit(g_Bars, id) == bars)
                return id;
        }
    }
    g_Bars += bars;
    return count;
}

void PlanSentence(int bars)
{
    int phrases = 0;
    int left = bars;
    while (left > 0) {
        int len = 2;
        if (left >= 4 && RndInt(0, 2) == 0)
            len = 4;
        if (left == 8 && phrases == 0 && RndInt(0, 4) == 0)
            len = 8;
        int id = PickId(len);
        g_Plan += len;
        g_Plan += id;
        phrases++;
        left -= len;
    }
    g_Counts += phrases;
}

void GenerateInnerStructure(UniquePart@ part)
{
    g_Plan = "";
    g_Counts = "";
    g_Bars = "";

    int size = RndInt(0, 19);
    int total = size < 2 ? 4 : (size < 15 ? 8 : 16);
    int left = total;
    while (left > 0) {
        int len = (left >= 8 && RndInt(0, 1) == 0) ? 8 : 4;
        PlanSentence(len);
        left -= len;
    }

    int uniques = int(g_Bars.length());
    part.SetUniquePhrases(uniques);
    for (int id = 0; id < uniques; id++)
        part.GetUniquePhrase(id).SetBars(Digit(g_Bars, id));

    int sentences = int(g_Counts.length());
    part.SetSentences(sentences);
    int at = 0;
    for (int n = 0; n < sentences; n++) {
        Sentence@ s = part.GetSentence(n);
        int phrases = Digit(g_Counts, n);
        s.SetPhrases(phrases);
        for (int k = 0; k < phrases; k++) {
            s.GetPhrase(k).SetUniquePhrase(Digit(g_Plan, at * 2 + 1));
            at++;
        }
    }
}

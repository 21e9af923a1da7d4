// A period: an antecedent phrase that ends open (the harmony gives it a half
// cadence) answered by a consequent that closes. In a parallel period the
// consequent is the same unique phrase, so its rhythm and melody come back.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A period: antecedent and consequent of four bars (an 8-bar section), sometimes a double period of "
           "16 bars or a small 4-bar period; the consequent often repeats the antecedent's phrase. Reads no parameters.";
}

void GenerateInnerStructure(UniquePart@ part)
{
    int size = RndInt(0, 19);
    bool parallel = RndInt(0, 1) == 0;

    if (size < 13) {
        // 8 bars: one sentence, antecedent + consequent.
        part.SetUniquePhrases(parallel ? 1 : 2);
        for (int i = 0; i < part.GetUniquePhrases(); i++)
            part.GetUniquePhrase(i).SetBars(4);
        part.SetSentences(1);
        Sentence@ s = part.GetSentence(0);
        s.SetPhrases(2);
        s.GetPhrase(0).SetUniquePhrase(0);
        s.GetPhrase(1).SetUniquePhrase(parallel ? 0 : 1);
    } else if (size < 19) {
        // 16 bars: a double period, two sentences that open with the same phrase.
        part.SetUniquePhrases(3);
        for (int i = 0; i < 3; i++)
            part.GetUniquePhrase(i).SetBars(4);
        part.SetSentences(2);
        for (int n = 0; n < 2; n++) {
            Sentence@ s = part.GetSentence(n);
            s.SetPhrases(2);
            s.GetPhrase(0).SetUniquePhrase(0);
            s.GetPhrase(1).SetUniquePhrase(n == 0 ? 1 : 2);
        }
    } else {
        // 4 bars: a miniature period of two 2-bar phrases.
        part.SetUniquePhrases(parallel ? 1 : 2);
        for (int i = 0; i < part.GetUniquePhrases(); i++)
            part.GetUniquePhrase(i).SetBars(2);
        part.SetSentences(1);
        Sentence@ s = part.GetSentence(0);
        s.SetPhrases(2);
        s.GetPhrase(0).SetUniquePhrase(0);
        s.GetPhrase(1).SetUniquePhrase(parallel ? 0 : 1);
    }
}

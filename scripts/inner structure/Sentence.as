// A sentence (a a' b): a basic idea, its repetition, and a continuation as
// long as both together that drives to the cadence.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A sentence a a' b: a basic idea of two bars, its repetition and a four-bar continuation (8 bars); "
           "sometimes doubled to 16 bars or shrunk to 4. Reads no parameters.";
}

void GenerateInnerStructure(UniquePart@ part)
{
    int size = RndInt(0, 19);
    int idea = 2;
    int sentences = 1;
    if (size == 19)
        idea = 1;              // 1 + 1 + 2 = 4 bars
    else if (size >= 12) {
        if (RndInt(0, 1) == 0)
            idea = 4;          // 4 + 4 + 8 = 16 bars in one sentence
        else
            sentences = 2;     // two 8-bar sentences, the second with a new continuation
    }

    part.SetUniquePhrases(sentences + 1);
    part.GetUniquePhrase(0).SetBars(idea);
    for (int i = 1; i <= sentences; i++)
        part.GetUniquePhrase(i).SetBars(idea * 2);

    part.SetSentences(sentences);
    for (int n = 0; n < sentences; n++) {
        Sentence@ s = part.GetSentence(n);
        s.SetPhrases(3);
        s.GetPhrase(0).SetUniquePhrase(0);
        s.GetPhrase(1).SetUniquePhrase(0);
        s.GetPhrase(2).SetUniquePhrase(n + 1);
    }
}

// The lyric form of many song choruses inside one section: a phrase, its
// repetition, a contrasting phrase and the first phrase once more.

// Each run depends only on what it is given and its seed, never on what an
// earlier run left in the variables below: the stage may be made on several
// cores at once.
const bool kIndependentRuns = true;

string GetDescription()
{
    return "A lyric a a b a section: four phrases of two bars (8 bars) or of four bars (16 bars), "
           "the first phrase coming back three times. Reads no parameters.";
}

void GenerateInnerStructure(UniquePart@ part)
{
    int bars = RndInt(0, 3) == 0 ? 4 : 2;
    part.SetUniquePhrases(2);
    part.GetUniquePhrase(0).SetBars(bars);
    part.GetUniquePhrase(1).SetBars(bars);
    part.SetSentences(1);
    Sentence@ s = part.GetSentence(0);
    s.SetPhrases(4);
    s.GetPhrase(0).SetUniquePhrase(0);
    s.GetPhrase(1).SetUniquePhrase(0);
    s.GetPhrase(2).SetUniquePhrase(1);
    s.GetPhrase(3).SetUniquePhrase(0);
}

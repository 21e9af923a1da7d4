// A minuet in 3/4: the minuet (unique part 0) is played twice, then the trio
// (unique part 1) twice in a neighbouring key, then the minuet da capo,
// a little slower at the close.

string GetDescription()
{
    return "A minuet and trio in 3/4: minuet twice, trio twice in the subdominant, dominant or relative minor, "
           "then the minuet again, fuller and slightly slower. Reads no parameters.";
}

void SetPart(Song@ song, int index, int unique, int key, const string &in scale, int hint, double tempo)
{
    Part@ part = song.GetPart(index);
    part.SetUniquePart(unique);
    part.SetTranspose(key);
    part.SetScale(scale);
    part.SetArrHint(hint);
    part.SetTempoMod(tempo);
}

// A section that comes back is ornamented by a script that varies it by what
// each part says: one that drew the plain copy takes another.
void VariedReturns(UniquePart@ unique)
{
    if (unique.GetScriptOrnamentation() != "Plain Copy")
        return;
    int pick = RndInt(0, 2);
    unique.SetScriptOrnamentation(pick == 0 ? "Hint Variations" : (pick == 1 ? "Passing Notes" : "Mordents"));
}

void GenerateStructure(Song@ song)
{
    song.SetUniqueParts(2);
    song.GetUniquePart(0).SetMetrum(3);
    song.GetUniquePart(1).SetMetrum(3);

    int home = RndInt(0, 11);
    bool minor = RndInt(0, 4) == 0;
    string homeScale = minor ? "minor (harmonic)" : "major (natural)";

    int trioKey;
    string trioScale;
    int choice = RndInt(0, 2);
    if (minor) {
        // A minor minuet has its trio in the relative or the parallel major.
        trioKey = choice == 0 ? home : (home + 3) % 12;
        trioScale = "major (natural)";
    } else if (choice == 0) {
        trioKey = (home + 5) % 12;
        trioScale = "major (natural)";
    } else if (choice == 1) {
        trioKey = (home + 7) % 12;
        trioScale = "major (natural)";
    } else {
        trioKey = (home + 9) % 12;
        trioScale = "minor (harmonic)";
    }

    bool repeatTrio = RndInt(0, 1) == 0;
    song.SetParts(repeatTrio ? 5 : 4);
    int i = 0;
    SetPart(song, i++, 0, home, homeScale, 1, 1.0);
    SetPart(song, i++, 0, home, homeScale, 2, 1.0);
    SetPart(song, i++, 1, trioKey, trioScale, 2, 0.97);
    if (repeatTrio)
        SetPart(song, i++, 1, trioKey, trioScale, 1, 0.97);
    // The da capo comes back fuller than the minuet's first two hearings.
    SetPart(song, i++, 0, home, homeScale, 3, 0.94);
    VariedReturns(song.GetUniquePart(0));
    VariedReturns(song.GetUniquePart(1));
}

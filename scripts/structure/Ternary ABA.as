// Ternary form: a statement A (unique part 0), a contrasting middle B
// (unique part 1) and the return of A. The statement is heard twice, the
// second time with the alternative voice; a short coda (unique part 2) may
// close the piece.

string GetDescription()
{
    return "Ternary form A A B A, sometimes with a coda: the middle section in the dominant, the relative minor or "
           "the parallel minor; 4/4 or 3/4; the close slightly slower. Reads no parameters.";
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
    bool coda = RndInt(0, 1) == 0;
    int uniques = coda ? 3 : 2;
    song.SetUniqueParts(uniques);
    int metrum = RndInt(0, 2) == 0 ? 3 : 4;
    for (int i = 0; i < uniques; i++)
        song.GetUniquePart(i).SetMetrum(metrum);

    int home = RndInt(0, 11);
    bool minor = RndInt(0, 3) == 0;
    string homeScale = minor ? "minor (harmonic)" : "major (natural)";

    int midKey;
    string midScale;
    int choice = RndInt(0, 2);
    if (minor) {
        midKey = (home + 3) % 12;
        midScale = choice == 0 ? "major (soft)" : "major (natural)";
    } else if (choice == 0) {
        midKey = (home + 7) % 12;
        midScale = "major (natural)";
    } else if (choice == 1) {
        midKey = (home + 9) % 12;
        midScale = "minor (harmonic)";
    } else {
        midKey = home;
        midScale = "minor (harmonic)";
    }

    song.SetParts(coda ? 5 : 4);
    SetPart(song, 0, 0, home, homeScale, 1, 1.0);
    SetPart(song, 1, 0, home, homeScale, 2, 1.0);
    SetPart(song, 2, 1, midKey, midScale, 1, 0.97);
    if (coda) {
        SetPart(song, 3, 0, home, homeScale, 3, 1.0);
        SetPart(song, 4, 2, home, homeScale, 2, 0.9);
    } else {
        SetPart(song, 3, 0, home, homeScale, 3, 0.93);
    }
    VariedReturns(song.GetUniquePart(0));
}

// A rondo: the refrain A (unique part 0) returns between two episodes,
// B (unique part 1) in the dominant or relative key and C (unique part 2)
// in a minor or subdominant colour. The last refrain is a little slower.

string GetDescription()
{
    return "A rondo ABACA (sometimes ABACABA): the refrain in the home key, returning with another voice each "
           "time, episodes in the dominant (the second B in the home key) and in a minor or subdominant key; 4/4 or "
           "3/4, the last refrain with the chorus hint and slower. Reads no parameters.";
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
    song.SetUniqueParts(3);
    int metrum = RndInt(0, 2) == 0 ? 3 : 4;
    for (int i = 0; i < 3; i++)
        song.GetUniquePart(i).SetMetrum(metrum);

    int home = RndInt(0, 11);
    bool minor = RndInt(0, 3) == 0;
    string homeScale = minor ? "minor (harmonic)" : "major (natural)";

    int bKey;
    string bScale = "major (natural)";
    int cKey;
    string cScale;
    if (minor) {
        bKey = (home + 3) % 12;                 // relative major
        cKey = (home + 5) % 12;                 // subdominant minor
        cScale = "minor (harmonic)";
    } else {
        bKey = (home + 7) % 12;                 // dominant
        if (RndInt(0, 1) == 0) {
            cKey = (home + 9) % 12;             // relative minor
            cScale = "minor (harmonic)";
        } else {
            cKey = home;                        // parallel minor
            cScale = "minor (harmonic)";
        }
    }

    bool seven = RndInt(0, 2) == 0;
    string form = seven ? "ABACABA" : "ABACA";
    int count = int(form.length());
    song.SetParts(count);
    // Each return gets something of its own: the refrain comes back with the
    // alternative voice, then the main one, and closes with the chorus hint;
    // the second B episode comes in the home key, as in a sonata rondo.
    int refrains = 0;
    int episodes = 0;
    for (int i = 0; i < count; i++) {
        int letter = form[uint(i)];
        bool last = i == count - 1;
        if (letter == 65) {
            SetPart(song, i, 0, home, homeScale, last ? 3 : (refrains % 2 == 0 ? 1 : 2), last ? 0.92 : 1.0);
            refrains++;
        } else if (letter == 66) {
            if (episodes++ == 0)
                SetPart(song, i, 1, bKey, bScale, 2, 1.0);
            else
                SetPart(song, i, 1, home, homeScale, 1, 1.0);
        } else {
            SetPart(song, i, 2, cKey, cScale, 1, 0.96);
        }
    }
    VariedReturns(song.GetUniquePart(0));
    if (seven)
        VariedReturns(song.GetUniquePart(1));
}

// Theme and variations: one unique part heard again and again, each time in
// another key, scale or voice. Only the arrangement and the ornamentation
// tell the variations apart, through what each part says.

string GetDescription()
{
    return "A theme and four to six variations on the one unique part: a minor variation, one in the dominant or "
           "subdominant, one in another mode, a chorus-like one, and a slower finale in the home key. 4/4 or 3/4. "
           "Reads no parameters.";
}

void SetPart(Song@ song, int index, int key, const string &in scale, int hint, double tempo)
{
    Part@ part = song.GetPart(index);
    part.SetUniquePart(0);
    part.SetTranspose(key);
    part.SetScale(scale);
    part.SetArrHint(hint);
    part.SetTempoMod(tempo);
}

void GenerateStructure(Song@ song)
{
    song.SetUniqueParts(1);
    song.GetUniquePart(0).SetMetrum(RndInt(0, 2) == 0 ? 3 : 4);

    int home = RndInt(0, 11);
    string major = "major (natural)";
    int variations = RndInt(4, 6);
    song.SetParts(variations + 1);

    SetPart(song, 0, home, major, 1, 1.0);
    int away = RndInt(0, 1) == 0 ? (home + 7) % 12 : (home + 5) % 12;
    for (int v = 1; v < variations; v++) {
        int kind = (v + RndInt(0, 1)) % 4;
        if (kind == 0)
            SetPart(song, v, home, major, 2, 1.0);                        // the alternative voice
        else if (kind == 1)
            SetPart(song, v, home, "minor (harmonic)", 1, 0.9);           // minore, a little slower
        else if (kind == 2)
            SetPart(song, v, away, major, 3, 1.05);                       // in the dominant or subdominant
        else
            SetPart(song, v, home, GetRandomScale(), 2, 1.0);             // another mode
    }
    SetPart(song, variations, home, major, 3, 0.88);                       // finale, broader
}

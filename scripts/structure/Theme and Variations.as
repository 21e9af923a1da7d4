// Theme and variations: one unique part heard again and again. Every
// variation changes the melody itself: each gets settings no other part has
// (a voice, a key, a mode, a tempo), from which the ornamentation chooses
// its figuration and the lead its phrasing, and the theme's ornamentation
// is the one made for variations ("Hint Variations").

string GetDescription()
{
    return "A theme and four to six variations on the one unique part, each with a figuration and settings of its "
           "own: a minor variation, one in the dominant or subdominant, one in another mode, a brilliant one, and "
           "a slower finale in the home key. 4/4 or 3/4. Reads no parameters.";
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
    song.GetUniquePart(0).SetScriptOrnamentation("Hint Variations");

    int home = RndInt(0, 11);
    string major = "major (natural)";
    int variations = RndInt(4, 6);
    song.SetParts(variations + 1);

    SetPart(song, 0, home, major, 1, 1.0);
    int fifthUp = (home + 7) % 12;
    int fourthUp = (home + 5) % 12;
    int away = RndInt(0, 1) == 0 ? fifthUp : fourthUp;
    int other = away == fifthUp ? fourthUp : fifthUp;
    // The kinds of variation, each used once, in an order the seed chooses.
    string kinds = "01234";
    for (int k = 4; k > 0; k--) {
        int j = RndInt(0, k);
        int swap = kinds[uint(k)];
        kinds[uint(k)] = kinds[uint(j)];
        kinds[uint(j)] = swap;
    }
    for (int v = 1; v < variations; v++) {
        int kind = int(kinds[uint(v - 1)]) - 48;
        if (kind == 0)
            SetPart(song, v, home, major, 2, 1.0);                        // the alternative voice
        else if (kind == 1)
            SetPart(song, v, home, "minor (harmonic)", 1, 0.9);           // minore, a little slower
        else if (kind == 2)
            SetPart(song, v, away, major, 3, 1.05);                       // in the dominant or subdominant
        else if (kind == 3)
            SetPart(song, v, home, GetRandomScale(), 2, 1.0);             // another mode
        else
            SetPart(song, v, other, major, 3, 1.1);                       // brilliant, in the other neighbour key
    }
    SetPart(song, variations, home, major, 3, 0.88);                       // finale, broader
}

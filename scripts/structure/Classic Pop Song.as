// A verse-chorus pop song. Unique parts: 0 intro and outro, 1 verse,
// 2 chorus, 3 bridge. The form is spelled as a string of letters so that the
// variants stay readable; each letter becomes one part.

string GetDescription()
{
    return "A pop song: intro, verses (every second one with the alternative voice), choruses with the chorus "
           "hint, a bridge in a related key and an outro that is a little slower; mostly 4/4, sometimes 3/4, in a "
           "random major or minor key. Reads no parameters.";
}

int Key(int key, int semitones)
{
    return (key + semitones + 24) % 12;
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
    song.SetUniqueParts(4);

    int metrum = 4;
    if (RndInt(0, 4) == 0)
        metrum = 3;
    for (int i = 0; i < 4; i++)
        song.GetUniquePart(i).SetMetrum(metrum);

    int home = RndInt(0, 11);
    bool minor = RndInt(0, 3) == 0;
    string homeScale = minor ? "minor (harmonic)" : "major (natural)";

    // Minor songs often lift into the relative major for the chorus.
    int chorusKey = home;
    string chorusScale = homeScale;
    if (minor && RndInt(0, 1) == 0) {
        chorusKey = Key(home, 3);
        chorusScale = "major (natural)";
    }

    // The bridge goes somewhere related: the relative minor of a major key,
    // the subdominant, or the relative major of a minor key.
    int bridgeKey;
    string bridgeScale;
    int choice = RndInt(0, 2);
    if (!minor && choice == 0) {
        bridgeKey = Key(home, 9);
        bridgeScale = "minor (harmonic)";
    } else if (!minor && choice == 1) {
        bridgeKey = Key(home, 5);
        bridgeScale = "major (natural)";
    } else if (!minor) {
        bridgeKey = Key(home, 7);
        bridgeScale = "major (natural)";
    } else if (choice == 0) {
        bridgeKey = Key(home, 3);
        bridgeScale = "major (natural)";
    } else {
        bridgeKey = Key(home, 5);
        bridgeScale = "minor (harmonic)";
    }

    string form;
    switch (RndInt(0, 3)) {
    case 0: form = "IVCVCBCO"; break;
    case 1: form = "IVVCVCBCCO"; break;
    case 2: form = "VCVCBCO"; break;
    default: form = "IVCVCBCLO"; break;  // L: last chorus lifted a whole tone
    }

    int count = int(form.length());
    song.SetParts(count);
    bool lifted = false;
    int verses = 0;
    for (int i = 0; i < count; i++) {
        int letter = form[uint(i)];
        double tempo = (i == count - 1) ? 0.93 : 1.0;
        int lift = lifted ? 2 : 0;
        if (letter == 73) {            // I: intro, no melody
            SetPart(song, i, 0, home, homeScale, 0, tempo);
        } else if (letter == 86) {     // V: verse; the second is sung by the alternative voice
            SetPart(song, i, 1, home, homeScale, verses % 2 == 1 ? 2 : 1, tempo);
            verses++;
        } else if (letter == 67) {     // C: chorus
            SetPart(song, i, 2, chorusKey, chorusScale, 3, tempo);
        } else if (letter == 76) {     // L: lifted chorus; the outro stays up there
            lifted = true;
            SetPart(song, i, 2, Key(chorusKey, 2), chorusScale, 3, tempo);
        } else if (letter == 66) {     // B: bridge, sung by the alternative voice
            SetPart(song, i, 3, bridgeKey, bridgeScale, 2, tempo);
        } else {                       // O: outro on the intro's material, with the melody
            // The outro ends in the key of the chorus before it so that the song
            // closes where the last chorus left it.
            SetPart(song, i, 0, Key(chorusKey, lift), chorusScale, 2, tempo);
        }
    }
    for (int u = 0; u < 3; u++)
        VariedReturns(song.GetUniquePart(u));   // intro and outro, verse, chorus
}

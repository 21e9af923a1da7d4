// String quartet: first violin ("Lead") with the melody, second violin a
// counter-melody a third or sixth below (held chord tones where there is no
// melody), viola on the middle voice of the harmony (moving in choruses)
// and cello ("Bass") on the roots. Wide panning as on a stage.

string GetDescription()
{
    return "A string quartet: first violin melody, second violin counter-melody a third or sixth below, viola inner "
           "voice and cello roots, with a broad ritardando at the end. Reads no parameters.";
}

// ---- shared by the shipped arrangements ---------------------------------

bool HasHint(Song@ song, int hint)
{
    for (int i = 0; i < song.GetParts(); i++)
        if (song.GetPart(i).GetArrHint() == hint)
            return true;
    return false;
}

bool HasMelody(Song@ song)
{
    for (int i = 0; i < song.GetParts(); i++)
        if (song.GetPart(i).GetArrHint() != 0)
            return true;
    return false;
}

int Metrum(Song@ song, int part)
{
    // A part may name a unique part that is gone (an edited structure): count it as 4/4.
    int unique = song.GetPart(part).GetUniquePart();
    if (unique < 0 || unique >= song.GetUniqueParts())
        return 4;
    return song.GetUniquePart(unique).GetMetrum();
}

// Playing time in seconds at the parts' current tempo factors.
double Seconds(Song@ song)
{
    double seconds = 0;
    for (int i = 0; i < song.GetParts(); i++) {
        double tempo = song.GetTempo() * song.GetPart(i).GetTempoMod();
        if (tempo < 1)
            tempo = 1;
        double beats = (song.GetPartEndBar(i) - song.GetPartStartBar(i)) * Metrum(song, i);
        seconds += beats * 60 / tempo;
    }
    return seconds;
}

// The drawn song tempo can make a long form very long or a short one very
// short. Beyond seven and a half minutes, or under half a minute, every
// part's tempo factor is scaled alike (so their proportions, the slower
// final part included, stay). Inside those bounds nothing is touched, so
// running the arrangement again changes nothing.
void KeepLength(Song@ song)
{
    double seconds = Seconds(song);
    double factor = 1;
    if (seconds > 460)
        factor = seconds / 450;
    else if (seconds > 0 && seconds < 25)
        factor = seconds / 30;
    // Never past the tempi a project file holds, 1 to 60,000,000 beats per
    // minute for every part: a song tempo far out of the usual range would
    // otherwise be scaled out of it, and the saved project would not load.
    // A part already at a bound stays as it is, so that running the arrangement
    // again still changes nothing.
    for (int i = 0; i < song.GetParts(); i++) {
        double played = song.GetTempo() * song.GetPart(i).GetTempoMod();
        double lowest = 1.001 / played;
        double highest = 59990000 / played;
        if (factor < lowest)
            factor = lowest > 0.999999 ? 1.0 : lowest;
        if (factor > highest)
            factor = highest < 1.000001 ? 1.0 : highest;
    }
    if (factor == 1)
        return;
    for (int i = 0; i < song.GetParts(); i++) {
        Part@ part = song.GetPart(i);
        part.SetTempoMod(part.GetTempoMod() * factor);
    }
}

// A ritardando over the last two bars of the song.
void Ritardando(Song@ song, double depth)
{
    int parts = song.GetParts();
    if (parts == 0)
        return;
    int end = song.GetBars();
    int m = Metrum(song, parts - 1);
    if (song.GetPartEndBar(parts - 1) - song.GetPartStartBar(parts - 1) < 2)
        return;
    song.AddTempoMod(CreateTime(end - 2, 0), 1 - depth * 0.25);
    song.AddTempoMod(CreateTime(end - 2, m / 2.0), 1 - depth * 0.45);
    song.AddTempoMod(CreateTime(end - 1, 0), 1 - depth * 0.65);
    song.AddTempoMod(CreateTime(end - 1, m / 2.0), 1 - depth * 0.85);
}

// The lead's tonic (MIDI) in a key at render octave 1, before any lift.
int LeadTonic(int key)
{
    return key > 7 ? key + 48 : key + 60;
}

int Distance(int a, int b)
{
    return a > b ? a - b : b - a;
}

// The lead's tonic in a key: its own place or an octave up (within 56..72,
// where a tenth above still suits the lead), whichever is nearer `home`.
int PlaceTonic(int key, int home)
{
    int tonic = LeadTonic(key);
    if (tonic + 12 <= 72 && Distance(tonic + 12, home) < Distance(tonic, home))
        tonic += 12;
    return tonic;
}

// The "registers" parameter of the melody render scripts: one digit per key
// 0..11, 1 to keep the key's register, 2 to lift it an octave. Left alone,
// each key sits where its tonic falls between Ab and G, so a section in a
// neighbouring key can start most of an octave away from the last (A major
// sits below F# minor). The first part's key takes the place that keeps the
// song's other keys nearest; every other key then the place nearest it.
string LeadRegisters(Song@ song)
{
    int parts = song.GetParts();
    if (parts == 0)
        return "";
    int first = (song.GetPart(0).GetTranspose() % 12 + 12) % 12;
    int home = LeadTonic(first);
    int bestWorst = 1000;
    for (int lift = 0; lift <= 1; lift++) {
        int candidate = LeadTonic(first) + 12 * lift;
        if (candidate > 72)
            continue;
        int worst = 0;
        for (int i = 0; i < parts; i++) {
            int key = (song.GetPart(i).GetTranspose() % 12 + 12) % 12;
            int d = Distance(PlaceTonic(key, candidate), candidate);
            if (d > worst)
                worst = d;
        }
        if (worst < bestWorst) {
            bestWorst = worst;
            home = candidate;
        }
    }
    string digits = "";
    for (int key = 0; key < 12; key++) {
        int tonic = key == first ? home : PlaceTonic(key, home);
        digits += (tonic - LeadTonic(key)) / 12 + 1;
    }
    return digits;
}

int Seed()
{
    return RndInt(0, 32767);
}

// One render event over part i.
void OverPart(Song@ song, int i, const string &in script, int track, int octave, double velocity)
{
    song.AddRenderEvent(script, Seed(), track, song.GetPartStartBar(i), song.GetPartEndBar(i), octave,
                        CreateTime(0, 0), velocity);
}

// Marks the render event just added as the song's close when it covers the
// last part: the accompaniment then ends on one held chord.
void EndingAt(Song@ song, int i)
{
    if (i == song.GetParts() - 1)
        song.SetParam("ending", "1");
}

// One render event over the whole song.
void OverSong(Song@ song, const string &in script, int track, int octave, double velocity)
{
    song.AddRenderEvent(script, Seed(), track, 0, song.GetBars(), octave, CreateTime(0, 0), velocity);
}

// ---- returns --------------------------------------------------------------
// A section that comes back is played differently each time: the lead is
// told which return of its section a part is ("return" on a render event
// of its own for every part), and the accompaniment changes its figure.

// The how-manyth time each part's section is heard, one byte per part: 0
// the first time, 1 the first return ... (counted up to 250).
string Returns(Song@ song)
{
    int parts = song.GetParts();
    int uniques = song.GetUniqueParts();
    string heard;
    heard.resize(uint(uniques));
    string returns;
    returns.resize(uint(parts));
    for (int i = 0; i < parts; i++) {
        int u = song.GetPart(i).GetUniquePart();
        int k = 0;
        if (u >= 0 && u < uniques) {
            k = heard[uint(u)];
            if (k < 250)
                heard[uint(u)] = k + 1;
        }
        returns[uint(i)] = k;
    }
    return returns;
}

int ReturnOf(const string &in returns, int i)
{
    return returns[uint(i)];
}

// Whether part i repeats the settings (hint, key, scale) of an earlier part
// of its section: the ornamentation, which reads only those, then tells it
// no better apart than the lead's phrasing does. The 64 parts before it are
// looked at, so that a song of thousands of parts stays quick to arrange.
bool Retold(Song@ song, const string &in returns, int i)
{
    if (ReturnOf(returns, i) == 0)
        return false;   // the first hearing
    Part@ part = song.GetPart(i);
    for (int j = i - 1; j >= 0 && j >= i - 64; j--) {
        Part@ other = song.GetPart(j);
        if (other.GetUniquePart() == part.GetUniquePart() && other.GetArrHint() == part.GetArrHint()
            && other.GetTranspose() == part.GetTranspose() && other.GetScale() == part.GetScale())
            return true;
    }
    return false;
}

// The accompaniment's figure for a return: one of `count` figures, a
// different one each time the section comes back.
int Turn(int first, int k, int count)
{
    return (first + k) % count;
}

// Whether the section of part i is heard more than once: one byte per
// unique part, set when one of its parts is a return.
string Recurring(Song@ song, const string &in returns)
{
    int uniques = song.GetUniqueParts();
    string recurring;
    recurring.resize(uint(uniques));
    for (int i = 0; i < song.GetParts(); i++) {
        int u = song.GetPart(i).GetUniquePart();
        if (u >= 0 && u < uniques && ReturnOf(returns, i) > 0)
            recurring[uint(u)] = 1;
    }
    return recurring;
}

bool ComesBack(Song@ song, const string &in recurring, int i)
{
    int u = song.GetPart(i).GetUniquePart();
    return u >= 0 && u < int(recurring.length()) && recurring[uint(u)] == 1;
}

void Arrange(Song@ song)
{
    KeepLength(song);
    int parts = song.GetParts();
    string returns = Returns(song);
    int track = 0;
    int lead = -1;
    if (HasMelody(song)) {
        song.AddTrack("Lead", 41, 100, 36);
        lead = track++;
    }
    song.AddTrack("Violin II", 41, 84, 52);
    int second = track++;
    song.AddTrack("Viola", 42, 82, 76);
    int viola = track++;
    song.AddTrack("Bass", 43, 92, 92);
    int cello = track++;

    string interval = RndInt(0, 2) == 0 ? "6" : "3";
    // The lead's octave per key, worked out once: Violin II follows the same places.
    string registers = LeadRegisters(song);
    if (lead >= 0) {
        for (int i = 0; i < parts; i++) {
            OverPart(song, i, "Lead Melody", lead, 1, 1.0);
            song.SetParam("legato", "0.97");
            song.SetParam("humanize", "0.35");
            song.SetParam("registers", registers);
            song.SetParam("return", "" + ReturnOf(returns, i));
            if (Retold(song, returns, i))
                song.SetParam("retold", "1");
        }
    }
    for (int i = 0; i < parts; i++) {
        int hint = song.GetPart(i).GetArrHint();
        int k = ReturnOf(returns, i);    // returns change the inner voices
        if (hint != 0) {
            OverPart(song, i, "Counter Melody", second, 1, 1.0);
            song.SetParam("interval", k % 2 == 0 ? interval : (interval == "3" ? "6" : "3"));
            song.SetParam("hints", "123");
            song.SetParam("velocity", "76");
            song.SetParam("registers", registers);
            song.SetParam("lead", "41");
        } else {
            OverPart(song, i, "Sustained Pad", second, 1, 1.0);
            song.SetParam("voices", "3");
            song.SetParam("voice", "3");
            song.SetParam("center", "2");
            song.SetParam("velocity", "66");
        }
        song.SetParam("humanize", "0.3");
        EndingAt(song, i);

        if (hint == 3 || k % 2 == 1) {
            OverPart(song, i, "Arpeggio", viola, 0, 0.95);
            song.SetParam("pattern", "1232");
            song.SetParam("step", "1");
            song.SetParam("center", "9");
        } else {
            OverPart(song, i, "Sustained Pad", viola, 0, 1.0);
            song.SetParam("voices", "3");
            song.SetParam("voice", "2");
            song.SetParam("center", "9");
            song.SetParam("velocity", "64");
        }
        song.SetParam("humanize", "0.3");
        EndingAt(song, i);

        OverPart(song, i, "Root Bass", cello, -1, 1.0);
        song.SetParam("style", hint == 3 ? "rootfifth" : "root");
        song.SetParam("velocity", "80");
        EndingAt(song, i);
    }
    Ritardando(song, 0.5);
}

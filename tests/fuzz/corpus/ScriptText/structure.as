namespace Form { int Parts = 3; }
class Section { int bars; Section(int b) { bars = b; } }
void GenerateStructure(Song@ song)
{
    song.SetUniqueParts(2);
    song.SetParts(Form::Parts);
    for (int i = 0; i < song.GetParts(); i++) {
        Section s(4);
        song.GetPart(i).SetUniquePart(i % 2);
        song.GetPart(i).SetScale(i == 1 ? "minor (natural)" : "major (natural)");
    }
}
string GetDescription() { return "A seed of the script text fuzz target."; }

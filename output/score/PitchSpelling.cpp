#include "output/score/PitchSpelling.h"

#include "base/Scale.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNaturalClasses[7] = {0, 2, 4, 5, 7, 9, 11};
// Positions of the letters on the line of fifths, C = 0.
constexpr int kLetterFifths[7] = {0, 2, 4, -1, 1, 3, 5};
// The order in which signatures take their sharps (flats: the reverse).
constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};  // F C G D A E B

int FloorMod(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

// The alteration that takes a letter to a pitch class, folded into -6..5.
int AlterTo(int letter, int pitchClass)
{
    int alter = FloorMod(pitchClass - kNaturalClasses[letter], 12);
    if (alter > 6)
        alter -= 12;
    return alter;
}

// The signature (-6..6 fifths) of the major key on a pitch class: of its two
// names the one with fewer accidentals, six either way going to `previous`'s side.
int MajorFifths(int tonic, int previous)
{
    int fifths = FloorMod(tonic * 7, 12);  // 0..11 sharps
    if (fifths > 6)
        fifths -= 12;
    if (fifths == 6 && previous < 0)
        fifths = -6;
    return fifths;
}

int FifthsPosition(const Spelling& s) { return kLetterFifths[s.m_Letter] + 7 * s.m_Alter; }

}  // namespace

bool ScoreKey::operator==(const ScoreKey& other) const
{
    return m_Fifths == other.m_Fifths && std::strcmp(m_Mode, other.m_Mode) == 0;
}

char LetterName(int letter) { return "CDEFGAB"[FloorMod(letter, 7)]; }

int NaturalClass(int letter) { return kNaturalClasses[FloorMod(letter, 7)]; }

SpelledPitch SpellMidi(int midi, const Spelling& spelling)
{
    SpelledPitch p;
    p.m_Step = LetterName(spelling.m_Letter);
    p.m_Alter = spelling.m_Alter;
    // The letter's own key in the octave: C4 is MIDI 60, B#3 sounds as 60 too.
    const int natural = midi - spelling.m_Alter;
    // (a whole number of octaves: the spelling names the key's pitch class)
    p.m_Octave = (natural - NaturalClass(spelling.m_Letter)) / 12 - 1;
    return p;
}

KeySpelling::KeySpelling() : KeySpelling(0, nullptr, 0) {}

KeySpelling::KeySpelling(int tonic, const Scale* scale, int previousFifths) : m_Tonic(Mod12(tonic)), m_Scale(scale)
{
    const auto member = [scale](int step) { return scale && scale->m_Steps[static_cast<size_t>(step)]; };
    const bool minor = scale && !member(4) && member(3);
    m_Key.m_Mode = minor ? "minor" : "major";
    Build(MajorFifths(minor ? m_Tonic + 3 : m_Tonic, previousFifths));
    // Six sharps or six flats: the one whose scale needs no double sharp or flat
    // (E-flat harmonic minor, not D# harmonic minor with its C double sharp).
    if (std::abs(m_Key.m_Fifths) == 6 && DoubleAccidentals() > 0) {
        const int here = DoubleAccidentals();
        KeySpelling other = *this;
        other.Build(-m_Key.m_Fifths);
        if (other.DoubleAccidentals() < here)
            *this = other;
    }
}

int KeySpelling::DoubleAccidentals() const
{
    int count = 0;
    for (const Entry& e : m_Members)
        count += e.m_Valid && std::abs(e.m_Spelling.m_Alter) == 2 ? 1 : 0;
    return count;
}

void KeySpelling::Build(int fifths)
{
    m_Key.m_Fifths = fifths;
    m_SignatureAlter.fill(0);
    m_Signature.fill({});
    m_Members.fill({});
    const Scale* scale = m_Scale;
    for (int i = 0; i < 7; ++i) {
        const int letter = kSharpOrder[i];
        if (m_Key.m_Fifths > i)
            m_SignatureAlter[static_cast<size_t>(letter)] = 1;
        const int flatLetter = kSharpOrder[6 - i];
        if (-m_Key.m_Fifths > i)
            m_SignatureAlter[static_cast<size_t>(flatLetter)] = -1;
    }
    for (int letter = 0; letter < 7; ++letter) {
        const int pc = Mod12(kNaturalClasses[letter] + m_SignatureAlter[static_cast<size_t>(letter)]);
        m_Signature[static_cast<size_t>(pc)] = {true, {letter, m_SignatureAlter[static_cast<size_t>(letter)]}};
    }
    m_TonicLetter = m_Signature[static_cast<size_t>(m_Tonic)].m_Spelling.m_Letter;

    // The scale's members on successive letters from the tonic's.
    if (scale && scale->MemberCount() == 7) {
        for (int degree = 0; degree < 7; ++degree) {
            const int pc = Mod12(m_Tonic + scale->MemberStep(degree));
            const int letter = (m_TonicLetter + degree) % 7;
            const int alter = AlterTo(letter, pc);
            if (std::abs(alter) <= 2)
                m_Members[static_cast<size_t>(pc)] = {true, {letter, alter}};
        }
    }
}

Spelling KeySpelling::SpellClass(int pitchClass, const ChordTones* chord, int direction) const
{
    const int pc = Mod12(pitchClass);
    if (m_Members[static_cast<size_t>(pc)].m_Valid)
        return m_Members[static_cast<size_t>(pc)].m_Spelling;
    if (chord)
        for (const ChordTone& tone : *chord)
            if (tone.m_Class == pc)
                return tone.m_Spelling;
    if (m_Signature[static_cast<size_t>(pc)].m_Valid)
        return m_Signature[static_cast<size_t>(pc)].m_Spelling;
    // Outside the signature's seven: both neighbours are in it.
    Spelling sharp = m_Signature[static_cast<size_t>(Mod12(pc - 1))].m_Spelling;
    ++sharp.m_Alter;
    Spelling flat = m_Signature[static_cast<size_t>(Mod12(pc + 1))].m_Spelling;
    --flat.m_Alter;
    if (direction > 0)
        return sharp;
    if (direction < 0)
        return flat;
    // The centre of the signature's seven on the line of fifths.
    const int centre = m_Key.m_Fifths + 2;
    const int toSharp = std::abs(FifthsPosition(sharp) - centre);
    const int toFlat = std::abs(FifthsPosition(flat) - centre);
    if (toSharp != toFlat)
        return toSharp < toFlat ? sharp : flat;
    return std::strcmp(m_Key.m_Mode, "major") == 0 ? flat : sharp;
}

int KeySpelling::DegreeClass(int degree, int alter) const
{
    const int step = m_Scale ? m_Scale->DegreeToSemitone(degree) : kNaturalClasses[FloorMod(degree, 7)];
    return Mod12(m_Tonic + step + alter);
}

Spelling KeySpelling::Degree(int degree, int alter) const
{
    const int pc = DegreeClass(degree, alter);
    if (!m_Scale || m_Scale->MemberCount() != 7)
        return SpellClass(pc, nullptr, alter);
    const int letter = FloorMod(m_TonicLetter + degree, 7);
    const int a = AlterTo(letter, pc);
    if (std::abs(a) <= 2)
        return {letter, a};
    return SpellClass(pc, nullptr, alter);
}

#include "output/score/ChordSymbols.h"

#include "model/HarmonicEvent.h"

#include <algorithm>
#include <map>

namespace {

// The kind of a chord from its third, fifth, sixth and seventh above the root
// (semitones, -1 for none) and whether it has a ninth; what it names is marked used.
struct Intervals {
    int third = -1;
    int fifth = -1;
    int sixth = -1;
    int seventh = -1;
    int ninth = -1;
    int fourth = -1;
};

struct Kind {
    const char* m_Kind;
    const char* m_Text;
    bool m_UsesSixth = false;
    bool m_UsesNinth = false;
    bool m_UsesFourth = false;
    int m_FifthAlter = 0;  // a fifth that the kind does not name: an altered fifth degree
};

Kind FindKind(const Intervals& i)
{
    const bool ninth = i.ninth == 2;
    if (i.third == 4) {
        if (i.fifth == 8) {
            if (i.seventh == 10)
                return {"augmented-seventh", "+7"};
            if (i.seventh < 0)
                return {"augmented", "+"};
            return {"major-seventh", "maj7", false, false, false, +1};
        }
        const int fifthAlter = i.fifth == 6 ? -1 : 0;
        if (i.seventh == 11)
            return ninth ? Kind{"major-ninth", "maj9", false, true, false, fifthAlter}
                         : Kind{"major-seventh", "maj7", false, false, false, fifthAlter};
        if (i.seventh == 10)
            return ninth ? Kind{"dominant-ninth", "9", false, true, false, fifthAlter}
                         : Kind{"dominant", "7", false, false, false, fifthAlter};
        if (i.seventh < 0 && i.sixth == 9)
            return {"major-sixth", "6", true, false, false, fifthAlter};
        return {"major", "", false, false, false, fifthAlter};
    }
    if (i.third == 3) {
        if (i.fifth == 6) {
            if (i.seventh == 9)
                return {"diminished-seventh", "dim7"};
            if (i.seventh == 10)
                return {"half-diminished", "m7b5"};
            return {"diminished", "dim"};
        }
        const int fifthAlter = i.fifth == 8 ? +1 : 0;
        if (i.seventh == 10)
            return ninth ? Kind{"minor-ninth", "m9", false, true, false, fifthAlter}
                         : Kind{"minor-seventh", "m7", false, false, false, fifthAlter};
        if (i.seventh == 11)
            return {"major-minor", "m(maj7)", false, false, false, fifthAlter};
        if (i.seventh < 0 && i.sixth == 9)
            return {"minor-sixth", "m6", true, false, false, fifthAlter};
        return {"minor", "m", false, false, false, fifthAlter};
    }
    if (i.fourth == 5)
        return {"suspended-fourth", "sus4", false, false, true};
    if (ninth && i.fifth >= 0)
        return {"suspended-second", "sus2", false, true};
    if (i.fifth == 7)
        return {"power", "5"};
    return {"none", ""};
}

// The plain interval of an added degree (a ninth is a major second up, an
// eleventh a fourth, a thirteenth a major sixth).
int PlainInterval(int degree)
{
    switch (degree) {
    case 9: return 2;
    case 11: return 5;
    case 13: return 9;
    case 6: return 9;
    case 5: return 7;
    case 4: return 5;
    case 2: return 2;
    default: return 0;
    }
}

}  // namespace

ChordSymbol MakeChordSymbol(const HarmonicEvent& event, const KeySpelling& key)
{
    ChordSymbol symbol;
    // 0-based from the tonic; a basis no script means (the harmony is not checked) is held
    // where the degree arithmetic cannot overflow.
    const int rootDegree = std::clamp(event.basis, -1000000, 1000000) - 1;
    const int count = event.ComponentCount();
    int rootAlter = 0;
    // digit -> interval above the root, in semitones 0..11
    std::map<int, int> byDigit;
    for (int n = 0; n < count; ++n) {
        int digit = 0;
        int accidental = 0;
        if (!event.Component(n, digit, accidental))
            continue;
        const int degree = rootDegree + digit - 1;
        ChordTone tone;
        tone.m_Class = key.DegreeClass(degree, accidental);
        tone.m_Spelling = key.Degree(degree, accidental);
        symbol.m_Tones.push_back(tone);
        if (digit == 1)
            rootAlter = accidental;
        if (n == 0 && digit != 1) {
            symbol.m_HasBass = true;
            symbol.m_Bass = tone.m_Spelling;
        }
        byDigit.emplace(digit, tone.m_Class);
    }
    symbol.m_RootClass = key.DegreeClass(rootDegree, rootAlter);
    symbol.m_Root = key.Degree(rootDegree, rootAlter);

    Intervals intervals;
    const auto above = [&](int pc) { return KeySpelling::Mod12(pc - symbol.m_RootClass); };
    for (const auto& [digit, pc] : byDigit) {
        const int interval = above(pc);
        switch (digit) {
        case 3: intervals.third = interval; break;
        case 5: intervals.fifth = interval; break;
        case 6: intervals.sixth = interval; break;
        case 7: intervals.seventh = interval; break;
        case 2:
        case 9: intervals.ninth = interval; break;
        case 4: intervals.fourth = interval; break;
        default: break;
        }
    }
    // A third that is a fourth or a second is a suspension.
    if (intervals.third == 5 && intervals.fourth < 0) {
        intervals.fourth = 5;
        intervals.third = -1;
    }
    const Kind kind = FindKind(intervals);
    symbol.m_Kind = kind.m_Kind;
    symbol.m_Text = kind.m_Text;
    const bool hasThirdKind = intervals.third == 3 || intervals.third == 4;
    if (kind.m_FifthAlter != 0)
        symbol.m_Degrees.push_back({5, kind.m_FifthAlter, "alter"});
    // The tones the kind does not name.
    const bool hasSeventh = intervals.seventh >= 0 && std::string(kind.m_Kind) != "major-sixth";
    if (intervals.sixth >= 0 && !kind.m_UsesSixth) {
        const int value = hasSeventh ? 13 : 6;
        symbol.m_Degrees.push_back({value, intervals.sixth - PlainInterval(value), "add"});
    }
    if (intervals.ninth >= 0 && !kind.m_UsesNinth) {
        int alter = intervals.ninth - PlainInterval(9);
        if (alter > 6)
            alter -= 12;
        symbol.m_Degrees.push_back({9, alter, "add"});
    }
    if (intervals.fourth >= 0 && !kind.m_UsesFourth && hasThirdKind)
        symbol.m_Degrees.push_back({11, intervals.fourth - PlainInterval(11), "add"});
    // A seventh over a suspension: the dominant with its fourth for its third.
    if (std::string(kind.m_Kind) == "suspended-fourth" && intervals.seventh == 10) {
        symbol.m_Kind = "dominant";
        symbol.m_Text = "7sus4";
        symbol.m_Degrees.push_back({4, 0, "add"});
        symbol.m_Degrees.push_back({3, 0, "subtract"});
    }
    for (ChordDegree& d : symbol.m_Degrees)
        d.m_Alter = std::clamp(d.m_Alter, -2, 2);
    return symbol;
}

#include "output/score/NoteValues.h"

#include <algorithm>

namespace {

struct Value {
    ScoreTime m_Length;
    const char* m_Type;
    int m_Dots;
};

// Plain values by length on the grid.
constexpr Value kValues[] = {
    {96, "breve", 0},   {72, "whole", 1},   {48, "whole", 0}, {36, "half", 1},  {24, "half", 0},
    {18, "quarter", 1}, {12, "quarter", 0}, {9, "eighth", 1}, {6, "eighth", 0}, {3, "16th", 0},
};

bool Triplet(const std::vector<bool>& beats, ScoreTime beat)
{
    return beat >= 0 && static_cast<size_t>(beat) < beats.size() && beats[static_cast<size_t>(beat)];
}

NoteValue Make(ScoreTime start, ScoreTime length, bool triplet)
{
    NoteValue v;
    v.m_Start = start;
    v.m_Length = length;
    if (triplet) {
        v.m_Triplet = true;
        v.m_Type = length >= 8 ? "quarter" : length >= 4 ? "eighth" : "16th";
        return v;
    }
    for (const Value& value : kValues)
        if (value.m_Length <= length) {
            v.m_Type = value.m_Type;
            v.m_Dots = value.m_Length == length ? value.m_Dots : 0;
            if (value.m_Length != length)
                v.m_Dots = 0;
            return v;
        }
    v.m_Type = "32nd";  // off the grid: the value nearest below
    return v;
}

// Whether whole beats from beat b for k beats may be one value.
bool WholeBeatsFit(ScoreTime b, ScoreTime k, int metrum)
{
    if (k != 1 && k != 2 && k != 3 && k != 4 && !(k == 6 && b == 0))
        return false;
    if (metrum % 2 == 0 && metrum >= 4 && b != 0) {
        const ScoreTime middle = metrum / 2;
        if (b < middle && b + k > middle)
            return false;
    }
    return true;
}

// Inside a beat of triplets: a triplet quarter from the beat or its second third, else
// triplet eighths, else what is left of the beat.
NoteValue TripletPiece(ScoreTime pos, ScoreTime offset, ScoreTime room)
{
    if ((offset == 0 || offset == 4) && room >= 8)
        return Make(pos, 8, true);
    if (offset % 4 == 0 && room >= 4)
        return Make(pos, 4, true);
    return Make(pos, room, true);
}

// The longest value a note may take at `pos` toward `end` (both within the measure).
NoteValue NotePiece(ScoreTime pos, ScoreTime end, int metrum, const std::vector<bool>& triplets)
{
    const ScoreTime beat = pos / kBeat;
    const ScoreTime offset = pos % kBeat;
    const ScoreTime beatEnd = (beat + 1) * kBeat;
    if (offset == 0 && end >= beatEnd) {
        // Whole beats, or a dotted quarter that ends the note.
        if (end - pos == 18 && !Triplet(triplets, beat + 1) && WholeBeatsFit(beat, 2, metrum))
            return Make(pos, 18, false);
        for (ScoreTime k = std::min<ScoreTime>((end - pos) / kBeat, 6); k >= 1; --k)
            if (WholeBeatsFit(beat, k, metrum))
                return Make(pos, k * kBeat, false);
    }
    const ScoreTime room = std::min(end, beatEnd) - pos;
    if (Triplet(triplets, beat))
        return TripletPiece(pos, offset, room);
    for (ScoreTime length : {ScoreTime{9}, ScoreTime{6}, ScoreTime{3}}) {
        if (length > room)
            continue;
        // A dotted eighth on the beat or to its end; an eighth on its halves or between two sixteenths.
        if (length == 9 && offset != 0 && offset != 3)
            continue;
        if (length == 6 && offset != 0 && offset != 3 && offset != 6)
            continue;
        if (offset % 3 != 0)
            break;
        return Make(pos, length, false);
    }
    return Make(pos, room, false);
}

NoteValue RestPiece(ScoreTime pos, ScoreTime end, int metrum, const std::vector<bool>& triplets)
{
    const ScoreTime beat = pos / kBeat;
    const ScoreTime offset = pos % kBeat;
    const ScoreTime beatEnd = (beat + 1) * kBeat;
    if (offset == 0 && end >= beatEnd) {
        const ScoreTime middle = metrum / 2;
        const bool evenBar = metrum % 2 == 0 && metrum >= 2;
        if (evenBar && end - pos >= 2 * kBeat && beat % 2 == 0 && (beat + 2 <= middle || beat >= middle))
            return Make(pos, 2 * kBeat, false);
        return Make(pos, kBeat, false);
    }
    const ScoreTime room = std::min(end, beatEnd) - pos;
    if (Triplet(triplets, beat))
        return TripletPiece(pos, offset, room);
    if ((offset == 0 || offset == 6) && room >= 6)
        return Make(pos, 6, false);
    if (offset % 3 == 0 && room >= 3)
        return Make(pos, 3, false);
    return Make(pos, room, false);
}

template <typename Piece>
void Fill(ScoreTime start, ScoreTime end, int metrum, const std::vector<bool>& triplets, std::vector<NoteValue>& out,
          Piece piece)
{
    ScoreTime pos = start;
    while (pos < end) {
        NoteValue v = piece(pos, end, metrum, triplets);
        if (v.m_Length <= 0)
            v.m_Length = end - pos;  // never stands still
        out.push_back(v);
        pos += v.m_Length;
    }
}

}  // namespace

void NoteValues(ScoreTime start, ScoreTime end, int metrum, const std::vector<bool>& tripletBeats,
                std::vector<NoteValue>& out)
{
    Fill(start, end, metrum, tripletBeats, out, NotePiece);
}

void RestValues(ScoreTime start, ScoreTime end, int metrum, const std::vector<bool>& tripletBeats,
                std::vector<NoteValue>& out)
{
    Fill(start, end, metrum, tripletBeats, out, RestPiece);
}

#pragma once
// A song read as a score, ready to be written: its measures, the key of every
// part, the chord symbols, and for every track a part of the score (its staves,
// clefs, voices and marks). Made once from the song; holds no reference to it
// but the tracks' names and programs it copies.
#include "output/score/ChordSymbols.h"
#include "output/score/GeneralMidi.h"
#include "output/score/PitchSpelling.h"
#include "output/score/ScoreMarks.h"
#include "output/score/ScoreMeasures.h"
#include "output/score/ScoreQuantizer.h"
#include "output/score/ScoreVoices.h"

#include <string>
#include <vector>

class Song;
class Timeline;

struct ScorePart {
    std::string m_Name;
    int m_Program = 1;
    int m_Channel = 0;  // MIDI channel 0..15; beyond: none
    int m_Volume = 127;
    int m_Pan = 64;
    StaffKind m_Kind = StaffKind::Single;
    ClefKind m_Clef = ClefKind::Treble;  // a single staff's
    int m_Split = 60;                    // a grand staff's
    QuantizedTrack m_Notes;
    std::vector<ScoreVoice> m_Voices;
    std::vector<int> m_DrumKeys;     // the keys a drum part plays, low to high
    std::vector<ScoreMark> m_Marks;  // by time

    int Staves() const { return m_Kind == StaffKind::Grand ? 2 : 1; }
};

class SongScore {
public:
    explicit SongScore(const Song& song);
    // With the song's timeline already made (the exports of one song share one).
    SongScore(const Song& song, const Timeline& timeline);
    // Marks point into the score's own chord symbols.
    SongScore(const SongScore&) = delete;
    SongScore& operator=(const SongScore&) = delete;

    const ScoreMeasures& Measures() const { return m_Measures; }
    const std::vector<ScorePart>& Parts() const { return m_Parts; }
    // The key of a song part (C major for one out of range).
    const KeySpelling& KeyOf(int part) const;
    // The chord symbol in force at a time within a song part; null before its first.
    const ChordTones* ChordAt(int part, ScoreTime time) const;

private:
    ScoreMeasures m_Measures;
    std::vector<ScorePart> m_Parts;
    std::vector<KeySpelling> m_Keys;
    std::vector<ChordSymbol> m_Chords;  // by time
    KeySpelling m_NoKey;
};

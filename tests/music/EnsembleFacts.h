#pragma once
// What an arranger hears first in a generated song, measured across its
// tracks: how the last chord stands, whether every instrument stays in its
// playable range, parallel fifths and octaves between the outer voices,
// semitone clashes between tracks, and where counter-melodies fall.
//
// Track conventions are those of SongFacts: "Lead" the melody, tracks whose
// names start with "Bass" the bass line, "Drums" percussion, "Counter" and
// "Violin II" counter-melodies. A song without a bass track takes as its
// bass the lowest accompaniment note struck at each moment, unless a lower
// one sounds or was struck in the beat before.
#include "music/SongFacts.h"

#include <map>
#include <string>
#include <vector>

class Song;

// The notes the ear takes as the song's bass, in time order: those of the
// tracks whose names start with "Bass", or, in a song without one, the
// lowest accompaniment note struck at each moment (as described above).
// `tonal` holds the song's tonal notes sorted by start.
std::vector<const PlacedNote*> BassLine(const Song& song, const std::vector<PlacedNote>& tonal);

class EnsembleFacts {
public:
    EnsembleFacts(const Song& song, const SongFacts& facts);

    // The sonority sounding just after the song's last attack.
    bool FinalBassIsTonic() const { return m_FinalBassIsTonic; }
    // Two of its notes a major or minor second apart, or a semitone apart
    // modulo octaves (a major seventh or minor ninth).
    bool FinalHasSecond() const { return m_FinalHasSecond; }
    std::string FinalChord() const { return m_FinalChord; }  // MIDI numbers, low to high

    // Tonal notes outside their instrument's playable range, and outside its
    // comfortable range; the first few of the former, described.
    int OutOfRange() const { return m_OutOfRange; }
    int OutsideComfort() const { return m_OutsideComfort; }
    const std::vector<std::string>& OutOfRangeNotes() const { return m_OutOfRangeNotes; }

    // Moments where lead and bass start a note together, and how many of
    // them repeat the perfect fifth or octave (modulo octaves) of the one
    // before with both voices moving.
    int CommonOnsets() const { return m_CommonOnsets; }
    int ParallelPerfects() const { return m_Parallels; }

    // Attack moments at which two tracks sound a minor second or minor ninth
    // (a semitone upwards, modulo octaves) and one of the two has just begun.
    int ClashMoments() const { return m_ClashMoments; }
    std::string FirstClash() const { return m_FirstClash; }
    // The clash moments by the names of the two tracks ("Chords/Pad"), the
    // earlier-listed track first.
    const std::map<std::string, int>& ClashesByTracks() const { return m_ClashesByTracks; }

    // Counter-melody notes that start on a beat, and those of them that are
    // tones of the chord in force.
    int CounterOnBeat() const { return m_CounterOnBeat; }
    int CounterOnBeatChordTones() const { return m_CounterOnBeatChordTones; }

private:
    void MeasureEnding(const Song& song, const std::vector<PlacedNote>& tonal);
    void MeasureRanges(const Song& song, const std::vector<PlacedNote>& tonal);
    void MeasureOuterVoices(const Song& song, const std::vector<PlacedNote>& tonal);
    void MeasureClashes(const Song& song, const std::vector<PlacedNote>& tonal);
    void MeasureCounterMelodies(const Song& song, const std::vector<PlacedNote>& tonal);

    bool m_FinalBassIsTonic = false;
    bool m_FinalHasSecond = false;
    std::string m_FinalChord;
    int m_OutOfRange = 0;
    int m_OutsideComfort = 0;
    std::vector<std::string> m_OutOfRangeNotes;
    int m_CommonOnsets = 0;
    int m_Parallels = 0;
    int m_ClashMoments = 0;
    std::string m_FirstClash;
    std::map<std::string, int> m_ClashesByTracks;
    int m_CounterOnBeat = 0;
    int m_CounterOnBeatChordTones = 0;
};

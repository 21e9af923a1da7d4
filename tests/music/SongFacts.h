#pragma once
// What the musical checks measure in one generated song, read from the
// model after generation: the tracks' notes in beat time, placed in the part
// they sound in, against that part's key, scale and harmony.
//
// Track conventions of the shipped arrangements: the melody plays on the
// track named "Lead", bass lines on tracks whose names start with "Bass",
// percussion on the track named "Drums" (channel 9); counter-melodies on
// "Counter" and "Violin II"; every other track is tonal accompaniment.
#include <set>
#include <string>
#include <vector>

class Song;

struct PlacedNote {
    int track = 0;
    int channel = 0;
    double start = 0;  // beats from the start of the lead-in bar
    double end = 0;
    int startTick = 0;  // 480 per beat, as the MIDI file writes them
    int endTick = 0;
    int pitch = 0;
    int velocity = 0;
    int part = 0;  // the part sounding at the note's start
};

class SongFacts {
public:
    // Measures everything at once; the song is not kept.
    explicit SongFacts(const Song& song);

    // Counts over the song.
    int TonalNotes() const { return m_TonalNotes; }
    int TonalNotesInScale() const { return m_TonalInScale; }
    int LeadNotes() const { return static_cast<int>(m_Lead.size()); }
    int LeadOnBeat() const { return m_LeadOnBeat; }
    int LeadOnBeatChordTones() const { return m_LeadOnBeatChordTones; }
    int LeadIntervals() const { return m_LeadIntervals; }
    int LeadWideIntervals() const { return m_LeadWide; }  // wider than a ninth (14 semitones)
    int LeadLowest() const { return m_LeadLowest; }
    int LeadHighest() const { return m_LeadHighest; }
    int BassLowest() const { return m_BassLowest; }
    int BassHighest() const { return m_BassHighest; }
    bool HasBass() const { return m_HasBass; }
    // Counter-melody notes that start while a lead note sounds, and those of
    // them a third or a sixth (3, 4, 8 or 9 semitones, modulo octaves) under it.
    int CounterWithLead() const { return m_CounterWithLead; }
    int CounterUnderLead() const { return m_CounterUnder; }

    // Problems found, one line each (empty when the song is sound).
    const std::vector<std::string>& Faults() const { return m_Faults; }

    // The song's last chord is the tonic of the last part's key, and the last
    // lead note one of its tones.
    bool EndsOnTonic() const { return m_LastChordIsTonic; }
    bool LastLeadNoteInFinalChord() const { return m_LastLeadInChord; }

    // Fingerprints: the lead's pitches in order, and the form as the unique
    // part letters of the parts.
    std::string Melody() const { return m_Melody; }
    std::string Form() const { return m_Form; }

    const std::vector<PlacedNote>& Notes() const { return m_Notes; }
    // Every note of every track, as one number: equal songs give equal hashes.
    size_t NotesHash() const { return m_Hash; }

private:
    int PartAt(double beat) const;
    bool InScale(int part, int midi) const;
    std::set<int> ChordPitchClasses(int part, double beat) const;
    void CheckTracks();
    void CheckOverlaps();
    void MeasureLead();
    void CheckEnding();
    void MeasureCounterMelodies();

    const Song* m_Song;                   // only while measuring
    std::vector<double> m_PartStartBeat;  // beat of each part's first bar (the lead-in belongs to part 0)
    std::vector<double> m_PartEndBeat;
    std::vector<PlacedNote> m_Notes;
    std::vector<PlacedNote> m_Lead;
    std::vector<std::string> m_Faults;
    int m_TonalNotes = 0;
    int m_TonalInScale = 0;
    int m_LeadOnBeat = 0;
    int m_LeadOnBeatChordTones = 0;
    int m_LeadIntervals = 0;
    int m_LeadWide = 0;
    int m_LeadLowest = 127;
    int m_LeadHighest = 0;
    int m_BassLowest = 127;
    int m_BassHighest = 0;
    bool m_HasBass = false;
    int m_CounterWithLead = 0;
    int m_CounterUnder = 0;
    size_t m_Hash = 0;
    bool m_LastChordIsTonic = false;
    bool m_LastLeadInChord = false;
    std::string m_Melody;
    std::string m_Form;
};

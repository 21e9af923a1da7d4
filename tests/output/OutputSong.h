#pragma once
// Songs built straight through the model for the output tests: parts of a
// given bar count, metrum and tempo factor (one unique part each), tracks and
// notes in beat time. No scripts.
#include "model/Song.h"

#include <vector>

struct PartShape {
    int bars;
    int metrum;
    double factor = 1.0;
};

class OutputSong {
public:
    explicit OutputSong(const std::vector<PartShape>& parts, int tempo = 120);
    ~OutputSong();
    OutputSong(const OutputSong&) = delete;
    OutputSong& operator=(const OutputSong&) = delete;

    Song& operator*() { return *m_Song; }
    Song* operator->() { return m_Song; }
    Song* get() { return m_Song; }

    // Appends a track through Song::AddTrack (so it gets the channel rule's channel); answers its index.
    int AddTrack(const std::string& name, int program = 1, int volume = 100, int pan = 64);
    // A note from beat `start` to beat `end` (whole beat + fraction as the note collection stores them).
    void AddNote(int track, double start, double end, int pitch, int velocity = 100);

private:
    Song* m_Song;
};

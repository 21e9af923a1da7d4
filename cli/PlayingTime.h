#pragma once
// How long playback of a song takes, in seconds, as the song's Timeline counts
// it. Seconds is what the progress line shows as its total: the song's length
// (the window's "Length") leaves out the lead-in bar, the two closing bars and
// the tempo modifications; the player plays all of them, so a total taken from
// it would be overtaken by the elapsed time before the song ends.
class Song;

class PlayingTime {
public:
    // The seconds from the start of the lead-in bar to the end of playback,
    // negative when some part never ends (an effective tempo of 0 or less).
    static double Seconds(const Song& song);
    // The true playing length: from the first note on to the last note off, in
    // seconds on the player's clock (the notes the player and the MIDI file
    // carry); 0 for a song without notes, negative when the player never
    // reaches the last note off.
    static double PlayingSeconds(const Song& song);
};

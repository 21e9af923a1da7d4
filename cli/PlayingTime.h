#pragma once
// How long playback of a song takes, in seconds: what the progress line shows
// as its total. The song's length (the window's "Length") leaves out the
// lead-in bar, the two closing bars and the tempo modifications; the player
// plays all of them, so a total taken from it would be overtaken by the
// elapsed time before the song ends.
class Song;

class PlayingTime {
public:
    // The seconds from the start of the lead-in bar to the end of playback,
    // negative when some part never ends (an effective tempo of 0 or less).
    static double Seconds(const Song& song);
};

#pragma once
// Where the song's parts lie on the timeline (bar 0 = the lead-in bar), as
// playback counts them: the first part carries the lead-in bar, the last
// part two closing bars, and the only part of a one-part song the lead-in
// bar and one closing bar.
class Song;

// Bars playback spends in part i.
int PlayingLength(const Song& song, int i);
// Timeline bar at which part i starts playing (0 for the first part).
int PartStartTimelineBar(const Song& song, int i);

/*
 * Counts timeline bars from part lengths, adding the lead-in and closing bars.
 */
#include "output/SongTimeline.h"

#include "model/Song.h"

int PlayingLength(const Song& song, int i)
{
    const int last = song.GetParts() - 1;
    int length = song.PartBars(i);
    // The only part passes both tests: 4 bars play as 6.
    if (i == 0 || i == last)
        ++length;
    if (i == last)
        ++length;
    return length;
}

int PartStartTimelineBar(const Song& song, int i)
{
    // Summed in 64 bits, so a huge total is capped below, not wrapped.
    long long bar = 0;
    for (int p = 0; p < i && p < song.GetParts(); ++p)
        bar += p == 0 ? song.PartBars(p) + 1 : song.PartBars(p);
    return bar > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bar);
}

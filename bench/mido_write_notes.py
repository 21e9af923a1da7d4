#!/usr/bin/env python3
"""The python3-mido peer of the MIDI export benchmark.

Reads the notes of the exported song from midicsv's text form of it (not
timed), then writes the same notes as a new Standard MIDI File with mido, as a
program that has the notes in memory would: one message per note event, delta
times, save. Prints the time of that write (building the messages and saving).
The benchmark compares the notes of the file written with midicsv afterwards.

    mido_write_notes.py NOTES.csv OUTPUT.mid
"""
import sys
import time

import mido


def read_notes(path):
    """The header's ticks per beat, the tempo, and per track number its note events."""
    ticks, tempo, tracks = 480, 500000, {}
    with open(path, encoding="latin-1") as text:
        for line in text:
            fields = [f.strip() for f in line.split(",")]
            kind = fields[2]
            if kind in ("Note_on_c", "Note_off_c"):
                tracks.setdefault(int(fields[0]), []).append(
                    (int(fields[1]), "note_on" if kind == "Note_on_c" else "note_off",
                     int(fields[3]), int(fields[4]), int(fields[5])))
            elif kind == "Header":
                ticks = int(fields[5])
            elif kind == "Tempo":
                tempo = int(fields[3])
    return ticks, tempo, tracks


def write(ticks, tempo, tracks, path):
    out = mido.MidiFile(type=1, ticks_per_beat=ticks)
    first = mido.MidiTrack()
    first.append(mido.MetaMessage("set_tempo", tempo=tempo, time=0))
    out.tracks.append(first)
    for number in sorted(tracks):
        track = mido.MidiTrack()
        last = 0
        for tick, kind, channel, note, velocity in tracks[number]:
            track.append(mido.Message(kind, channel=channel, note=note, velocity=velocity, time=tick - last))
            last = tick
        out.tracks.append(track)
    out.save(path)


def main():
    ticks, tempo, tracks = read_notes(sys.argv[1])
    count = sum(1 for events in tracks.values() for e in events if e[1] == "note_on")
    start = time.perf_counter()
    write(ticks, tempo, tracks, sys.argv[2])
    took = time.perf_counter() - start
    print("python3-mido %s: %d notes in %.3f s (messages built and saved), %.3f M notes/s"
          % (mido.__version__, count, took, count / took / 1e6))


if __name__ == "__main__":
    main()

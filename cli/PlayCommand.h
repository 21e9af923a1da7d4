#pragma once
// `play`: real-time playback of a project file or a new project on a MIDI
// output device, through the application's control surface (SelectMidiDevice,
// PlayCurrentSong, IsPlaying, Stop). The playback thread is the application's
// own; this thread only watches it, redraws the progress line every 100 ms
// (sooner when the song ends) and, on Ctrl-C, stops it with the silencing
// sequence, so no note is left hanging.
#include "cli/CliOptions.h"

class CliSession;
class Reporter;

class PlayCommand {
public:
    static int Run(const CliOptions& options, CliSession& session, Reporter& reporter);
};

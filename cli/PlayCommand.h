#pragma once
// `play`: real-time playback of a project file or a new project on a MIDI
// output device, through the application's control surface (SelectMidiDevice,
// PlayCurrentSong, IsPlaying, Stop). The playback thread is the application's
// own; this thread only watches it, redraws the progress line every 100 ms
// (sooner when the song ends) and, on Ctrl-C, stops it with the silencing
// sequence, so no note is left hanging. With --follow it also polls the
// scripts the song uses every 20 ms (App::PollScriptEdits): a save rebuilds
// and regenerates here, and the playback thread takes the new music at the
// next bar line.
#include "cli/CliOptions.h"

class CliSession;
class Reporter;

class PlayCommand {
public:
    static int Run(const CliOptions& options, CliSession& session, Reporter& reporter);
};

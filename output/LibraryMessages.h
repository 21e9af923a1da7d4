#pragma once
// The sound libraries under the core print their own diagnostics to
// standard error (FluidSynth: "fluidsynth: error: Failed to open the
// "default" audio device"; ALSA: "ALSA lib confmisc.c:855:(parse_card)
// ..."; RtMidi on std::cerr: "MidiOutAlsa::initialize: error creating ALSA
// sequencer client object."), several lines on every start of a machine
// without sound; GLib: "** (process:1234): CRITICAL **: ..." when a
// soundfont file is something else. Standard error is the command-line
// tool's message channel, one line per problem, and a terminal the window's
// user never sees: so both front ends send these to log.txt, where the
// core's own line about the device stands.
class LibraryMessages {
public:
    // Call before the application object opens device 0.
    static void RouteToLog();
};

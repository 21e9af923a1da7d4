#pragma once
// What Qt and the sound libraries under the core print for themselves
// (FluidSynth's "Failed to open the audio device", ALSA's configuration
// lines, RtMidi's sequencer error on std::cerr, GLib's criticals, Qt's
// warnings) goes to log.txt beside the core's own lines, not to a terminal
// the window's user never sees.
class LibraryMessages {
public:
    // Call after the Qt application object exists and before the application
    // object opens MIDI device 0.
    static void RouteToLog();
};

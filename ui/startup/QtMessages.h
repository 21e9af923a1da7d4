#pragma once
// Qt's own warnings, with what the sound libraries under the core print for
// themselves (see output/LibraryMessages.h), go to log.txt beside the core's
// lines, not to a terminal the window's user never sees.
class QtMessages {
public:
    // Call after the Qt application object exists and before the application
    // object opens MIDI device 0.
    static void RouteToLog();
};

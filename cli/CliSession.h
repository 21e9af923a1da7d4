#pragma once
// The core as the tool uses it: the application object on the program
// folder beside the executable, the front end attached, and the script
// catalogue loaded. Scripts that fail to load are remembered with the
// engine's and the loader's lines about them, so that `scripts` can say
// why; the message box of a failed build has already been printed then.
#include "cli/CliFrontEnd.h"

#include <string>
#include <vector>

class App;

class CliSession {
public:
    struct LoadFailure {
        int m_Category = 0;
        std::string m_File;                // file name in its category folder
        std::vector<std::string> m_Lines;  // what the engine and the loader said about it
        bool m_BoxShown = false;           // the failed-compile message box was shown for it
    };

    explicit CliSession(CliFrontEnd& frontEnd);

    // Constructs the application object (log, engine, MIDI device 0). False when
    // there is no script engine.
    bool Start(std::string& error);
    // Loads every category folder under scripts/, category by category.
    void LoadScripts();

    App& GetApp();
    CliFrontEnd& FrontEnd() { return m_FrontEnd; }
    const std::vector<LoadFailure>& Failures() const { return m_Failures; }

private:
    CliFrontEnd& m_FrontEnd;
    std::vector<LoadFailure> m_Failures;
};

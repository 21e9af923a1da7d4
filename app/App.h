#pragma once
// The one application object: owns the script engine, the catalogue of
// stage scripts, the current project and the MIDI output device, and is the
// playback thread (its thread body is the playback loop).
#include "app/FrontEnd.h"
#include "output/Thread.h"
#include "script/ScriptCatalogue.h"

#include <angelscript.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class Project;
class MidiOutputDevice;

class App : public Thread {
public:
    // The one App, constructed on the first call, destroyed at process exit (before the log).
    static App& Instance();
    // The App while it exists (from the start of its construction until its destruction
    // begins), else null; never constructs it.
    static App* Existing();

    ~App() override;

    // m_ProjectName becomes `name` when given; then the caption "Kantrix v1.0 - <name>"
    // (at most 255 characters) when a main window exists.
    void SetTitle(const char* name);
    // Regenerates the song from the current project; false when a changed script failed to rebuild.
    bool UpdateSong();
    // Registers the whole script interface with m_Engine (types, methods, globals).
    bool RegisterScriptInterface();
    // Loads every category folder under "scripts" in the program folder (start-up scan).
    void LoadScripts();
    // The same with a progress line per file ("Loading %s script: <%s> ...") and a pause
    // after each file (the splash screen waits 50 ms so the line can be read).
    void LoadScripts(const std::function<void(const std::string&)>& progress, std::chrono::milliseconds pause);
    // Replaces the current project (stopping playback first); takes ownership, null allowed.
    void SetProject(Project* project);
    // Ends the playback thread and waits for it: raises m_StopPlayback until the
    // thread has returned (the thread clears the flag when it starts, so a request
    // made just after Begin() is raised again), then joins it. No-op without a thread.
    void StopPlaybackThread();

    // Fields, in the order the application object has always kept them.
    WindowHandle m_MainWindow = nullptr;
    WindowHandle m_MessageList = nullptr;
    WindowHandle m_Pages[100] = {};
    int m_PageCount = 0;
    std::atomic<bool> m_StopPlayback{false};
    AngelScript::asIScriptEngine* m_Engine = nullptr;
    Project* m_Project = nullptr;
    ScriptCatalogue m_Scripts;
    // Colours of the edit fields and page backgrounds; the GUI turns them into palettes.
    unsigned m_EditBrush = 0;    // RGB(195, 215, 245)
    unsigned m_DialogBrush = 0;  // RGB(221, 221, 221)
    MidiOutputDevice* m_MidiOut = nullptr;
    std::string m_ProjectName;

protected:
    App();
    // The playback loop: steps the current song about once per millisecond.
    int ThreadProc() override;
};

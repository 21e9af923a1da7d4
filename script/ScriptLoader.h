#pragma once
// Loads stage scripts into a catalogue: scans category folders, builds each
// script file as a module of its own in the engine, and rebuilds the scripts
// whose files changed. The catalogue only keeps the entries; building them
// against the script interface is this layer's.
#include "base/FrontEnd.h"

#include <angelscript.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class ScriptCatalogue;

class ScriptLoader {
public:
    // `ownerWindow`: where the owner of the failed-compile message box is read from
    // when one is shown (App points it at its main window); null or pointing at null:
    // no owner.
    ScriptLoader(AngelScript::asIScriptEngine* engine, ScriptCatalogue& catalogue,
                 const WindowHandle* ownerWindow = nullptr);

    // `folder` is a category folder; `progress` receives the status line "Loading %s
    // script: <%s> ..." before each file; `pause` is the wait after each file (the
    // splash screen waits 50 ms so the line can be read).
    void ScanFolder(int category, const std::filesystem::path& folder,
                    const std::function<void(const std::string&)>& progress = {},
                    std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    // Loads and builds one file; on success appends a new entry.
    bool LoadScript(int category, const std::filesystem::path& file);
    // Rebuilds every script whose file has a later last-write time; false when one failed to rebuild.
    bool UpdateScripts();

private:
    AngelScript::asIScriptEngine* m_Engine;
    ScriptCatalogue& m_Catalogue;
    const WindowHandle* m_OwnerWindow;
};

// The process-wide module counter: every LoadScript takes the next number, whatever its
// outcome, and names its module with it ("0", "1", ...). The reset is for tests that start
// from a fresh engine.
int NextScriptModuleNumber();
void ResetScriptModuleCounter();

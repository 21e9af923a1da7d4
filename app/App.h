#pragma once
// The one application object: owns the script engine, the catalogue of
// stage scripts, the current project and the player (the playback thread
// with the MIDI output device, output/Player.h).
//
// Front ends (the command-line tool, the window, tests) reach the core
// through the control surface below and never through App's fields or its
// player: every call that touches the song or the device ends the playback
// thread first, so nothing a front end does can race with it.
//
// Threads: every call here is for the UI thread (the thread that constructed
// App; base/ThreadCheck.h) unless it says "any thread"; in debug builds the
// control surface asserts it. The playback thread reaches App only through
// the current-song source, and reaches the front end only through
// FrontEnd::PlaybackEnded and the play-position mailbox.
#include "app/SongExport.h"
#include "base/FrontEnd.h"
#include "catalogue/ScriptCatalogue.h"
#include "output/MidiBackend.h"
#include "output/PlayPosition.h"
#include "output/Player.h"
#include "pipeline/ProjectOwner.h"

#include <angelscript.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class Project;
class ProjectFile;

class App : public ProjectOwner {
public:
    // The one App, constructed on the first call (which makes the calling thread
    // the UI thread), destroyed at process exit (before the log).
    static App& Instance();
    // The App while it exists (from the start of its construction until its destruction
    // begins), else null; never constructs it. UI thread (the pointer changes only while
    // no playback thread runs).
    static App* Existing();

    ~App() override;

    // --- Control surface. UI thread. ---

    // m_ProjectName becomes `name` when given; then the caption "Kantrix v1.0 - <name>"
    // (at most 255 characters) when a main window exists.
    void SetTitle(const char* name);
    // Regenerates the song from the current project; false when a changed script failed
    // to rebuild. Stops playback first and leaves the playback thread running, idle;
    // then tells the front end SongRegenerated.
    bool UpdateSong();
    // The window's Play: UpdateSong, then PlayCurrentSong. False when either failed.
    bool Play();
    // Starts playing the current song as it stands (no regeneration), from its start:
    // a song that is playing is stopped first (Stop), and the idle playback thread is
    // started when it is not running. False when nothing could start (no project, no
    // parts, a tempo playback refuses, no thread could be created).
    bool PlayCurrentSong();
    // Stops playback: ends the playback thread (its last step silences the device),
    // then sends the silencing sequence once more (system reset, All Notes Off on the
    // 16 channels, system reset) and resets the play controls. Harmless when idle;
    // the thread is not restarted (the next UpdateSong or PlayCurrentSong does).
    void Stop();
    // Whether the current song is playing. Other threads read CurrentPlayPosition().m_Playing.
    bool IsPlaying() const;
    // Closes the MIDI output device in use and opens device `device` (0 = the embedded
    // synthesizer) in its place; playback stops first (Stop), the volume carries over,
    // and the idle playback thread is started again when it ran. Safe at any moment.
    // False (with `error` "Can not open MIDI output device <n>") when the new device did
    // not open: the system then plays silently on it until another one is chosen.
    bool SelectMidiDevice(int device, std::string& error);
    // The same on a backend of the caller's (tests record what is sent); null = failed.
    bool SelectMidiDevice(int device, std::unique_ptr<MidiBackend> backend, std::string& error);
    // The number of the device in use and whether it opened.
    int MidiDeviceNumber() const { return m_Player.DeviceNumber(); }
    // Opens the chosen device (device 0 unless another was selected) when it is not
    // open yet; the first play does this by itself. Whether it opened.
    bool OpenMidiDevice();
    bool MidiDeviceOpen() const;
    // Device volume 0..100 (held to that range); sent to the device at once, while it
    // plays too, and kept across device changes. Volume() is the last one set (100 at start).
    void SetVolume(int percent);
    int Volume() const { return m_Player.Volume(); }
    // Runs `edit` (a change of the song's structure, or of any model field the playback
    // thread reads: tempo, tempo factors, parts, unique parts, tracks, notes, tempo
    // changes) with playback stopped (Stop) and the playback thread ended; the thread is
    // not restarted: the caller regenerates with UpdateSong. Returns what `edit`
    // returned (false for an empty one).
    bool EditSong(const std::function<bool()>& edit);
    // The latest play position; any thread, never blocks.
    PlayPosition CurrentPlayPosition() const { return PlayPositionMailbox::Instance().Read(); }

    // --- Files: the one path by which front ends read and write what a project makes.
    // Each output stores the front end's edits into the project first (the update), then
    // checks, writes through the safe writer and reports (SongExport.h). A failure comes
    // back with `error` saying why in words the caller shows, or with `error` empty when
    // the core has already said it in its message box and the log (or there was nothing
    // to write). Regenerating before an export is UpdateSong's, which the window runs
    // before it asks for the file name.

    // Reads a project file into a new project that becomes the current one and is
    // regenerated (Project::Load); null with `error` naming the file and the fault, the
    // current project then left as it was. Playback ends before the song goes.
    Project* LoadProject(const std::string& path, std::string& error, ProjectFile* content = nullptr);
    // Writes the current project's file (ProjectFile::Write: safely, keeping the file
    // that was there on a failure).
    bool SaveProject(const std::string& path, std::string& error);
    // The exports of the current song, checked once for all of them (the command-line
    // tool writes several files of one song); the front end's edits are stored first.
    SongExport ExportSong();
    // One export of the current song each.
    bool ExportMidi(const std::string& path, std::string& error);
    bool ExportAudio(const std::string& path, const AudioExportOptions& options, AudioExportResult* result,
                     std::string& error);
    // The score as MusicXML, .musicxml or .xml as text and .mxl compressed by the path's
    // extension (another is refused, in `error`), with the project's title and author.
    bool ExportScore(const std::string& path, std::string& error);

    // Replaces the current project (stopping playback first); takes ownership, null allowed.
    void SetProject(Project* project);
    // Ends the playback thread and waits for it (Player::EndThread): the thread's last
    // step silences the device. No-op without a thread. Front ends call Stop instead.
    void StopPlaybackThread();
    // Whether the playback thread runs (idle or playing). Any thread.
    bool IsRunning() const { return m_Player.IsThreadRunning(); }

    // Loading goes through the script layer's ScriptLoader; a failed build's message box
    // belongs to the main window (none during the start-up scan).
    // Loads every category folder under "scripts" in the program folder (start-up scan).
    void LoadScripts();
    // The same with a progress line per file ("Loading %s script: <%s> ...") and a pause
    // after each file (the splash screen waits 50 ms so the line can be read).
    void LoadScripts(const std::function<void(const std::string&)>& progress, std::chrono::milliseconds pause);
    // Loads and builds one more script file into its category (the Scripts page's Duplicate).
    bool LoadScript(int category, const std::filesystem::path& file);

    // Read access for front ends. UI thread.
    AngelScript::asIScriptEngine* Engine() const { return m_Engine; }
    ScriptCatalogue& Scripts() { return m_Scripts; }
    const ScriptCatalogue& Scripts() const { return m_Scripts; }
    Project* CurrentProject() const { return m_Project; }
    const std::string& ProjectName() const { return m_ProjectName; }
    // Colours of the edit fields and page backgrounds (0x00BBGGRR); the GUI makes palettes of them.
    unsigned EditColour() const { return m_EditBrush; }
    unsigned DialogColour() const { return m_DialogBrush; }
    // The window that owns the message boxes of the core (the main window), or null.
    void SetMainWindow(WindowHandle window) { m_MainWindow = window; }

    // ProjectOwner: how the pipeline reaches App without including it. UI thread.
    AngelScript::asIScriptEngine* ScriptEngine() override { return m_Engine; }
    void AdoptProject(Project* project) override { SetProject(project); }
    void ForgetProject(Project* project) override;

protected:
    App();

private:
    bool RegisterScriptInterface();
    // `replacement` null: device `device` of the system.
    bool SwapMidiDevice(int device, std::unique_ptr<MidiOutputDevice> replacement, std::string& error);

    // Fields, in the order the application object has always kept them. All are the UI
    // thread's; the playback thread reads m_Project (through the current-song source),
    // which changes only while it does not run.
    WindowHandle m_MainWindow = nullptr;
    AngelScript::asIScriptEngine* m_Engine = nullptr;
    Project* m_Project = nullptr;
    ScriptCatalogue m_Scripts;
    unsigned m_EditBrush = 0;    // RGB(195, 215, 245)
    unsigned m_DialogBrush = 0;  // RGB(221, 221, 221)
    std::string m_ProjectName;
    // The playback thread, its stop request, the MIDI device and the volume. Destroyed
    // after App's own steps (which end its thread and close its device), so that its
    // "Thread Destroyed Successfuly" follows "Destroying App class... DONE".
    Player m_Player;
};

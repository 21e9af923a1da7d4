#include "app/App.h"

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "base/Scale.h"
#include "base/ThreadCheck.h"
#include "catalogue/ScriptCategory.h"
#include "model/AppContext.h"
#include "model/Song.h"
#include "output/MidiOutputDevice.h"
#include "pipeline/Project.h"
#include "script/ScriptInterface.h"
#include "script/ScriptLoader.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

// The App while it lives: set when its construction begins, cleared when its
// destruction begins, so nothing reaches a destroyed App through it.
App* g_LiveApp = nullptr;

// The current-song source: the UI thread, and the playback thread, which runs only
// while the project stays (every change of m_Project ends it first).
Song* CurrentProjectSong()
{
    Project* project = g_LiveApp ? g_LiveApp->CurrentProject() : nullptr;
    return project ? project->m_Song : nullptr;
}

constexpr unsigned Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

constexpr size_t kMaxCaptionLength = 255;
constexpr size_t kMaxProgramFolderLength = 255;

}  // namespace

App& App::Instance()
{
    // Its first log line opens the log, so the log is destroyed after it.
    static App app;
    return app;
}

App* App::Existing() { return g_LiveApp; }

App::App() : m_Player(&CurrentSong)
{
    // The thread that makes the application object is the UI thread.
    RecordUiThread();
    Log::Write("Creaing App class...");
    g_LiveApp = this;
    SetProjectOwner(this);
    SetCurrentCatalogue(&m_Scripts);
    SetCurrentSongSource(&CurrentProjectSong);

    // AngelScript 2.35.1 is the engine in use; it accepts the scripts written for 2.4.1's interface.
    m_Engine = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!m_Engine) {
        Log::Write("Error creating script engine...");
        return;
    }

    m_Project = nullptr;
    m_MainWindow = nullptr;

    RegisterBuiltInScales();
    RegisterScriptInterface();

    m_EditBrush = Rgb(195, 215, 245);
    m_DialogBrush = Rgb(221, 221, 221);

    // MIDI output device 0 is opened when something is first played (OpenMidiDevice):
    // the embedded synthesizer loads a large soundfont and starts an audio thread,
    // which commands that never play should not wait for.

    g_ProgramFolder = ProgramFolder().string();
    if (g_ProgramFolder.size() > kMaxProgramFolderLength)
        g_ProgramFolder.resize(kMaxProgramFolderLength);

    Log::Write("Creaing App class... DONE");
}

App::~App()
{
    // No thread may use the project, the engine or the device while they go.
    m_Player.EndThread();

    Log::Write("Destroying App class...");

    SetCurrentSongSource(nullptr);
    SetCurrentCatalogue(nullptr);
    SetProjectOwner(nullptr);
    g_LiveApp = nullptr;

    m_Scripts.Clear();

    if (m_Engine)
        m_Engine->ShutDownAndRelease();
    m_Engine = nullptr;

    // The project's script pointers are dangling by now; its destruction does not follow them.
    Project* project = m_Project;
    m_Project = nullptr;
    delete project;

    m_EditBrush = 0;
    m_DialogBrush = 0;

    m_Player.CloseDevice();

    Log::Write("Destroying App class... DONE");
}

void App::SetTitle(const char* name)
{
    KANTRIX_ASSERT_UI_THREAD();
    if (name)
        m_ProjectName = name;
    FrontEnd* frontEnd = CurrentFrontEnd();
    if (!frontEnd || !frontEnd->HasMainWindow())
        return;
    char caption[kMaxCaptionLength + 1];
    std::snprintf(caption, sizeof caption, "%s - %s", "Kantrix v1.0", m_ProjectName.c_str());
    frontEnd->SetCaption(caption);
}

bool App::UpdateSong()
{
    KANTRIX_ASSERT_UI_THREAD();
    Log::Write("UPDATING SONG...");

    m_Player.RequestStop();
    Log::Write("end nastapil... zaraz???");
    StopPlaybackThread();

    FrontEnd* frontEnd = CurrentFrontEnd();
    if (frontEnd)
        frontEnd->ResetPlayControls();
    Log::Write("end nastapil...");

    if (frontEnd)
        frontEnd->StorePages();

    if (!m_Engine) {
        Log::Write("No script engine: song not updated");
        if (frontEnd) {
            frontEnd->ResetPlayControls();
            frontEnd->ShowLength(0, 0);
        }
        return false;
    }

    if (!ScriptLoader(m_Engine, m_Scripts, &m_MainWindow).UpdateScripts()) {
        if (frontEnd) {
            frontEnd->ResetPlayControls();
            frontEnd->ShowLength(0, 0);
        }
        return false;
    }

    if (m_Project)
        m_Project->RunScripts(true);

    const int length = m_Project ? m_Project->LengthSeconds() : 0;
    if (frontEnd) {
        frontEnd->ResetPlayControls();
        frontEnd->ShowLength(length / 60, length % 60);
    }

    if (frontEnd)
        frontEnd->SongRegenerated();

    m_Player.BeginThread();
    return true;
}

bool App::Play()
{
    KANTRIX_ASSERT_UI_THREAD();
    return UpdateSong() && PlayCurrentSong();
}

bool App::PlayCurrentSong()
{
    KANTRIX_ASSERT_UI_THREAD();
    Song* song = m_Project ? m_Project->m_Song : nullptr;
    if (!song)
        return false;
    // The idle thread plays on the device it found when it started: the first play
    // opens the device and starts the thread afresh on it (below).
    if (!m_Player.HasDevice()) {
        const Player::Paused paused(m_Player, Player::Paused::Afterwards::StayEnded);
        OpenMidiDevice();
    }
    // While a song plays the playback state is the playback thread's: it ends first.
    if (IsPlaying())
        Stop();
    return m_Player.Start(*song);
}

void App::Stop()
{
    KANTRIX_ASSERT_UI_THREAD();
    m_Player.Stop();
    if (FrontEnd* frontEnd = CurrentFrontEnd())
        frontEnd->ResetPlayControls();
}

bool App::IsPlaying() const
{
    KANTRIX_ASSERT_UI_THREAD();
    return m_Player.IsPlaying();
}

bool App::SelectMidiDevice(int device, std::string& error)
{
    KANTRIX_ASSERT_UI_THREAD();
    return SwapMidiDevice(device, nullptr, error);
}

bool App::SelectMidiDevice(int device, std::unique_ptr<MidiBackend> backend, std::string& error)
{
    KANTRIX_ASSERT_UI_THREAD();
    return SwapMidiDevice(device, std::make_unique<MidiOutputDevice>(device, std::move(backend)), error);
}

bool App::SwapMidiDevice(int device, std::unique_ptr<MidiOutputDevice> replacement, std::string& error)
{
    bool opened = false;
    {
        // The playback thread holds the device while it runs: it ends before the device
        // goes (a song that plays is stopped with the silencing sequence on the old
        // device) and starts again on the new one when it ran.
        const Player::Paused paused(m_Player);
        if (paused.StoppedASong())
            Stop();
        opened = m_Player.ReplaceDevice(device, std::move(replacement));
    }
    if (!opened) {
        error = "Can not open MIDI output device " + std::to_string(device);
        return false;
    }
    return true;
}

bool App::MidiDeviceOpen() const { return m_Player.DeviceOpen(); }

bool App::OpenMidiDevice()
{
    KANTRIX_ASSERT_UI_THREAD();
    return m_Player.OpenDevice();
}

void App::SetVolume(int percent)
{
    KANTRIX_ASSERT_UI_THREAD();
    m_Player.SetVolume(percent);
}

bool App::EditSong(const std::function<bool()>& edit)
{
    KANTRIX_ASSERT_UI_THREAD();
    // The caller regenerates afterwards: the thread stays ended.
    const Player::Paused paused(m_Player, Player::Paused::Afterwards::StayEnded);
    if (paused.StoppedASong())
        Stop();
    return edit ? edit() : false;
}

void App::ForgetProject(Project* project)
{
    KANTRIX_ASSERT_UI_THREAD();
    if (m_Project != project)
        return;
    const Player::Paused paused(m_Player, Player::Paused::Afterwards::StayEnded);
    m_Project = nullptr;
}

Project* App::LoadProject(const std::string& path, std::string& error, ProjectFile* content)
{
    KANTRIX_ASSERT_UI_THREAD();
    // The file is read and checked before anything changes; the new project then
    // replaces the current one, whose playback ends first (SetProject).
    return Project::Load(path, error, content);
}

bool App::SaveProject(const std::string& path, std::string& error)
{
    KANTRIX_ASSERT_UI_THREAD();
    error.clear();
    if (!m_Project)
        return false;
    if (FrontEnd* frontEnd = CurrentFrontEnd())
        frontEnd->StorePages();
    return m_Project->Save(path, error);
}

SongExport App::ExportSong()
{
    KANTRIX_ASSERT_UI_THREAD();
    if (FrontEnd* frontEnd = CurrentFrontEnd())
        frontEnd->StorePages();
    if (!m_Project)
        return SongExport(nullptr);
    return SongExport(m_Project->m_Song, {m_Project->m_Title, m_Project->m_Author});
}

bool App::ExportMidi(const std::string& path, std::string& error) { return ExportSong().Midi(path, error); }

bool App::ExportAudio(const std::string& path, const AudioExportOptions& options, AudioExportResult* result,
                      std::string& error)
{
    return ExportSong().Audio(path, options, result, error);
}

bool App::ExportScore(const std::string& path, std::string& error)
{
    const std::optional<ScoreFormat> format = ScoreFormatOf(path);
    if (!format) {
        error = "Can not write " + path + ": a score is written as .musicxml, .xml or .mxl";
        return false;
    }
    return ExportSong().Score(path, *format, std::filesystem::path(path).stem().string() + ".musicxml", error);
}

bool App::RegisterScriptInterface() { return ::RegisterScriptInterface(m_Engine); }

void App::LoadScripts() { LoadScripts({}, std::chrono::milliseconds(0)); }

void App::LoadScripts(const std::function<void(const std::string&)>& progress, std::chrono::milliseconds pause)
{
    KANTRIX_ASSERT_UI_THREAD();
    if (!m_Engine) {
        Log::Write("No script engine: scripts not loaded");
        return;
    }
    const std::filesystem::path scripts = ProgramFolder() / "scripts";
    for (int category = 0; category < kScriptCategoryCount; ++category)
        ScriptLoader(m_Engine, m_Scripts, &m_MainWindow)
            .ScanFolder(category, scripts / CategoryInfo(category).m_Folder, progress, pause);
}

bool App::LoadScript(int category, const std::filesystem::path& file)
{
    KANTRIX_ASSERT_UI_THREAD();
    return ScriptLoader(m_Engine, m_Scripts, &m_MainWindow).LoadScript(category, file);
}

void App::StopPlaybackThread()
{
    KANTRIX_ASSERT_UI_THREAD();
    m_Player.EndThread();
}

void App::SetProject(Project* project)
{
    KANTRIX_ASSERT_UI_THREAD();
    // The playback thread reads the project's song: it ends before the song goes.
    const Player::Paused paused(m_Player, Player::Paused::Afterwards::StayEnded);
    Project* previous = m_Project;
    m_Project = project;
    if (previous != project)
        delete previous;
}

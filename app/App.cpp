#include "app/App.h"

#include "app/AppContext.h"
#include "app/Log.h"
#include "app/ProgramFolder.h"
#include "app/Scale.h"
#include "output/MidiOutputDevice.h"
#include "pipeline/Project.h"
#include "script/ScriptCategory.h"

#include <cstdio>
#include <thread>

namespace {

// The App while it lives: set when its construction begins, cleared when its
// destruction begins, so nothing reaches a destroyed App through it.
App* g_LiveApp = nullptr;

Song* CurrentProjectSong()
{
    if (!g_LiveApp || !g_LiveApp->m_Project)
        return nullptr;
    return g_LiveApp->m_Project->m_Song;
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

App::App()
{
    Log::Write("Creaing App class...");
    g_LiveApp = this;
    SetCurrentCatalogue(&m_Scripts);
    SetCurrentSongSource(&CurrentProjectSong);

    // AngelScript 2.35.1 is the engine in use; it accepts the scripts written for 2.4.1's interface.
    m_Engine = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!m_Engine) {
        Log::Write("Error creating script engine...");
        return;
    }

    m_StopPlayback = false;
    m_Project = nullptr;
    m_MainWindow = nullptr;
    m_MessageList = nullptr;

    RegisterBuiltInScales();
    RegisterScriptInterface();

    m_EditBrush = Rgb(195, 215, 245);
    m_DialogBrush = Rgb(221, 221, 221);

    m_MidiOut = new MidiOutputDevice(0);

    g_ProgramFolder = ProgramFolder().string();
    if (g_ProgramFolder.size() > kMaxProgramFolderLength)
        g_ProgramFolder.resize(kMaxProgramFolderLength);

    Log::Write("Creaing App class... DONE");
}

App::~App()
{
    // No thread may use the project, the engine or the device while they go.
    StopPlaybackThread();

    Log::Write("Destroying App class...");

    SetCurrentSongSource(nullptr);
    SetCurrentCatalogue(nullptr);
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

    if (m_MidiOut) {
        m_MidiOut->Close();
        delete m_MidiOut;
        m_MidiOut = nullptr;
    }

    Log::Write("Destroying App class... DONE");
}

void App::SetTitle(const char* name)
{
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
    Log::Write("UPDATING SONG...");

    m_StopPlayback = true;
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

    if (!m_Scripts.UpdateScripts(m_Engine)) {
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

    Begin();
    return true;
}

void App::LoadScripts() { LoadScripts({}, std::chrono::milliseconds(0)); }

void App::LoadScripts(const std::function<void(const std::string&)>& progress, std::chrono::milliseconds pause)
{
    if (!m_Engine) {
        Log::Write("No script engine: scripts not loaded");
        return;
    }
    const std::filesystem::path scripts = ProgramFolder() / "scripts";
    for (int category = 0; category < kScriptCategoryCount; ++category)
        m_Scripts.ScanFolder(m_Engine, category, scripts / CategoryInfo(category).m_Folder, progress, pause);
}

void App::StopPlaybackThread()
{
    m_StopPlayback = true;
    while (IsRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_StopPlayback = true;
    }
    End();
}

void App::SetProject(Project* project)
{
    // The playback thread reads the project's song: it ends before the song goes.
    StopPlaybackThread();
    Project* previous = m_Project;
    m_Project = project;
    if (previous != project)
        delete previous;
}

// ScriptLoader: scanning category folders, loading one script file as a
// module of its own, and rebuilding the scripts whose files changed.
//
// What the message list is told, by kind: the compile messages of a module that
// did not build, "AddScriptSection() failed", "Build() failed" and a missing entry
// function are BuildFailure (the script is not usable); the registration line and
// the update's own notes are Information; files and folders that cannot be read,
// a description that did not run and a context that could not be made stay Engine.
#include "script/ScriptLoader.h"

#include "base/FrontEnd.h"
#include "catalogue/ScriptCatalogue.h"
#include "script/EngineMessage.h"
#include "script/FirstValues.h"
#include "script/ScriptBuild.h"
#include "script/ScriptFile.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>
#include <thread>

using namespace AngelScript;

namespace {

int g_ModuleCounter = 0;

constexpr const char* kNoDescription = "No description available...";
constexpr const char* kSectionName = "script";

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsScriptFileName(const std::string& fileName)
{
    return fileName.size() > 3 && Lowered(fileName.substr(fileName.size() - 3)) == ".as";
}

// Reports a failed read with the subject the caller names (file name at load, path at update).
bool ReportRead(ScriptFileResult result, const std::string& subject)
{
    switch (result) {
    case ScriptFileResult::Ok: return true;
    case ScriptFileResult::OpenFailed: EngineMessagef("Failed to open script file: %s", subject.c_str()); return false;
    case ScriptFileResult::TooShort:
        EngineMessagef("The file <%s> is too short to be a valid script...", subject.c_str());
        return false;
    case ScriptFileResult::ReadFailed: EngineMessagef("Failed to load script file <%s>", subject.c_str()); return false;
    }
    return false;
}

// The description of a freshly built module; a run that does not finish is logged
// naming `subject`, and leaves the placeholder text.
std::string TakeDescription(asIScriptContext* context, asIScriptModule* module, const std::string& scriptName,
                            const std::string& subject)
{
    std::string description;
    const ScriptRunResult result = RunDescriptionIn(context, module, scriptName, description);
    if (result == ScriptRunResult::NoFunction)
        return kNoDescription;
    if (result != ScriptRunResult::Finished) {
        EngineMessagef("Failed to execute description in <%s>", subject.c_str());
        return kNoDescription;
    }
    return description;
}

void WriteRegistrationLine(int category, const std::string& subject, const std::string& description)
{
    char line[1024];
    std::snprintf(line, sizeof line, CategoryInfo(category).m_RegistrationLine, subject.c_str(), description.c_str());
    OnEngineMessage(MessageKind::Information, line);
}

enum class BuildOutcome { Built, SectionFailed, BuildFailed, NoContext, NoEntry };

// Builds `text` into the fresh `module`, takes its description and writes the
// registration line. `subject` names the script in these lines (its name at
// load, its path at update); each failure is logged on the way.
BuildOutcome BuildScript(asIScriptEngine* engine, asIScriptModule* module, int category, const std::string& text,
                         const std::string& scriptName, const std::string& subject, std::string& description)
{
    if (!module || module->AddScriptSection(kSectionName, text.data(), text.size(), 0) < 0) {
        EngineMessagef(MessageKind::BuildFailure, "AddScriptSection() failed <%s>", subject.c_str());
        return BuildOutcome::SectionFailed;
    }
    // The engine says what it found while it builds; whether that was a failure is
    // known only when Build() returns.
    ScriptBuildMessages compileMessages;
    const bool built = ScriptBuild::Build(module, text, subject) >= 0;
    compileMessages.Finish(!built);
    if (!built) {
        EngineMessagef(MessageKind::BuildFailure, "Build() failed <%s>", subject.c_str());
        return BuildOutcome::BuildFailed;
    }
    // Just built: the variables hold the first values that runs of a script whose runs
    // stand alone start from (kept now, outside any run's memory account).
    RecordFirstValues(module);
    asIScriptContext* context = engine->CreateContext();
    if (!context) {
        OnEngineMessage("Failed to create the context.");
        return BuildOutcome::NoContext;
    }
    description = TakeDescription(context, module, scriptName, subject);
    WriteRegistrationLine(category, subject, description);

    const ScriptCategoryInfo& info = CategoryInfo(category);
    const bool hasEntry = module->GetFunctionByDecl(info.m_EntryDeclaration) != nullptr;
    if (!hasEntry)
        EngineMessagef(MessageKind::BuildFailure, "Error: %s function not found...", info.m_EntryName);
    context->Release();
    return hasEntry ? BuildOutcome::Built : BuildOutcome::NoEntry;
}

}  // namespace

int NextScriptModuleNumber() { return g_ModuleCounter; }
void ResetScriptModuleCounter() { g_ModuleCounter = 0; }

ScriptLoader::ScriptLoader(asIScriptEngine* engine, ScriptCatalogue& catalogue, const WindowHandle* ownerWindow)
    : m_Engine(engine), m_Catalogue(catalogue), m_OwnerWindow(ownerWindow)
{
}

void ScriptLoader::ScanFolder(int category, const std::filesystem::path& folder,
                              const std::function<void(const std::string&)>& progress, std::chrono::milliseconds pause)
{
    const std::string folderName = folder.filename().string();
    std::vector<std::string> files;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        EngineMessagef("Failed to open script folder: %s", folder.string().c_str());
        return;
    }
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string fileName = it->path().filename().string();
        if (IsScriptFileName(fileName))
            files.push_back(fileName);
    }
    if (error)
        EngineMessagef("Failed to list script folder: %s", folder.string().c_str());

    // The order of a category list is part of the music (random picks take positions), so it
    // must not depend on the file system: by name without case, then by bytes for a stable tie.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lowered(a);
        const std::string lb = Lowered(b);
        return la != lb ? la < lb : a < b;
    });

    for (const std::string& fileName : files) {
        if (progress) {
            char status[1024];
            std::snprintf(status, sizeof status, "Loading %s script: <%s> ...", folderName.c_str(), fileName.c_str());
            progress(status);
        }
        LoadScript(category, folder / fileName);
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
}

bool ScriptLoader::LoadScript(int category, const std::filesystem::path& file)
{
    asIScriptEngine* engine = m_Engine;
    const std::string module = std::to_string(g_ModuleCounter++);
    const std::string fileName = file.filename().string();
    if (!engine || category < 0 || category >= kScriptCategoryCount) {
        EngineMessagef("Failed to open script file: %s", fileName.c_str());
        return false;
    }

    // The time is taken before the content, so a save during the load is seen by the next update.
    int64_t lastWrite = 0;
    const bool haveTime = ScriptFileTime(file, lastWrite);
    std::string text;
    if (!ReportRead(ReadScriptFile(file, text), fileName))
        return false;
    if (!haveTime) {
        EngineMessagef("Failed to open script file: %s", fileName.c_str());
        return false;
    }

    const std::string name = fileName.substr(0, fileName.size() >= 3 ? fileName.size() - 3 : 0);
    std::string description;
    const BuildOutcome outcome = BuildScript(engine, engine->GetModule(module.c_str(), asGM_ALWAYS_CREATE), category,
                                             text, name, name, description);
    if (outcome != BuildOutcome::Built) {
        if (outcome == BuildOutcome::BuildFailed)
            ShowMessage(m_OwnerWindow ? *m_OwnerWindow : nullptr, MB_OK, "Error",
                        "Failed to compile %s script <%s>\nCheck log.txt for details...",
                        CategoryInfo(category).m_DisplayName, name.c_str());
        engine->DiscardModule(module.c_str());
        return false;
    }

    auto entry = std::make_unique<ScriptEntry>();
    entry->m_Name = name;
    entry->m_Description = description;
    entry->m_Module = module;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    entry->m_Path = (error ? file : absolute).lexically_normal().string();
    entry->m_LastWrite = lastWrite;
    m_Catalogue.Append(category, std::move(entry));
    return true;
}

bool ScriptLoader::UpdateScripts()
{
    asIScriptEngine* engine = m_Engine;
    if (FrontEnd* frontEnd = CurrentFrontEnd())
        frontEnd->ClearMessages();
    OnEngineMessage(MessageKind::Information, "Updating scripts...");

    bool failed = false;
    for (int category = 0; category < kScriptCategoryCount && engine; ++category) {
        for (int index = 0; index < m_Catalogue.Count(category); ++index) {
            ScriptEntry* entry = m_Catalogue.At(category, index);
            // A file whose time cannot be read (deleted, renamed) counts as unchanged:
            // the module built from it last time stays in use.
            int64_t time = 0;
            if (!ScriptFileTime(entry->m_Path, time) || time <= entry->m_LastWrite)
                continue;
            EngineMessagef(MessageKind::Information, "Changes detected in script: %s", entry->m_Name.c_str());

            std::string text;
            if (!ReportRead(ReadScriptFile(entry->m_Path, text), entry->m_Path))
                continue;

            engine->DiscardModule(entry->m_Module.c_str());
            std::string description;
            const BuildOutcome outcome =
                BuildScript(engine, engine->GetModule(entry->m_Module.c_str(), asGM_ALWAYS_CREATE), category, text,
                            entry->m_Name, entry->m_Path, description);
            if (outcome == BuildOutcome::BuildFailed || outcome == BuildOutcome::NoEntry)
                failed = true;
            if (outcome != BuildOutcome::Built)
                continue;
            entry->m_Description = description;
            entry->m_LastWrite = time;
        }
    }

    OnEngineMessage(MessageKind::Information, "Updating scripts... DONE");
    if (failed) {
        if (FrontEnd* frontEnd = CurrentFrontEnd())
            frontEnd->ShowOutputPage();
    }
    return !failed;
}

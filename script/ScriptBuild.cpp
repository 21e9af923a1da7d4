/*
 * Checks a script's text before the engine compiles it, then either builds the caller's module or
 * answers in one line why the text would not load. Both paths run the same refusal checks first,
 * so a refused text never reaches the engine's Build(). The trial build changes the engine's
 * message callback and one engine property, and sets both back before it returns.
 */
#include "script/ScriptBuild.h"

#include "catalogue/ScriptCategory.h"
#include "script/EngineMessage.h"
#include "script/ScriptFile.h"
#include "script/ScriptNames.h"
#include "script/ScriptNesting.h"

using namespace AngelScript;

namespace {

// The engine messages of a scratch build, kept instead of logged.
struct CompileMessages {
    std::string m_FirstError;
};

// `param` is the CompileMessages given with the callback. Warnings and every error after the first
// are dropped.
void KeepFirstError(const asSMessageInfo* info, void* param)
{
    auto* messages = static_cast<CompileMessages*>(param);
    if (!info || info->type != asMSGTYPE_ERROR || !messages->m_FirstError.empty())
        return;
    messages->m_FirstError = std::string(info->section ? info->section : "") + " (" + std::to_string(info->row) + ", " +
                             std::to_string(info->col) + ") : Error : " + (info->message ? info->message : "");
}

}  // namespace

std::string ScriptBuild::Refusal(const std::string& text)
{
    // Exactly 1048576 bytes still pass; the shift turns that limit into 1024 for the message.
    if (text.size() > static_cast<size_t>(kMaxScriptFileSize))
        return "the file is larger than the " + std::to_string(kMaxScriptFileSize >> 10) + " KiB a script may have";
    std::string fault = ScriptNesting::Check(text);
    return fault.empty() ? ScriptNames::Check(text) : fault;
}

int ScriptBuild::Build(asIScriptModule* module, const std::string& text, const std::string& subject)
{
    if (!module)
        return asERROR;
    // The check reads `text`, not the module's section, so the caller must pass the same text it
    // added.
    const std::string refusal = Refusal(text);
    if (!refusal.empty()) {
        EngineMessagef(MessageKind::BuildFailure, "Script <%s> was not built: %s", subject.c_str(), refusal.c_str());
        return asERROR;
    }
    return module->Build();
}

std::string ScriptBuild::WhyNotBuilt(asIScriptEngine* engine, int category, const std::string& text)
{
    if (!engine || category < 0 || category >= kScriptCategoryCount)
        return "no script engine";
    if (text.size() < static_cast<size_t>(kMinScriptFileSize))
        return "the file is too short to be a script";
    const std::string refusal = Refusal(text);
    if (!refusal.empty())
        return refusal;

    constexpr const char* kScratch = "kantrix-build-check";
    CompileMessages messages;
    const asPWORD initialise = engine->GetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD);
    // Initialisers of global variables are script code, which Build() would otherwise run for a
    // text that is only being checked.
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
    engine->SetMessageCallback(asFUNCTION(KeepFirstError), &messages, asCALL_CDECL);
    asIScriptModule* module = engine->GetModule(kScratch, asGM_ALWAYS_CREATE);
    bool built = false;
    bool hasEntry = false;
    if (module && module->AddScriptSection("script", text.data(), text.size(), 0) >= 0) {
        built = module->Build() >= 0;
        // Looked up here because the module is gone after DiscardModule.
        hasEntry = built && module->GetFunctionByDecl(CategoryInfo(category).m_EntryDeclaration) != nullptr;
    }
    engine->DiscardModule(kScratch);
    // The callback still points at the local `messages`, so it must be replaced before this
    // function returns.
    engine->SetMessageCallback(asFUNCTION(OnEngineMessageInfo), nullptr, asCALL_CDECL);
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, initialise);

    if (!built)
        return messages.m_FirstError.empty() ? std::string("the build failed") : messages.m_FirstError;
    if (!hasEntry)
        return std::string("it has no ") + CategoryInfo(category).m_EntryDeclaration + " function";
    return {};
}

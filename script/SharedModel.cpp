#include "script/SharedModel.h"

#include <string>

using namespace AngelScript;

namespace {
thread_local SharedModelScope* t_Scope = nullptr;
}

SharedModelScope::SharedModelScope() : m_Previous(t_Scope) { t_Scope = this; }

SharedModelScope::~SharedModelScope() { t_Scope = m_Previous; }

bool ModelIsShared() { return t_Scope != nullptr; }

void RefuseSharedModelChange(asIScriptGeneric* gen)
{
    if (!t_Scope)
        return;
    t_Scope->m_Touched = true;
    const asIScriptFunction* function = gen ? gen->GetFunction() : nullptr;
    const std::string text = std::string(function ? function->GetName() : "A method") +
                             ": the song is shared by render parts running at once";
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(text.c_str());
}

#include "script/SharedModel.h"

#include <string>

using namespace AngelScript;

namespace shared_model_detail {
thread_local SharedModelScope* t_Scope = nullptr;
}

using shared_model_detail::t_Scope;

SharedModelScope::SharedModelScope(const void* own) : m_Previous(t_Scope), m_Own(own) { t_Scope = this; }

SharedModelScope::~SharedModelScope() { t_Scope = m_Previous; }

bool SharedModelTouched() { return t_Scope && t_Scope->m_Touched; }

void RefuseSharedModelChange(asIScriptGeneric* gen)
{
    if (!t_Scope)
        return;
    t_Scope->m_Touched = true;
    const asIScriptFunction* function = gen ? gen->GetFunction() : nullptr;
    const std::string text =
        std::string(function ? function->GetName() : "A method") + ": the song is shared by parts being made at once";
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(text.c_str());
}

/*
 * Keeps two separate chains of scopes per thread, innermost first, and turns a refused change into
 * a script exception. Scopes must end on their own thread in reverse order of creation, since each
 * destructor puts back the pointer its constructor saved.
 */
#include "script/SharedModel.h"

#include <string>

using namespace AngelScript;

namespace shared_model_detail {
thread_local SharedModelScope* t_Scope = nullptr;
thread_local FixedStructureScope* t_Fixed = nullptr;
}

using shared_model_detail::t_Fixed;
using shared_model_detail::t_Scope;

FixedStructureScope::FixedStructureScope(const char* stage) : m_Previous(t_Fixed), m_Stage(stage) { t_Fixed = this; }

FixedStructureScope::~FixedStructureScope() { t_Fixed = m_Previous; }

void RefuseStructureChange(asIScriptGeneric* gen)
{
    if (!t_Fixed)
        return;
    const asIScriptFunction* function = gen ? gen->GetFunction() : nullptr;
    const std::string text = std::string(function ? function->GetName() : "A method") + ": the " + t_Fixed->m_Stage +
                             " stage may not change the song's parts (the structure stage owns them)";
    // SetException does not unwind C++: control returns to the calling method, which must itself
    // leave without making the change.
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(text.c_str());
}

SharedModelScope::SharedModelScope(const void* own) : m_Previous(t_Scope), m_Own(own) { t_Scope = this; }

SharedModelScope::~SharedModelScope() { t_Scope = m_Previous; }

// A mark ends with its scope and is not passed outward, so ask before the scope is destroyed.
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

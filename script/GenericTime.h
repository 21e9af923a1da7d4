#pragma once
// Helpers for the generic-convention adapters of methods that take or return
// Time by value (the native convention cannot pass it on this platform).
#include "model/Time.h"

#include <angelscript.h>

#include <cstring>
#include <type_traits>

// The engine keeps script values in 4-byte stack slots, so a Time it hands over
// may sit at an address that is not 8-byte aligned: copy bytes, never dereference.
static_assert(std::is_trivially_copyable_v<Time>);

inline Time GenericTimeArg(AngelScript::asIScriptGeneric* gen, AngelScript::asUINT index)
{
    Time time;
    std::memcpy(&time, gen->GetArgObject(index), sizeof time);
    return time;
}

inline void GenericReturnTime(AngelScript::asIScriptGeneric* gen, const Time& time)
{
    std::memcpy(gen->GetAddressOfReturnLocation(), &time, sizeof time);
}

inline int GenericIntArg(AngelScript::asIScriptGeneric* gen, AngelScript::asUINT index)
{
    return static_cast<int>(gen->GetArgDWord(index));
}

template <typename T>
T* GenericSelf(AngelScript::asIScriptGeneric* gen)
{
    return static_cast<T*>(gen->GetObject());
}

#pragma once
// Helpers for the generic-convention adapters of methods that take or return
// Time by value (the native convention cannot pass it on this platform).
#include "model/Time.h"

#include <angelscript.h>

#include <new>

inline Time GenericTimeArg(AngelScript::asIScriptGeneric* gen, AngelScript::asUINT index)
{
    return *static_cast<const Time*>(gen->GetArgObject(index));
}

inline void GenericReturnTime(AngelScript::asIScriptGeneric* gen, const Time& time)
{
    new (gen->GetAddressOfReturnLocation()) Time(time);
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

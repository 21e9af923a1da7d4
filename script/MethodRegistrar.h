#pragma once
// Registers the methods of one script type in order, remembering whether the
// engine accepted every one.
#include "script/GenericTime.h"
#include "script/SharedModel.h"

#include <angelscript.h>

class MethodRegistrar {
public:
    MethodRegistrar(AngelScript::asIScriptEngine* engine, const char* type) : m_Engine(engine), m_Type(type) {}

    // A native method of the object.
    MethodRegistrar& Method(const char* declaration, const AngelScript::asSFuncPtr& function)
    {
        return Add(declaration, function, AngelScript::asCALL_THISCALL);
    }
    // A native method called through the generic convention: the only way to pass Time by
    // value, and for plain numbers a cheaper call than the native one on this platform
    // (a tenth of a long song's render time).
    template <auto Method>
    MethodRegistrar& Generic(const char* declaration)
    {
        return Add(declaration, asFUNCTION(GenericCall<Method>), AngelScript::asCALL_GENERIC);
    }

    // The same for a method that changes the song's shape (the bar positions every
    // reader shares): refused on a thread that shares the song, even on its own object,
    // and where the structure is fixed.
    template <auto Method>
    MethodRegistrar& Shaping(const char* declaration)
    {
        return Add(declaration, asFUNCTION(ShapingCall<Method>), AngelScript::asCALL_GENERIC);
    }
    // A method that changes the structure (the parts, unique parts, their sentences,
    // phrases and bars): refused where the structure is fixed (FixedStructureScope);
    // otherwise as Generic.
    template <auto Method>
    MethodRegistrar& Structural(const char* declaration)
    {
        return Add(declaration, asFUNCTION(StructuralCall<Method>), AngelScript::asCALL_GENERIC);
    }

    bool Ok() const { return m_Ok; }

private:
    template <auto Method>
    static void StructuralCall(AngelScript::asIScriptGeneric* gen)
    {
        if (StructureIsFixed()) {
            RefuseStructureChange(gen);
            return;
        }
        GenericCall<Method>(gen);
    }

    template <auto Method>
    static void ShapingCall(AngelScript::asIScriptGeneric* gen)
    {
        if (StructureIsFixed()) {
            RefuseStructureChange(gen);
            return;
        }
        if (ModelIsShared()) {
            RefuseSharedModelChange(gen);
            return;
        }
        GenericCall<Method>(gen);
    }

    MethodRegistrar& Add(const char* declaration, const AngelScript::asSFuncPtr& function,
                         AngelScript::asDWORD convention)
    {
        if (m_Engine->RegisterObjectMethod(m_Type, declaration, function, convention) < 0)
            m_Ok = false;
        return *this;
    }

    AngelScript::asIScriptEngine* m_Engine;
    const char* m_Type;
    bool m_Ok = true;
};

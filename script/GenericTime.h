#pragma once
// The generic-convention adapter of methods and functions that take or return
// Time by value (the native convention cannot pass it on this platform): one
// template that reads the arguments of the native signature from the engine's
// generic call and stores its result, instead of a hand-written wrapper per method.
#include "model/Time.h"
#include "script/SharedModel.h"

#include <angelscript.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

// The engine keeps script values in 4-byte stack slots, so a Time it hands over
// may sit at an address that is not 8-byte aligned: copy bytes, never dereference.
static_assert(std::is_trivially_copyable_v<Time>);

// How one argument or result type crosses a generic call.
template <typename T>
struct GenericValue;

template <>
struct GenericValue<Time> {
    static Time Arg(AngelScript::asIScriptGeneric* gen, AngelScript::asUINT index)
    {
        Time time;
        std::memcpy(&time, gen->GetArgObject(index), sizeof time);
        return time;
    }
    static void Return(AngelScript::asIScriptGeneric* gen, const Time& time)
    {
        std::memcpy(gen->GetAddressOfReturnLocation(), &time, sizeof time);
    }
};

template <>
struct GenericValue<int> {
    static int Arg(AngelScript::asIScriptGeneric* gen, AngelScript::asUINT index)
    {
        return static_cast<int>(gen->GetArgDWord(index));
    }
    static void Return(AngelScript::asIScriptGeneric* gen, int value)
    {
        gen->SetReturnDWord(static_cast<AngelScript::asDWORD>(value));
    }
};

template <>
struct GenericValue<bool> {
    static void Return(AngelScript::asIScriptGeneric* gen, bool value)
    {
        gen->SetReturnByte(static_cast<AngelScript::asBYTE>(value ? 1 : 0));
    }
};

template <>
struct GenericValue<double> {
    static double Arg(AngelScript::asIScriptGeneric* gen, AngelScript::asUINT index)
    {
        return gen->GetArgDouble(index);
    }
    static void Return(AngelScript::asIScriptGeneric* gen, double value) { gen->SetReturnDouble(value); }
};

// "string &in": the script's string, or an empty one when the engine passes none.
template <>
struct GenericValue<std::string> {
    static const std::string& Arg(AngelScript::asIScriptGeneric* gen, AngelScript::asUINT index)
    {
        static const std::string empty;
        const auto* text = static_cast<const std::string*>(gen->GetArgAddress(index));
        return text ? *text : empty;
    }
};

namespace generic_detail {

template <typename T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename R, typename Call>
void Finish(AngelScript::asIScriptGeneric* gen, Call&& call)
{
    if constexpr (std::is_void_v<R>)
        call();
    else
        GenericValue<Plain<R>>::Return(gen, call());
}

template <typename>
struct Signature;

// A method that changes its object: on a thread that shares the song with other
// stage workers it refuses, except on the object the worker makes (SharedModel.h).
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...)> {
    template <auto Method, size_t... I>
    static void Call(AngelScript::asIScriptGeneric* gen, std::index_sequence<I...>)
    {
        C* self = static_cast<C*>(gen->GetObject());
        if (!MayChange(self)) {
            RefuseSharedModelChange(gen);
            return;
        }
        Finish<R>(gen, [&]() -> R { return (self->*Method)(GenericValue<Plain<A>>::Arg(gen, I)...); });
    }
    static constexpr size_t kArgs = sizeof...(A);
};

template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {
    template <auto Method, size_t... I>
    static void Call(AngelScript::asIScriptGeneric* gen, std::index_sequence<I...>)
    {
        const C* self = static_cast<const C*>(gen->GetObject());
        Finish<R>(gen, [&]() -> R { return (self->*Method)(GenericValue<Plain<A>>::Arg(gen, I)...); });
    }
};

template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    template <auto Function, size_t... I>
    static void Call(AngelScript::asIScriptGeneric* gen, std::index_sequence<I...>)
    {
        Finish<R>(gen, [&]() -> R { return Function(GenericValue<Plain<A>>::Arg(gen, I)...); });
    }
    static constexpr size_t kArgs = sizeof...(A);
};

}  // namespace generic_detail

// The generic-convention entry of a native method (of the object the engine calls
// it on) or of a plain function: register it with asFUNCTION(GenericCall<&F>).
template <auto Native>
void GenericCall(AngelScript::asIScriptGeneric* gen)
{
    using S = generic_detail::Signature<decltype(Native)>;
    S::template Call<Native>(gen, std::make_index_sequence<S::kArgs>{});
}

#pragma once
// While the parts of a stage are made at once on stage-worker threads, the
// song they read is shared by those threads: on a thread inside a scope, a
// script method that would change any object but the scope's own one (a
// render part's notes, an ornamented part's events) refuses with a script
// exception and marks the scope, and the stage makes that part again on the
// core thread, in the song's order, where the change is allowed. A stage
// worker's runs get their scope from RunCapture.
#include <angelscript.h>

class SharedModelScope {
public:
    explicit SharedModelScope(const void* own);
    ~SharedModelScope();
    SharedModelScope(const SharedModelScope&) = delete;
    SharedModelScope& operator=(const SharedModelScope&) = delete;

private:
    friend bool MayChange(const void* object);
    friend void RefuseSharedModelChange(AngelScript::asIScriptGeneric* gen);
    friend bool SharedModelTouched();
    SharedModelScope* m_Previous;
    const void* m_Own;
    bool m_Touched = false;
};

// Whether a script method may change `object` on the calling thread.
inline bool MayChange(const void* object);
// Whether the calling thread shares the song (a scope lives on it): then nothing that
// changes the song's shape (which part plays which unique part) may be called.
inline bool ModelIsShared();
// Marks the scope and ends the script call with an exception naming the method.
void RefuseSharedModelChange(AngelScript::asIScriptGeneric* gen);
// Whether a script on this thread tried to change the shared song in the innermost scope.
bool SharedModelTouched();

namespace shared_model_detail {
extern thread_local SharedModelScope* t_Scope;
}

inline bool ModelIsShared() { return shared_model_detail::t_Scope != nullptr; }

inline bool MayChange(const void* object)
{
    const SharedModelScope* scope = shared_model_detail::t_Scope;
    return !scope || scope->m_Own == object;
}

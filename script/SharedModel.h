#pragma once
// While render parts run at once on several threads, the song they read is
// shared by those threads: a script method that would change it (a unique
// part's harmony, phrases, scripts or seeds) refuses there with a script
// exception and marks the run, which the render stage then makes again on
// the one thread, in the song's order, where the change is allowed. What a
// render part writes (its own notes) is not shared.
#include <angelscript.h>

class SharedModelScope {
public:
    SharedModelScope();
    ~SharedModelScope();
    SharedModelScope(const SharedModelScope&) = delete;
    SharedModelScope& operator=(const SharedModelScope&) = delete;

    // Whether a script tried to change the song since the scope began, or since Clear.
    bool Touched() const { return m_Touched; }
    void Clear() { m_Touched = false; }

private:
    friend void RefuseSharedModelChange(AngelScript::asIScriptGeneric* gen);
    SharedModelScope* m_Previous;
    bool m_Touched = false;
};

// Whether the calling thread reads a shared song (a scope lives on it).
bool ModelIsShared();
// Marks the scope and ends the script call with an exception naming the method.
void RefuseSharedModelChange(AngelScript::asIScriptGeneric* gen);

// THIS FILE REPLACES THE PROGRAM'S GLOBAL operator new AND operator delete
// (every form: plain, array, sized, nothrow), for every thread and every
// library linked into the program. They behave as the standard ones, except
// while a ScriptMemoryGuard is active on the calling thread: then each
// allocation is counted against the script run's byte budget, and a large one
// past the budget is refused with std::bad_alloc (script/ScriptMemoryGuard.h).
// Nothing else belongs in this file.
#include "script/ScriptMemoryGuard.h"

#include <new>

bool ScriptMemoryGuard::GlobalNewReplaced() { return true; }

void* operator new(std::size_t size) { return ScriptMemoryGuard::Allocate(size); }
void* operator new[](std::size_t size) { return ScriptMemoryGuard::Allocate(size); }
void operator delete(void* p) noexcept { ScriptMemoryGuard::Deallocate(p); }
void operator delete[](void* p) noexcept { ScriptMemoryGuard::Deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { ScriptMemoryGuard::Deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { ScriptMemoryGuard::Deallocate(p); }
// The nothrow forms too, so that every form pairs with the deletes above in any build.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ScriptMemoryGuard::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ScriptMemoryGuard::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { ScriptMemoryGuard::Deallocate(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ScriptMemoryGuard::Deallocate(p); }

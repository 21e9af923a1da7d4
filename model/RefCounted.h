#pragma once
// The reference count every script-visible model object carries. The owner
// holds the first reference; a script handle adds one, so an object that a
// running script still holds stays alive after its owner has dropped it.
// Owners therefore let go with Release(), never with delete. The count is
// atomic: render scripts running at once on several threads take handles to
// the same unique part.
#include <atomic>

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the object frees itself when none is left.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
            delete this;
    }

    std::atomic<int> m_RefCount{1};

protected:
    virtual ~RefCounted() = default;
};

#pragma once
// The reference count every script-visible model object carries. The owner
// holds the first reference; a script handle adds one, so an object that a
// running script still holds stays alive after its owner has dropped it.
// Owners therefore let go with Release(), never with delete.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() { ++m_RefCount; }
    // Drops one reference; the object frees itself when none is left.
    void Release()
    {
        if (--m_RefCount <= 0)
            delete this;
    }

    int m_RefCount = 1;

protected:
    virtual ~RefCounted() = default;
};

#pragma once

#include <cstdint>

namespace ember {

// Base of every engine object: an intrusive reference count that starts at 1.
// `autorelease` hands one reference to the current autorelease pool, which
// the director clears at the end of every frame.
class Ref
{
public:
    virtual ~Ref();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++_referenceCount; }
    void release();
    Ref* autorelease();

    uint32_t getReferenceCount() const { return _referenceCount; }
    uint32_t getObjectId() const { return _objectId; }

protected:
    Ref();

    // Fields a scripting layer would use; nothing in the engine sets them.
    int _scriptId = 0;
    void* _scriptObject = nullptr;
    bool _rooted = false;

private:
    uint32_t _referenceCount = 1;
    uint32_t _objectId;
};

// Releases `ref` when it is not null and clears the pointer.
template <typename T>
inline void safeRelease(T*& ref)
{
    if (ref) {
        ref->release();
        ref = nullptr;
    }
}

// Retains the new object before releasing the old one, so that assigning an
// object to the slot that already holds it keeps it alive.
template <typename T>
inline void safeAssign(T*& slot, T* value)
{
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

// Holds one reference to `ref` for the scope: callbacks run inside it may
// drop the last other one.
class KeepAlive
{
public:
    explicit KeepAlive(Ref* ref) : _ref(ref) { _ref->retain(); }
    ~KeepAlive() { _ref->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* _ref;
};

} // namespace ember

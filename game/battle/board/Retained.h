// A counted hold on an engine object for a step that runs later (an action's
// callback, a hurricane's caster): the object stays in memory until the
// hold is dropped, so the step can test it again (a unit: isValid) before it
// acts, also when the board has taken the object off in the meantime.
#pragma once

#include <utility>

template <typename T>
class Retained
{
public:
    Retained() = default;
    explicit Retained(T* object) : _object(object)
    {
        if (_object) _object->retain();
    }
    Retained(const Retained& other) : Retained(other._object) {}
    Retained(Retained&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    Retained& operator=(Retained other) noexcept
    {
        std::swap(_object, other._object);
        return *this;
    }
    ~Retained()
    {
        if (_object) _object->release();
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    explicit operator bool() const { return _object != nullptr; }

private:
    T* _object = nullptr;
};

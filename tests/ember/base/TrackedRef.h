#pragma once

#include <functional>
#include <vector>

#include "ember/base/Ref.h"

namespace ember::test {

// A Ref that reports its destruction, in order, to a shared log.
class TrackedRef : public Ref
{
public:
    explicit TrackedRef(std::vector<int>* destroyed = nullptr, int tag = 0)
        : _destroyed(destroyed), _tag(tag)
    {
    }
    ~TrackedRef() override
    {
        if (_destroyed) _destroyed->push_back(_tag);
        if (onDestroy) onDestroy();
    }

    std::function<void()> onDestroy;

private:
    std::vector<int>* _destroyed;
    int _tag;
};

} // namespace ember::test

// Holds a reference for a scope: callbacks run inside it may drop the last
// other one, and the object must outlive the code that called them.
#pragma once

#include "ember/base/Ref.h"

namespace ember {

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

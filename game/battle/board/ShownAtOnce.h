// At most so many effects of one kind showing at once. A software
// rasteriser pays for every pixel of a crowded moment, where one spark or
// number more adds nothing anyone could tell apart; a quiet moment keeps
// them all. The effects turned away are still made and timed by their
// callers, so the fight runs alike.
#pragma once

#include <cstddef>

#include "ember/2d/Node.h"
#include "ember/base/Vector.h"

class ShownAtOnce
{
public:
    explicit ShownAtOnce(std::size_t most) : _most(most) {}

    // Whether `node` may show. Those admitted before count until they have
    // left their parent, been hidden or run all their actions.
    bool admit(ember::Node* node);
    std::size_t showing() const { return _shown.size(); }
    std::size_t most() const { return _most; }

private:
    std::size_t _most;
    ember::Vector<ember::Node*> _shown;
};

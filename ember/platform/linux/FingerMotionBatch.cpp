#include "ember/platform/linux/FingerMotionBatch.h"

#include <algorithm>

#include "ember/platform/GLView.h"

namespace ember {

bool FingerMotionBatch::add(intptr_t id, float x, float y)
{
    if (std::find(_ids.begin(), _ids.end(), id) != _ids.end()) return false;
    _ids.push_back(id);
    _xs.push_back(x);
    _ys.push_back(y);
    return true;
}

void FingerMotionBatch::flush(GLView& view)
{
    if (_ids.empty()) return;
    view.handleTouchesMove(static_cast<int>(_ids.size()), _ids.data(), _xs.data(), _ys.data());
    _ids.clear();
    _xs.clear();
    _ys.clear();
}

} // namespace ember

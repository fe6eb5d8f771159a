#pragma once

namespace ember::detail {

// The create pattern for actions: `object` comes from a non-throwing new; on
// a successful init it is autoreleased, otherwise deleted.
template <typename T, typename Init>
T* finishCreate(T* object, Init&& init)
{
    if (object && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace ember::detail

#include "ember/base/Ref.h"

#include <cassert>

#include "ember/base/AutoreleasePool.h"
#include "ember/base/ScriptHooks.h"

namespace ember {

namespace {
// Ids are handed out from 1 and never reused; objects live on the main thread.
uint32_t g_lastObjectId = 0;
} // namespace

Ref::Ref()
    : _objectId(++g_lastObjectId)
{
}

Ref::~Ref()
{
    ScriptEngineManager::onRefDestroyed(this, _scriptId);
}

void Ref::release()
{
    // An unbalanced release is a caller's fault; catch it where it happens
    // instead of deleting the object twice later on.
    assert(_referenceCount > 0 && "Ref::release on an object with no references left");
    if (_referenceCount == 0) return;
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace ember

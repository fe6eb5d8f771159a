#include "ember/base/AutoreleasePool.h"

#include <algorithm>
#include <new>

#include "ember/base/Ref.h"

namespace ember {

namespace {
PoolManager* g_poolManager = nullptr;
} // namespace

AutoreleasePool::AutoreleasePool(std::string name)
    : _name(std::move(name))
{
    _managedObjects.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::clear()
{
    // Swap the list out first: releases may autorelease more objects, and
    // those belong to the next clear.
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjects);
    for (Ref* object : releasing) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

PoolManager* PoolManager::getInstance()
{
    if (!g_poolManager) {
        // Stored before the first pool is made: the pool's constructor asks
        // for the manager again to push itself.
        g_poolManager = new (std::nothrow) PoolManager();
        if (g_poolManager) new AutoreleasePool("ember autorelease pool");
    }
    return g_poolManager;
}

void PoolManager::destroyInstance()
{
    delete g_poolManager;
    g_poolManager = nullptr;
}

PoolManager::PoolManager()
{
    _releasePoolStack.reserve(10);
}

PoolManager::~PoolManager()
{
    // Each pool's destructor clears it and pops itself.
    while (!_releasePoolStack.empty()) delete _releasePoolStack.back();
}

bool PoolManager::isObjectInPools(const Ref* object) const
{
    return std::any_of(_releasePoolStack.begin(), _releasePoolStack.end(),
                       [object](const AutoreleasePool* pool) { return pool->contains(object); });
}

} // namespace ember

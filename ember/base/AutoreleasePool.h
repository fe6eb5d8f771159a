#pragma once

#include <string>
#include <vector>

namespace ember {

class Ref;

// Holds one reference per `Ref::autorelease` call until the next `clear`.
class AutoreleasePool
{
public:
    explicit AutoreleasePool(std::string name);
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // No check for duplicates: an object added twice loses two references.
    void addObject(Ref* object) { _managedObjects.push_back(object); }

    // Releases every object once, first added first. Objects autoreleased by
    // those releases wait for the next clear.
    void clear();

    bool contains(const Ref* object) const;
    size_t size() const { return _managedObjects.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

// The stack of pools; the last one is current. The engine only ever uses the
// pool the manager creates for itself.
class PoolManager
{
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return _releasePoolStack.back(); }
    bool isObjectInPools(const Ref* object) const;

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();

    void push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }
    void pop() { _releasePoolStack.pop_back(); }

    std::vector<AutoreleasePool*> _releasePoolStack;
};

} // namespace ember

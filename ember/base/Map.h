/*
 * Hash map that owns one reference to each stored object: retained on insert or copy, released on
 * erase, clear or destruction. Objects must not be null, since retain and release are called on
 * them unchecked.
 */
#pragma once

#include <type_traits>
#include <unordered_map>

#include "ember/base/Ref.h"

namespace ember {

// A hash map from keys to engine objects holding one reference per entry.
template <class K, class V>
class Map
{
    // The conversion needs the full class, so a forward declaration of the object type is not
    // enough where the map is instantiated.
    static_assert(std::is_convertible_v<V, const Ref*>, "Map holds pointers to Ref-derived objects");

public:
    using iterator = typename std::unordered_map<K, V>::iterator;
    using const_iterator = typename std::unordered_map<K, V>::const_iterator;

    Map() = default;
    ~Map() { clear(); }

    Map(const Map& other)
        : _data(other._data)
    {
        // Copying the data copies only pointers; this adds the new map's own references.
        for (auto& entry : _data) entry.second->retain();
    }

    Map& operator=(const Map& other)
    {
        if (this != &other) {
            // Retaining before clearing keeps shared objects alive: one held by just these two
            // maps goes from 2 to 3, then back to 2.
            for (auto& entry : other._data) entry.second->retain();
            clear();
            _data = other._data;
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }

    V at(const K& key) const
    {
        // A missing key gives null and adds no entry.
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return _data.find(key); }

    // Retains first, so inserting the object already under `key` keeps it alive.
    void insert(const K& key, V object)
    {
        object->retain();
        // emplace does not overwrite, so an old entry under this key has to go first.
        erase(key);
        _data.emplace(key, object);
    }

    // Returns 1 when the key was present (its object released), else 0.
    size_t erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end()) return 0;
        it->second->release();
        _data.erase(it);
        return 1;
    }

    iterator erase(const_iterator position)
    {
        position->second->release();
        // Returns the next entry, so a loop can erase as it goes. The position must not be end().
        return _data.erase(position);
    }

    void clear()
    {
        for (auto& entry : _data) entry.second->release();
        _data.clear();
    }

private:
    std::unordered_map<K, V> _data;
};

} // namespace ember

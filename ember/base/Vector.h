/*
 * Wraps std::vector of pointers so that the list's entries and the objects' reference counts
 * change together. Copies retain, moves hand over the references already held, and removals
 * release; reads, swap and reverse leave the counts alone. The same object may occur several
 * times, with one reference for each occurrence. A pointer being added must not be null, since it
 * is dereferenced at once. Indexes and positions are not range-checked.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "ember/base/Ref.h"

namespace ember {

// An ordered list of engine objects that holds one reference per entry:
// inserting retains, removing releases, destruction releases what is left.
template <class T>
class Vector
{
    static_assert(std::is_convertible_v<T, const Ref*>, "Vector holds pointers to Ref-derived objects");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    explicit Vector(size_t capacity) { _data.reserve(capacity); }
    ~Vector() { clear(); }

    Vector(const Vector& other)
        : _data(other._data)
    {
        // The vector copy above duplicated the pointers alone; each copied entry needs a reference
        // of its own.
        for (T object : _data) object->retain();
    }

    Vector(Vector&& other) noexcept
        : _data(std::move(other._data))
    {
        // Empties the raw list without releasing: the references now belong to this object, and
        // the destructor of `other` must find nothing to release.
        other._data.clear();
    }

    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // These references stand for the pointers copied below, where plain vector assignment
            // retains nothing.
            for (T object : other._data) object->retain();
            clear();
            _data = other._data;
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            // The old entries must be released first; the move below would drop their pointers
            // without releasing them.
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

    size_t size() const { return _data.size(); }
    size_t capacity() const { return _data.capacity(); }
    bool empty() const { return _data.empty(); }
    void reserve(size_t n) { _data.reserve(n); }

    T at(size_t index) const { return _data[index]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }

    // Linear search by pointer: the index of the first match, or -1 when the object is absent.
    ptrdiff_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    bool contains(T object) const { return std::find(_data.begin(), _data.end(), object) != _data.end(); }

    void pushBack(T object)
    {
        // Growth may throw; storing before retaining then leaves the object's count unchanged.
        _data.push_back(object);
        object->retain();
    }

    void insert(size_t index, T object)
    {
        _data.insert(_data.begin() + static_cast<ptrdiff_t>(index), object);
        object->retain();
    }

    void replace(size_t index, T object)
    {
        // Retaining first lets an entry be replaced by the same object: a count of 1 goes to 2 and
        // back to 1 instead of reaching 0.
        object->retain();
        _data[index]->release();
        _data[index] = object;
    }

    void popBack()
    {
        // The entry leaves the list before its release, so a destructor run by release() no longer
        // finds it here.
        T last = _data.back();
        _data.pop_back();
        last->release();
    }

    // Removes the first entry equal to `object`, or every entry with
    // `removeAll`; one release per removed entry.
    void eraseObject(T object, bool removeAll = false)
    {
        for (auto it = _data.begin(); it != _data.end();) {
            if (*it == object) {
                // The later entries shift down and the returned iterator already points at the
                // next one, so it must not advance as well; this way adjacent duplicates are both
                // found.
                it = _data.erase(it);
                object->release();
                if (!removeAll) return;
            } else {
                ++it;
            }
        }
    }

    iterator erase(iterator position)
    {
        (*position)->release();
        return _data.erase(position);
    }

    iterator erase(size_t index) { return erase(_data.begin() + static_cast<ptrdiff_t>(index)); }

    // Releases every element, first to last; the capacity is kept.
    void clear()
    {
        for (T object : _data) object->release();
        _data.clear();
    }

    void swap(size_t a, size_t b) { std::swap(_data[a], _data[b]); }
    void reverse() { std::reverse(_data.begin(), _data.end()); }

private:
    std::vector<T> _data;
};

} // namespace ember

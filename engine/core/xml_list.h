#pragma once
// The lists of a configuration node (its attributes, free values and
// children): owning pointers, like a std::vector<std::unique_ptr<T>>, but
// the first N of them live inside the list itself. Most nodes of a file
// have a handful of items at most, so a tree read from text needs the heap
// for few of its lists, and freeing the tree gives back few blocks.
//
// Iterators are plain pointers to the std::unique_ptr<T> elements, so
// range-for and the standard algorithms work as on a vector. As with a
// vector, any growth moves the elements and invalidates iterators and
// references to them (the objects they point to stay where they are).
// Not copyable: XMLNode copies its items one by one.
//
// A list of a node in a reading's page marks that page at any change, and
// at any access that hands out an item to change (xml_reading_page.h); a
// list's const members never do.
//
// A list the reader grew may hold its items in room of a reading's page
// rather than on the heap; such room goes back to its page, not to the
// heap, when the list moves on from it or goes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "engine/core/xml_reading_page.h"

namespace Orvo {

template <class T, uint32_t N>
class XMLList {
    static_assert(N >= 1, "a list keeps at least one item inside");

public:
    using value_type = std::unique_ptr<T>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using pointer = value_type*;
    using const_pointer = const value_type*;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr uint32_t INLINE_CAPACITY = N;

    XMLList() noexcept {}
    XMLList(XMLList&& other) noexcept {
        other.changing();
        takeFrom(other);
    }
    XMLList& operator=(XMLList&& other) noexcept {
        if (this != &other) {
            changing();
            other.changing();
            // The old items go last: other may belong to one of them.
            XMLList old(std::move(*this));
            takeFrom(other);
        }
        return *this;
    }
    XMLList(const XMLList&) = delete;
    XMLList& operator=(const XMLList&) = delete;
    ~XMLList() {
        destroyRange(items(), size_);
        if (onHeap()) freeRoom(storage_.heap);
    }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_type capacity() const noexcept { return room(); }
    size_type max_size() const noexcept { return MAX_ROOM; }
    // True while the items are kept inside the list.
    bool isInline() const noexcept { return !onHeap(); }

    pointer data() noexcept {
        changing();
        return items();
    }
    const_pointer data() const noexcept { return onHeap() ? storage_.heap : storage_.local; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }
    const_reverse_iterator crend() const noexcept { return rend(); }

    reference operator[](size_type i) noexcept { return data()[i]; }
    const_reference operator[](size_type i) const noexcept { return data()[i]; }
    reference at(size_type i) {
        if (i >= size_) throw std::out_of_range("XMLList::at");
        return data()[i];
    }
    const_reference at(size_type i) const {
        if (i >= size_) throw std::out_of_range("XMLList::at");
        return data()[i];
    }
    reference front() noexcept { return data()[0]; }
    const_reference front() const noexcept { return data()[0]; }
    reference back() noexcept { return data()[size_ - 1]; }
    const_reference back() const noexcept { return data()[size_ - 1]; }

    void push_back(value_type&& item) { emplace_back(std::move(item)); }

    template <class... Args>
    reference emplace_back(Args&&... args) {
        changing();
        return append(std::forward<Args>(args)...);
    }

    iterator insert(const_iterator at, value_type&& item) { return emplace(at, std::move(item)); }

    template <class... Args>
    iterator emplace(const_iterator at, Args&&... args) {
        const size_type index = static_cast<size_type>(at - begin());
        emplace_back(std::forward<Args>(args)...);
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }

    void pop_back() noexcept {
        changing();
        --size_;
        items()[size_].~value_type();
    }

    // The erased items are deleted; the items after them move up.
    iterator erase(const_iterator at) noexcept { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last) noexcept {
        const iterator from = begin() + (first - begin());
        const iterator to = begin() + (last - begin());
        if (from != to) {
            const iterator kept = std::move(to, end(), from);
            const size_type gone = static_cast<size_type>(end() - kept);
            destroyRange(kept, gone);
            size_ -= static_cast<uint32_t>(gone);
        }
        return from;
    }

    // Deletes every item; the room stays, as with a vector.
    void clear() noexcept {
        changing();
        destroyRange(items(), size_);
        size_ = 0;
    }

    void reserve(size_type count) {
        changing();
        if (count > room()) reallocate(count);
    }

    // New places hold null.
    void resize(size_type count) {
        changing();
        if (count <= size_) {
            erase(begin() + count, end());
            return;
        }
        reserve(count);
        for (pointer p = items() + size_, stop = items() + count; p != stop; ++p)
            ::new (static_cast<void*>(p)) value_type();
        size_ = static_cast<uint32_t>(count);
    }

    void swap(XMLList& other) noexcept {
        changing();
        other.changing();
        XMLList held(std::move(other));
        other.takeFrom(*this);
        takeFrom(held);
    }

private:
    friend class XMLTreeAccess;

    // The top bit of capacity_: the list lies in a reading's page. The
    // next: the items lie in room taken from a reading's page.
    static constexpr uint32_t PLACED = 0x8000'0000u;
    static constexpr uint32_t PAGE_ROOM = 0x4000'0000u;
    static constexpr uint32_t MAX_ROOM = PAGE_ROOM - 1;

    uint32_t room() const noexcept { return capacity_ & MAX_ROOM; }
    bool onHeap() const noexcept { return room() != N; }
    pointer items() noexcept { return onHeap() ? storage_.heap : storage_.local; }
    bool inPageRoom() const noexcept { return (capacity_ & PAGE_ROOM) != 0; }
    void freeRoom(pointer room) const noexcept {
        if (inPageRoom()) {
            releaseXMLPageRoom(room);
        } else {
            ::operator delete(room);
        }
    }
    void changing() const noexcept {
        if (capacity_ & PLACED) markXMLReadingPage(this);
    }

    template <class... Args>
    reference append(Args&&... args) {
        if (size_ == room()) {
            // The new item is made in the new room before the others move
            // there: the arguments may refer to an item of this list, and a
            // failed allocation leaves them untouched, as a vector would.
            const size_type count = grownCapacity(size_ + 1);
            auto* fresh = static_cast<pointer>(::operator new(count * sizeof(value_type)));
            ::new (static_cast<void*>(fresh + size_)) value_type(std::forward<Args>(args)...);
            moveTo(fresh, count);
            return items()[size_++];
        }
        return *::new (static_cast<void*>(items() + size_++)) value_type(std::forward<Args>(args)...);
    }

    size_type grownCapacity(size_type needed) const {
        if (needed > max_size()) throw std::length_error("XMLList");
        const size_type doubled = std::min<size_type>(size_type(room()) * 2, max_size());
        return std::max<size_type>({doubled, needed, 4});
    }

    static void destroyRange(pointer first, size_type count) noexcept {
        for (size_type i = 0; i < count; ++i) first[i].~value_type();
    }

    // Moves the items to heap room for count (> N) items.
    void reallocate(size_type count) {
        if (count > max_size()) throw std::length_error("XMLList");
        moveTo(static_cast<pointer>(::operator new(count * sizeof(value_type))), count);
    }

    // Moves the items into room (from the heap, for count > N items) and
    // keeps it as the list's storage.
    void moveTo(pointer fresh, size_type count) noexcept {
        if (pointer left = moveToRoom(fresh, count, false)) releaseXMLPageRoom(left);
    }

    // The same with room from the heap or (inPage) from a reading's page.
    // The room left behind goes back to the heap; room of a page left
    // behind is returned instead, for the caller to give back.
    pointer moveToRoom(pointer fresh, size_type count, bool inPage) noexcept {
        const pointer old = items();
        for (uint32_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(fresh + i)) value_type(std::move(old[i]));
            old[i].~value_type();
        }
        pointer left = nullptr;
        if (onHeap()) {
            if (inPageRoom()) {
                left = old;
            } else {
                ::operator delete(old);
            }
        }
        storage_.heap = fresh;
        capacity_ = (capacity_ & PLACED) | (inPage ? PAGE_ROOM : 0) | static_cast<uint32_t>(count);
        return left;
    }

    // This list is empty and holds no room of its own; other ends up empty.
    // The PLACED bits stay with their lists, the PAGE_ROOM bit goes with
    // its room.
    void takeFrom(XMLList& other) noexcept {
        if (other.onHeap()) {
            storage_.heap = other.storage_.heap;
            capacity_ = (capacity_ & PLACED) | (other.capacity_ & PAGE_ROOM) | other.room();
            size_ = other.size_;
            other.capacity_ = (other.capacity_ & PLACED) | N;
            other.size_ = 0;
            return;
        }
        capacity_ = (capacity_ & PLACED) | N;
        for (uint32_t i = 0; i < other.size_; ++i) {
            ::new (static_cast<void*>(storage_.local + i)) value_type(std::move(other.storage_.local[i]));
            other.storage_.local[i].~value_type();
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    union Storage {
        Storage() noexcept {}
        ~Storage() {}
        pointer heap;
        value_type local[N];
    };

    uint32_t size_ = 0;
    uint32_t capacity_ = N;  // N while inside, more once on the heap; and PLACED, PAGE_ROOM
    Storage storage_;
};

}  // namespace Orvo

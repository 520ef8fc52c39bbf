#pragma once
// An owning handle to a reference-counted engine object (anything with
// addRef() and release(), such as NamedObject): copying takes a reference,
// destruction gives it back, so shared ownership shows in the type instead
// of in hand-written addRef/release pairs.
#include <cstddef>
#include <utility>
#include <vector>

namespace Orvo {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Shares object: takes a reference of its own.
    explicit Ref(T* object) : object_(object) {
        if (object_) object_->addRef();
    }
    // Takes over a reference the caller already holds, such as the one a
    // newly made object starts with.
    static Ref adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }

    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    // Gives the reference back; the object may be gone afterwards.
    void reset() {
        if (T* object = std::exchange(object_, nullptr)) object->release();
    }
    // Hands the reference to the caller, who must release it.
    [[nodiscard]] T* detach() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.object_ == b.object_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.object_ == nullptr; }

private:
    T* object_ = nullptr;
};

// A new object owned by the returned handle alone.
template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

// A list that holds one reference to each of its objects, for owners that
// hand the list out as plain pointers (const std::vector<T*>&): the list
// takes a reference for every object it gains and gives it back when the
// object leaves, so no caller writes addRef or release for it.
template <class T>
class RefList {
public:
    RefList() = default;
    RefList(const RefList& other) : items_(other.items_) {
        for (T* object : items_) object->addRef();
    }
    RefList(RefList&& other) noexcept : items_(std::move(other.items_)) { other.items_.clear(); }
    // The new objects are taken before the old ones go, so assigning a list
    // that shares objects with this one keeps them alive.
    RefList& operator=(RefList other) noexcept {
        items_.swap(other.items_);
        return *this;
    }
    ~RefList() { clear(); }

    // Appends object (not null), which the list then shares.
    void push_back(Ref<T> object) { items_.push_back(object.detach()); }
    // Lets go of every entry of object; it may be gone afterwards.
    void erase(T* object) {
        std::size_t kept = 0;
        std::size_t dropped = 0;
        for (T* item : items_) {
            if (item == object) {
                ++dropped;
            } else {
                items_[kept++] = item;
            }
        }
        items_.resize(kept);
        for (; dropped > 0; --dropped) object->release();
    }
    // Gives back every reference; objects may be gone afterwards.
    void clear() {
        std::vector<T*> old;
        old.swap(items_);
        for (T* object : old) object->release();
    }

    const std::vector<T*>& items() const { return items_; }
    operator const std::vector<T*>&() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](std::size_t index) const { return items_[index]; }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
};

}  // namespace Orvo

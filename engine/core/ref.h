#pragma once
// An owning handle to a reference-counted engine object (anything with
// addRef() and release(), such as NamedObject): copying takes a reference,
// destruction gives it back, so shared ownership shows in the type instead
// of in hand-written addRef/release pairs.
#include <cstddef>
#include <utility>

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

}  // namespace Orvo

// A value that most objects of a class never set, kept out of the object.
//
// Objects loaded by the hundred thousand (the lines of a large query) carry
// fields that few of them use: a unit of measure, the Other texts, a link
// to another transaction, a handler. Boxed<T> holds such a value on the
// heap, made on its first change; until then it costs one pointer and
// reads as T's default. It copies like the value it holds.
#pragma once

#include <memory>

namespace quadrel {

template <class T>
class Boxed {
public:
    Boxed() noexcept = default;
    Boxed(const Boxed& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;

    // The value; T's default while none was set.
    const T& Get() const noexcept { return value_ ? *value_ : Default(); }
    // The value to change, made when there is none.
    T& Edit() {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }

private:
    static const T& Default() noexcept {
        static const T value{};
        return value;
    }
    std::unique_ptr<T> value_;
};

}  // namespace quadrel

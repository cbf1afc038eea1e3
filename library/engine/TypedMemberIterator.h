// Walking a collection's members as their own class.
//
// The list and transaction collection templates keep their members as
// pointers to the engine's base object; a typed collection hands them out as
// its own class T. This iterator does that cast for range-for.
#pragma once

#include <memory>

namespace quadrel {

template <class T, class StoreIterator>
class TypedMemberIterator {
public:
    explicit TypedMemberIterator(StoreIterator it) : it_(it) {}
    std::shared_ptr<T> operator*() const { return std::static_pointer_cast<T>(*it_); }
    TypedMemberIterator& operator++() {
        ++it_;
        return *this;
    }
    bool operator==(const TypedMemberIterator& o) const { return it_ == o.it_; }
    bool operator!=(const TypedMemberIterator& o) const { return it_ != o.it_; }

private:
    StoreIterator it_;
};

}  // namespace quadrel

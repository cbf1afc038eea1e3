// The types the list engine's field tables name, and the caller's UserData.
//
// A field row may point at text, numbers, dates, list references and the
// UserData value every library object carries; this header declares the
// classes a table names without needing their definitions, and defines
// UserDataValue, which list objects, list references and transactions all
// hold.
#pragma once

#include <memory>
#include <string>
#include <variant>

namespace quadrel {
class xmlBldr;
class yxListObjectRef;
class yxListObjectRefs;

// The value a caller attaches to an object (UserData): nothing, a text, a
// number, or an object held by reference (shared, never copied). Only a
// text or a number has a text form; that is what the library's own record
// writes and what its parser reads back (as text).
//
// Every object, line, reference and address carries one and nearly all
// stay empty, so an empty value is one null pointer and a set one lives on
// the heap; copies copy the value.
class UserDataValue {
public:
    UserDataValue() noexcept = default;
    explicit UserDataValue(std::string text) : value_(std::make_unique<Value>(std::move(text))) {}
    explicit UserDataValue(double number) : value_(std::make_unique<Value>(number)) {}
    explicit UserDataValue(std::shared_ptr<void> object) : value_(std::make_unique<Value>(std::move(object))) {}
    UserDataValue(const UserDataValue& other)
        : value_(other.value_ ? std::make_unique<Value>(*other.value_) : nullptr) {}
    UserDataValue(UserDataValue&&) noexcept = default;
    UserDataValue& operator=(const UserDataValue& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<Value>(*other.value_) : nullptr;
        return *this;
    }
    UserDataValue& operator=(UserDataValue&&) noexcept = default;

    bool IsEmpty() const noexcept { return !value_; }
    bool IsObject() const noexcept { return value_ && std::holds_alternative<std::shared_ptr<void>>(*value_); }
    // True when the value has a text form (neither empty nor an object).
    bool HasText() const noexcept { return !IsEmpty() && !IsObject(); }
    // The text form; empty for nothing and for an object.
    std::string Text() const;
    // The object held; null unless IsObject.
    std::shared_ptr<void> Object() const;

private:
    using Value = std::variant<std::string, double, std::shared_ptr<void>>;
    std::unique_ptr<Value> value_;  // none: nothing
};

}  // namespace quadrel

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
class UserDataValue {
public:
    UserDataValue() = default;
    explicit UserDataValue(std::string text) : value_(std::move(text)) {}
    explicit UserDataValue(double number) : value_(number) {}
    explicit UserDataValue(std::shared_ptr<void> object) : value_(std::move(object)) {}

    bool IsEmpty() const noexcept { return std::holds_alternative<std::monostate>(value_); }
    bool IsObject() const noexcept { return std::holds_alternative<std::shared_ptr<void>>(value_); }
    // True when the value has a text form (neither empty nor an object).
    bool HasText() const noexcept { return !IsEmpty() && !IsObject(); }
    // The text form; empty for nothing and for an object.
    std::string Text() const;
    // The object held; null unless IsObject.
    std::shared_ptr<void> Object() const;

private:
    std::variant<std::monostate, std::string, double, std::shared_ptr<void>> value_;
};

}  // namespace quadrel

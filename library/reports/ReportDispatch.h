// Reading report rows and cells by member name.
//
// A client that does not bind to the report classes (the exporter walks a
// report's rows this way) asks a row for "RowType", "Text" or "Columns", the
// cells for "Count" and "Item", and a cell for "ID" and "Text", by name at
// run time. Every row, cell list and cell answers through this interface; a
// name it does not have raises the platform's "Object doesn't support this
// property or method" (438), naming the member.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quadrel {

class yxDispatch;

// What a member read by name gives: a number, a text or an object.
using DispatchValue = std::variant<std::monostate, std::int64_t, std::string, std::shared_ptr<yxDispatch>>;

class yxDispatch {
public:
    virtual ~yxDispatch() = default;
    // The member `member`; `index` is the argument of an indexed member
    // ("Item"). Raises 438 for a name the object does not have.
    virtual DispatchValue Get(std::string_view member, std::optional<long> index = std::nullopt) = 0;
};

// The platform's number for a member an object does not have.
inline constexpr std::uint32_t kMemberNotSupported = 0x800A01B6;

// Raises 438 from `source` for `member`.
[[noreturn]] void RaiseMemberNotSupported(std::string_view source, std::string_view member);

}  // namespace quadrel

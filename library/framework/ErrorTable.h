// The library's error numbers as one table, and the way to raise them.
//
// Every number the library raises or records is a row of ErrorTable.def:
// its number, whether it is raised or recorded, its fixed source or field
// and its text. Classes name a row (ErrorId::NameInUse) instead of spelling
// numbers and texts again, so a text is written once and a test can walk
// every row. ywEnumErrors keeps the five named numbers of the programming
// interface.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/error/Error.h"

namespace quadrel {

enum class ErrorUse : std::uint8_t { Raised, Recorded, Both };

enum class ErrorId : std::uint16_t {
#define QUADREL_ERROR(name, number, use, where, text) name,
#include "library/framework/ErrorTable.def"
};

struct ErrorRow {
    ErrorId id;
    std::string_view name;
    std::uint32_t number;
    ErrorUse use;
    std::string_view where;  // fixed source (raised) or field (recorded); empty: the caller's
    std::string_view text;   // empty: the caller's; "{}" marks a name to fill in
};

inline constexpr ErrorRow kErrorTable[] = {
#define QUADREL_ERROR(name, number, use, where, text) \
    {ErrorId::name, #name, number, ErrorUse::use, where, text},
#include "library/framework/ErrorTable.def"
};

// The named error numbers of the programming interface.
enum ywEnumErrors : std::uint32_t {
    qErrorValidateFailed = 0x800403F3,
    qErrorBadAccount = 0x800403F6,
    qErrorAccountRequired = 0x8004070C,
    qErrorNeedCustomer = 0x8004070D,
    qErrorNeedVendor = 0x8004070E,
};

constexpr const ErrorRow& ErrorDetails(ErrorId id) noexcept {
    return kErrorTable[static_cast<std::size_t>(id)];
}
constexpr std::uint32_t ErrorNumber(ErrorId id) noexcept { return ErrorDetails(id).number; }
constexpr std::span<const ErrorRow> ErrorTable() noexcept { return kErrorTable; }

// The row's text with "{}" replaced by `name` (the text as it stands when it
// has no place for one).
std::string ErrorText(ErrorId id, std::string_view name = {});

// The error of a row: the table's source and text, or the caller's where the
// table leaves them open.
Error MakeError(ErrorId id);
Error MakeError(ErrorId id, std::string source);
Error MakeError(ErrorId id, std::string source, std::string description);

[[noreturn]] void Raise(ErrorId id);
[[noreturn]] void Raise(ErrorId id, std::string source);
[[noreturn]] void Raise(ErrorId id, std::string source, std::string description);

// The platform's conversion failures ("Type mismatch", "Overflow") with a
// description naming the value that failed.
Error TypeMismatch(std::string_view what);
Error Overflow(std::string_view what);

}  // namespace quadrel

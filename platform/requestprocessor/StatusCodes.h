// QuickBooks' statuses of a response (the statusCode of each response
// element), named once: StatusCodes.def holds the table. Code compares and
// sets a status by its name here (qb_status::kNameInUse), never by its
// number; `layercheck --codes` finds a raw one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace platform::qb_status {

#define QUICKBOOKS_STATUS(name, code, meaning) inline constexpr std::int32_t k##name = code;
#include "platform/requestprocessor/StatusCodes.def"
#undef QUICKBOOKS_STATUS

// The severity QuickBooks gives a status by its range, unless it answers
// one of its own: "Info" below kFirstWarning, "Warn" below kFirstError,
// "Error" from there on. A status from kFirstError on is a refusal.
inline constexpr std::int32_t kFirstWarning = 500;
inline constexpr std::int32_t kFirstError = 1000;

struct StatusRow {
    std::string_view name;  // "NameInUse"
    std::int32_t code;
    std::string_view meaning;
};

inline constexpr StatusRow kStatuses[] = {
#define QUICKBOOKS_STATUS(name, code, meaning) {#name, code, meaning},
#include "platform/requestprocessor/StatusCodes.def"
#undef QUICKBOOKS_STATUS
};

// One name a code, in the order of the codes.
constexpr bool CodesAscend() {
    for (std::size_t at = 1; at < std::size(kStatuses); ++at) {
        if (kStatuses[at - 1].code >= kStatuses[at].code) return false;
    }
    return true;
}
static_assert(CodesAscend(), "StatusCodes.def: one row a code, in the order of the codes");

}  // namespace platform::qb_status

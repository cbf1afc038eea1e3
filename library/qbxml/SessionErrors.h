// Failures of the session layer that are not rows of the library's error
// table: the platform's "object not set" (a send without a request
// processor, a company getter without a company root) and the status a send
// records for a response that cannot be read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error/Error.h"

namespace quadrel {

// The platform's number for an object reference that is not set (error 91).
inline constexpr std::uint32_t kObjectNotSet = 0x800A005B;

// The status number of a response that could not be loaded or carries no
// status (the library-error number, 0x800403EB).
inline constexpr std::uint32_t kResponseUnreadable = 0x800403EB;

// Raises the missing-object error; `what` names the missing object.
[[noreturn]] inline void RaiseObjectNotSet(std::string_view source, std::string_view what) {
    throw Error(kObjectNotSet, std::string(source),
                "Object variable or With block variable not set: " + std::string(what));
}

}  // namespace quadrel

// Session tickets: 128 bits from the system's random generator, written as
// 32 hexadecimal digits, and compared in constant time.
#pragma once

#include <string>
#include <string_view>

namespace webconnector {

// A new ticket. Raises std::runtime_error when the generator fails.
std::string NewTicket();
// Whether `given` is `expected`, in time that does not depend on where
// they differ. An empty `expected` matches nothing.
bool SameTicket(std::string_view given, std::string_view expected);

}  // namespace webconnector

// The one exception type of the library.
//
// Every failure the library raises reaches its caller as a quadrel::Error:
// a 32-bit number as documented (0x80040000 plus a code for the library's
// own errors, the request processor's and the platform's numbers passed
// through), the source that names the class or area, and a description.
// Failures of the platform layers (files, databases, parsing) are mapped to
// such errors where they cross into the library.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quadrel {

class Error : public std::runtime_error {
public:
    Error(std::uint32_t number, std::string source, std::string description);

    // The number as documented (0x800403E8 and so on).
    std::uint32_t Number() const noexcept { return number_; }
    // The same number as a signed 32-bit value, the way a message prints it.
    std::int32_t SignedNumber() const noexcept { return static_cast<std::int32_t>(number_); }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }

private:
    std::uint32_t number_;
    std::string source_;
    std::string description_;
};

// Numbers of the platform's own failures, kept as a COM client saw them.
namespace platform_errors {
inline constexpr std::uint32_t kInvalidProcedureCall = 0x800A0005;  // unknown key
inline constexpr std::uint32_t kOverflow = 0x800A0006;
inline constexpr std::uint32_t kSubscriptOutOfRange = 0x800A0009;    // bad position
inline constexpr std::uint32_t kTypeMismatch = 0x800A000D;           // conversion
inline constexpr std::uint32_t kFileNotFound = 0x800A0035;
inline constexpr std::uint32_t kPathFileAccess = 0x800A004B;
inline constexpr std::uint32_t kDuplicateKey = 0x800A01C9;
}  // namespace platform_errors

}  // namespace quadrel

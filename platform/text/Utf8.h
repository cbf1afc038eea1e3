// Checking that text arriving in parts is UTF-8.
//
// A body read as it arrives comes in parts cut anywhere, also inside a
// character; Utf8Validator is fed the parts in order and says, at any time,
// whether what it was fed can still be well-formed UTF-8, and at the end
// whether it is. Well-formed as Unicode defines it: no overlong forms, no
// surrogates, nothing beyond U+10FFFF, no character cut short at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class Utf8Validator {
public:
    // The next bytes; false once the text so far is not UTF-8 (and from then on).
    bool Add(std::string_view bytes) noexcept;
    // True when everything fed is UTF-8 and no character was left cut short.
    bool Finish() const noexcept { return !failed_ && pending_ == 0; }
    bool Failed() const noexcept { return failed_; }
    // Where in everything fed the first byte that cannot be UTF-8 stands
    // (the byte that shows a character cut short); meaningful once Failed().
    std::uint64_t FailedAt() const noexcept { return failed_at_; }

private:
    std::uint64_t offset_ = 0;      // the bytes fed before the part being read
    std::uint64_t failed_at_ = 0;
    unsigned pending_ = 0;          // continuation bytes still to come
    unsigned char low_ = 0x80;      // the range the next continuation byte must lie in
    unsigned char high_ = 0xBF;
    bool failed_ = false;
};

}  // namespace platform

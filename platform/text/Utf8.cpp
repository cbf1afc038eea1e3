// The UTF-8 check of text in parts.
#include "platform/text/Utf8.h"

#include <cstring>

namespace platform {
namespace {

// Whether eight bytes are all ASCII.
bool Ascii8(const unsigned char* at) noexcept {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

}  // namespace

bool Utf8Validator::Add(std::string_view bytes) noexcept {
    if (failed_) return false;
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const unsigned char* at = begin;
    while (at < end) {
        const unsigned char byte = *at;
        if (pending_ > 0) {
            if (byte < low_ || byte > high_) {
                failed_ = true;
                failed_at_ = offset_ + static_cast<std::uint64_t>(at - begin);
                return false;
            }
            --pending_;
            low_ = 0x80;
            high_ = 0xBF;
            ++at;
            continue;
        }
        if (byte < 0x80) {
            ++at;
            while (end - at >= 8 && Ascii8(at)) at += 8;
            continue;
        }
        // The lead byte of a sequence and the range of its second byte
        // (Unicode's table of well-formed byte sequences).
        if (byte >= 0xC2 && byte <= 0xDF) {
            pending_ = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            pending_ = 2;
            if (byte == 0xE0) low_ = 0xA0;         // no overlong forms
            if (byte == 0xED) high_ = 0x9F;        // no surrogates
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            pending_ = 3;
            if (byte == 0xF0) low_ = 0x90;         // no overlong forms
            if (byte == 0xF4) high_ = 0x8F;        // nothing beyond U+10FFFF
        } else {
            failed_ = true;
            failed_at_ = offset_ + static_cast<std::uint64_t>(at - begin);
            return false;
        }
        ++at;
    }
    offset_ += bytes.size();
    return true;
}

}  // namespace platform

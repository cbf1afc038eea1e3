// Case folding for keys and switch names.
#include "platform/text/CaseFold.h"

#include <cstdint>

namespace platform {
namespace {

// The folded bytes of a text, one at a time, in order.
class FoldedBytes {
public:
    explicit FoldedBytes(std::string_view text) noexcept : text_(text) {}

    bool Done() const noexcept { return at_ >= text_.size(); }
    unsigned char Next() noexcept {
        const auto c = static_cast<unsigned char>(text_[at_++]);
        if (after_c3_) {
            // U+00C0..U+00DE are C3 80..C3 9E; U+00D7 (multiplication sign) stays.
            after_c3_ = false;
            return c >= 0x80 && c <= 0x9E && c != 0x97 ? static_cast<unsigned char>(c + 0x20) : c;
        }
        if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + ('a' - 'A'));
        after_c3_ = c == 0xC3 && at_ < text_.size();
        return c;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool after_c3_ = false;  // the byte before was a C3 lead byte
};

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (FoldedBytes bytes(text); !bytes.Done();) out.push_back(static_cast<char>(bytes.Next()));
    return out;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    bool afterC3 = false;
    for (char& byte : out) {
        const auto c = static_cast<unsigned char>(byte);
        if (afterC3) {
            // U+00E0..U+00FE are C3 A0..C3 BE; U+00F7 (division sign) stays.
            if (c >= 0xA0 && c <= 0xBE && c != 0xB7) byte = static_cast<char>(c - 0x20);
            afterC3 = false;
            continue;
        }
        if (c >= 'a' && c <= 'z') byte = static_cast<char>(c - ('a' - 'A'));
        afterC3 = c == 0xC3;
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    FoldedBytes left(a), right(b);
    while (!left.Done()) {
        if (left.Next() != right.Next()) return false;
    }
    return true;
}

std::size_t FoldedHash(std::string_view text) noexcept {
    // FNV-1a over the folded bytes.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (FoldedBytes bytes(text); !bytes.Done();) {
        hash ^= bytes.Next();
        hash *= 0x100000001b3ULL;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    return FoldCase(text).find(FoldCase(part)) != std::string::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace platform

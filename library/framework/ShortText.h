// A text that is most often short, held in the object that carries it.
//
// The id QuickBooks gives each line of a transaction ("2A-1071508227") is
// read for every line of a large query and seldom longer than a dozen
// characters. A std::string takes 32 bytes for it; a ShortText takes 16:
// up to 15 characters in place, a longer text in an allocation of its own
// (its pointer and length in the same 16 bytes). It copies like the text
// it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quadrel {

class ShortText {
public:
    static constexpr std::size_t kInPlace = 15;

    ShortText() noexcept = default;
    explicit ShortText(std::string_view text) { Assign(text); }
    ShortText(const ShortText& other) { Assign(other.View()); }
    ShortText(ShortText&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.bytes_[kTag] = 0;
    }
    ShortText& operator=(const ShortText& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    ShortText& operator=(ShortText&& other) noexcept {
        if (this != &other) {
            Free();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.bytes_[kTag] = 0;
        }
        return *this;
    }
    ~ShortText() { Free(); }

    void Assign(std::string_view text) {
        Free();
        if (text.size() <= kInPlace) {
            if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
            bytes_[kTag] = static_cast<char>(text.size());
            return;
        }
        char* const data = new char[text.size()];
        std::memcpy(data, text.data(), text.size());
        const auto size = static_cast<std::uint32_t>(text.size());
        std::memcpy(bytes_, &data, sizeof data);
        std::memcpy(bytes_ + sizeof data, &size, sizeof size);
        bytes_[kTag] = kOnHeap;
    }
    ShortText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    std::string_view View() const noexcept {
        if (!OnHeap()) return {bytes_, static_cast<std::size_t>(bytes_[kTag])};
        return {HeapData(), HeapSize()};
    }
    bool empty() const noexcept { return bytes_[kTag] == 0; }
    friend bool operator==(const ShortText& a, const ShortText& b) noexcept { return a.View() == b.View(); }

private:
    static constexpr std::size_t kTag = 15;  // the length in place, or kOnHeap
    static constexpr char kOnHeap = static_cast<char>(0x80);

    bool OnHeap() const noexcept { return bytes_[kTag] == kOnHeap; }
    char* HeapData() const noexcept {
        char* data = nullptr;
        std::memcpy(&data, bytes_, sizeof data);
        return data;
    }
    std::uint32_t HeapSize() const noexcept {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
        return size;
    }
    void Free() noexcept {
        if (OnHeap()) delete[] HeapData();
        bytes_[kTag] = 0;
    }

    char bytes_[16] = {};
};

}  // namespace quadrel

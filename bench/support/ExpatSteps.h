// Feeding a text to expat as a stream reads it, the floor the benchmarks
// measure the library's parse against.
#pragma once

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quadrel::bench {

// Parses `text` with `parser` in steps of 64 kB, then ends the document;
// false when expat refused it. Given the whole text in one call, expat
// would take a copy of it.
inline bool ParseInSteps(XML_Parser parser, std::string_view text) {
    constexpr std::size_t kStep = 64 * 1024;
    for (std::size_t at = 0; at < text.size(); at += kStep) {
        const std::size_t size = std::min(kStep, text.size() - at);
        if (XML_Parse(parser, text.data() + at, static_cast<int>(size), XML_FALSE) != XML_STATUS_OK) return false;
    }
    return XML_Parse(parser, "", 0, XML_TRUE) == XML_STATUS_OK;
}

}  // namespace quadrel::bench

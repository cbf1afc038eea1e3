// A choice in words, as messages name what a value may be: "A, B or C".
#pragma once

#include <string>
#include <vector>

namespace platform {

inline std::string Alternatives(const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += i + 1 == values.size() ? " or " : ", ";
        text += values[i];
    }
    return text;
}

}  // namespace platform

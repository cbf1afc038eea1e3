// Name and version of the object library.
#pragma once

#include <string_view>

namespace quadrel {

inline constexpr std::string_view kLibraryName = "Quadrel60TSY5";
inline constexpr std::string_view kTypeLibraryName = "Quadrel60";

// The library's version as "major.minor.revision".
std::string_view LibraryVersion() noexcept;

}  // namespace quadrel

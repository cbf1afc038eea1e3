// Name and version of the object library.
#include "library/LibraryInfo.h"

namespace quadrel {

std::string_view LibraryVersion() noexcept { return "5.0.5"; }

}  // namespace quadrel

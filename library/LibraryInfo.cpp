// Name and version of the object library.
#include "library/LibraryInfo.h"

namespace quadrel {

std::string_view LibraryVersion() noexcept { return "6.2.3"; }

}  // namespace quadrel

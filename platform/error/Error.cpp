// The library's exception type.
#include "platform/error/Error.h"

#include <utility>

namespace quadrel {

// The base class copies the description before the member takes it by move, so what() and
// Description() agree.
Error::Error(std::uint32_t number, std::string source, std::string description)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

}  // namespace quadrel

// The readers of this build, by the names the retrieval driver's dispatch
// table gives them. An export type whose reader is not here is refused by
// the driver with a message, never retrieved as empty.
#pragma once

#include <span>

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

std::span<const ReaderEntry> BuiltReaders();

}  // namespace tessaly::readers

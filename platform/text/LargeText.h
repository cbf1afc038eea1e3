// Room for a large text: a response of hundreds of megabytes is written
// into room reserved once, and for room that large the system is asked for
// large pages, so that the first write to each part of it costs one fault
// per two megabytes instead of one per four kilobytes (most of the time of
// writing such a text is otherwise spent in those faults).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reserves room for `size` characters in `text` (what it holds is kept).
void ReserveLargeText(std::string& text, std::size_t size);

}  // namespace platform

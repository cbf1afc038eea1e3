// Numbers and texts of the request processor's own failures, as a COM
// client saw them (ProcessorErrors.def holds the table), and the raise
// helper every processor uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace processor_errors {
#define PROCESSOR_ERROR(name, number, text)          \
    inline constexpr std::uint32_t k##name = number; \
    inline constexpr std::string_view k##name##Text = text;
#include "platform/requestprocessor/ProcessorErrors.def"
#undef PROCESSOR_ERROR
}  // namespace processor_errors

// The documented description of a processor error number; empty when the
// number is not one of the table's.
std::string_view ProcessorErrorText(std::uint32_t number);

// Raises quadrel::Error with the number, the source and the table's text,
// followed by `detail` (after a blank) when it is not empty.
[[noreturn]] void RaiseProcessorError(std::uint32_t number, std::string_view source,
                                      std::string_view detail = {});

// What a processor raises for a session begun (or a request sent) before its
// connection was opened: kCouldNotStartQuickBooks, its text followed by why.
[[noreturn]] void RaiseConnectionNotOpen(std::string_view source);

}  // namespace platform

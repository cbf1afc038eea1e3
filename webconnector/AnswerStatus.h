// Whether QuickBooks refused a request of a message set, read from the
// openings of the responses in the answer's text: the first response whose
// statusSeverity is "Error". The bridge reads it from the head of each
// answer (kAnswerHead), where a message set of one request has its only
// response's opening (every page of a query is one), so that a refusal
// inside QuickBooks' answer is the program's failure as a failed exchange
// is. Implemented beside the scan of the answers' markup (QueryPages.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace webconnector {

struct Refusal {
    std::string response;  // "InvoiceQueryRs"
    std::string code;      // statusCode
    std::string message;   // statusMessage, its references resolved
};

// How much of an answer's text is read for its refusal.
inline constexpr std::size_t kAnswerHead = std::size_t{64} << 10;

// The first refused response whose opening lies within `answer` (an
// answer's text from its start, whole or cut).
std::optional<Refusal> RefusalIn(std::string_view answer);

// What the update is told of a refusal: the program's failure.
std::string RefusalText(const Refusal& refusal);

// Whether `refusal` answers `request` as the end of an iteration:
// QuickBooks lets an iterator go with its last page, and refuses a
// Continue after it (3000, its iteratorID no longer known). A program that
// pages until a page is empty or refused ends so; it has not failed.
bool EndsIteration(std::string_view request, const Refusal& refusal);

}  // namespace webconnector

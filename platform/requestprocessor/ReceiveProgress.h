// How many records of a query have come from QuickBooks, for a program
// that shows it.
//
// A processor that brings a query's answer in pages (the Web Connector's)
// knows from the first page how many records the whole query brings, and
// tells, after each page, how many of them are in; the program answers
// whether the query goes on (a user may give it up between its pages). The
// observer is process-wide, set by the program and removed by setting an
// empty one; it runs on the thread that sent the query, inside the
// processor's call, and must not send.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

struct ReceiveProgress {
    std::string_view request;  // the query's request ("InvoiceQueryRq")
    std::uint64_t received = 0;
    std::uint64_t total = 0;
};

// Answers false to give the query up.
using ReceiveProgressObserver = std::function<bool(const ReceiveProgress& progress)>;

// Sets (or, with an empty observer, removes) the observer.
void SetReceiveProgressObserver(ReceiveProgressObserver observer);

// For processors: tells the observer, when one is set. False when the
// program gave the query up: the processor then ends it as cancelled.
bool NotifyReceiveProgress(const ReceiveProgress& progress);

}  // namespace platform

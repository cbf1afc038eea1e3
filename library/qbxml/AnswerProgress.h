// How the answers of QuickBooks come along, for a program that shows it.
//
// A watcher of the thread is told of each exchange of the thread's
// session: once before the request goes out (`answered` false), once when
// the answer is in (`received` 0 of `size` bytes), and for a query answer
// read record by record, after each piece of it is read. `request` names
// the message set's first request ("InvoiceQueryRq"). The watcher runs on
// the sending thread, inside the send; it must not send.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace quadrel {

struct AnswerProgress {
    std::string_view request;
    bool answered = false;
    std::size_t received = 0;
    std::size_t size = 0;
};

using AnswerWatcher = std::function<void(const AnswerProgress&)>;

// Replaces the thread's watcher; an empty one ends the watching.
void WatchAnswers(AnswerWatcher watcher);

}  // namespace quadrel

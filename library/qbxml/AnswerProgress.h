// How the answers of QuickBooks come along, for a program that shows it.
//
// A watcher of the thread is told of each exchange of the thread's
// session: once before the request goes out (`answered` false), once when
// the answer is in (`received` 0 of `size` bytes), and for a query answer
// read record by record, after each slice of it is read. A query answer is
// read as QuickBooks hands it over: when its first piece is in, the whole
// size may not be known yet, and `size` is then 0 throughout. `request`
// names the message set's first request ("InvoiceQueryRq"). The watcher
// runs on the sending thread, inside the send; it must not send.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace quadrel {

struct AnswerProgress {
    std::string_view request;
    bool answered = false;
    std::size_t received = 0;
    std::size_t size = 0;  // 0 while the answer's size is not known
};

using AnswerWatcher = std::function<void(const AnswerProgress&)>;

// Replaces the thread's watcher; an empty one ends the watching.
void WatchAnswers(AnswerWatcher watcher);

}  // namespace quadrel

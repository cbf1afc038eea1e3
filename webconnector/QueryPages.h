// Queries sent to QuickBooks in pages.
//
// QuickBooks and the Web Connector carry small answers well and large ones
// badly, so a query whose request takes the `iterator` attribute in Intuit's
// definitions of the request's qbXML version goes as pages: iterator="Start"
// with MaxReturned of the page size, then iterator="Continue" with the
// iteratorID until iteratorRemainingCount is 0, each page one exchange. The
// caller is handed the answer the whole query gives: its records in order,
// in one response element with the request's own requestID and the first
// page's status, without the iterator attributes it did not ask for (a
// retCount it asked for with metaData counts the whole query), each page's
// records handed on as they arrive (the next page is asked for, on a
// thread of its own, while one is handed on: at most three pages are held
// besides the one handed on).
//
// Threads: the caller's thread hands the answer on and is the only one that
// tells the caller's notice anything: the thread that fetches a page ahead
// passes its exchange a notice that hands each text over to the caller's
// thread (which shows it while it waits for that page) and answers with
// the caller's last answer, so that a cancel reaches the page under way at
// its exchange's next look. A page QuickBooks refuses (an iterator
// it no longer knows) or that is lost fails the query with that status or
// error, raised after the pages before it: nothing partial reads as whole.
//
// A query the caller pages or limits itself (its own iterator, MaxReturned,
// metaData="MetaDataOnly"), one that names its records (TxnID, ListID,
// FullName, Name, RefNumber), and every request without iterators go as they
// are. A message set of several requests is sent in order, the requests
// between paged queries together, and its onError rule kept: after a
// request whose status is an error, stopOnError sends nothing more.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/requestprocessor/RequestProcessor.h"
#include "webconnector/Bridge.h"
#include "webconnector/ServiceClock.h"

namespace webconnector {

// One message set to QuickBooks, its answer handed to the sink as it
// arrives; `notice` is told the exchange's waits on the thread that calls
// (SessionLink.h). Raises quadrel::Error when QuickBooks could not answer.
using ExchangeFunction =
    std::function<void(const std::string& request, platform::ResponseSink& sink, const WaitNotice& notice)>;
// Told after each page: the records received and the query's total.
using WorkReport = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct PagingRules {
    std::uint32_t pageSize = 0;  // records a page (the setting PageSize); 0 sends every query whole
    // The version a request that declares none is read as ("13.0").
    std::string sessionVersion;
};

// The first qbXML version whose definitions give `request`
// ("InvoiceQueryRq") the iterator attribute; 0 when none does.
double IteratorSince(std::string_view request);

// Whether MaxReturned may open `request` (a query whose definition puts it
// later goes whole).
bool MaxReturnedLeads(std::string_view request);
// Whether `child` of `request` names its records one by one (or otherwise
// excludes MaxReturned): a query that holds one goes whole.
bool NamesRecords(std::string_view request, std::string_view child);

// How the caller waits: its notice (told on its thread only), the text it
// shows while it waits for a page fetched ahead whose exchange told it
// nothing yet, and the clock the waits run by.
struct PageWaits {
    WaitNotice notice;
    std::string text;
    const ServiceClock* clock = &SteadyClock();
};

// Sends `request` through `exchange`, its paged queries in pages, and hands
// the answer to `sink`; `report` and the process's receive-progress
// observer (platform/requestprocessor/ReceiveProgress.h) are told after
// each page, and the observer's false gives the query up there, as the
// user's cancel. While the caller waits for a page fetched ahead longer than a
// second (or as soon as its exchange tells a text), `waits.notice` is told
// about every quarter second on the caller's thread; false gives the query
// up. Raises quadrel::Error.
void ExchangeInPages(const std::string& request, const PagingRules& rules, const ExchangeFunction& exchange,
                     platform::ResponseSink& sink, const WorkReport& report = {}, const PageWaits& waits = {});

}  // namespace webconnector

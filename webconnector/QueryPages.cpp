// Queries in pages: which requests take iterators, the pages' requests, and
// their answers merged into the one answer of the whole query.
//
// The request is read once with pugixml, to learn its version, its requests
// and what each holds; the pages' requests are made from its own text, so
// that every value the caller wrote reaches QuickBooks as written. The
// answers are read as text: the response element's opening and its end are
// found, and the records between them handed on untouched.
#include "webconnector/QueryPages.h"

#include <pugixml.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/ReceiveProgress.h"
#include "platform/requestprocessor/StatusCodes.h"
#include "platform/text/Blank.h"
#include "platform/text/LargeText.h"
#include "platform/xml/Escaping.h"
#include "platform/xml/Markup.h"
#include "webconnector/AnswerStatus.h"
#include "webconnector/Bridge.h"
#include "webconnector/ThreadSafety.h"

namespace webconnector {
namespace {

constexpr const char* kSource = "QBWebConnector";

// The requests whose definitions (Intuit's qbxmlops files) carry the
// iterator attribute, with the first version that does (the files before
// 5.0 carry none), and what their definitions say of MaxReturned: whether
// it may open the query (where it may not, the query goes whole), and a
// child of the query besides those that name records (kRecordNames) that
// excludes it. A test checks the table against every file.
struct IteratorRequest {
    std::string_view request;
    double since;
    bool maxReturnedFirst = true;
    std::string_view alsoAlone = {};
};
constexpr IteratorRequest kIteratorRequests[] = {
    {"ARRefundCreditCardQueryRq", 5.0},
    {"BarCodeQueryRq", 12.0, false},
    {"BillPaymentCheckQueryRq", 5.0},
    {"BillPaymentCreditCardQueryRq", 5.0},
    {"BillQueryRq", 5.0},
    {"BuildAssemblyQueryRq", 5.0},
    {"ChargeQueryRq", 5.0},
    {"CheckQueryRq", 5.0},
    {"CreditCardChargeQueryRq", 5.0},
    {"CreditCardCreditQueryRq", 5.0},
    {"CreditMemoQueryRq", 5.0},
    {"CustomerQueryRq", 5.0},
    {"DepositQueryRq", 5.0},
    {"EntityQueryRq", 5.0},
    {"EstimateQueryRq", 5.0},
    {"InventoryAdjustmentQueryRq", 5.0},
    {"InvoiceQueryRq", 5.0},
    {"ItemDiscountQueryRq", 5.0},
    {"ItemFixedAssetQueryRq", 5.0},
    {"ItemGroupQueryRq", 5.0},
    {"ItemInventoryAssemblyQueryRq", 5.0},
    {"ItemInventoryQueryRq", 5.0},
    {"ItemNonInventoryQueryRq", 5.0},
    {"ItemOtherChargeQueryRq", 5.0},
    {"ItemPaymentQueryRq", 5.0},
    {"ItemQueryRq", 5.0},
    {"ItemReceiptQueryRq", 5.0},
    {"ItemSalesTaxGroupQueryRq", 5.0},
    {"ItemSalesTaxQueryRq", 5.0},
    {"ItemServiceQueryRq", 5.0},
    {"ItemSitesQueryRq", 10.0, false},
    {"ItemSubtotalQueryRq", 5.0},
    {"JournalEntryQueryRq", 5.0},
    {"LeadQueryRq", 13.0},
    {"PurchaseOrderQueryRq", 5.0},
    {"ReceivePaymentQueryRq", 5.0},
    {"SalesOrderQueryRq", 5.0},
    {"SalesReceiptQueryRq", 5.0},
    {"SalesTaxPaymentCheckQueryRq", 5.0},
    {"TimeTrackingQueryRq", 5.0},
    {"TransactionQueryRq", 5.0},
    {"TransferInventoryQueryRq", 10.0, true, "SiteFilter"},
    {"TransferQueryRq", 12.0},
    {"VehicleMileageQueryRq", 6.0},
    {"VendorCreditQueryRq", 5.0},
    {"VendorQueryRq", 5.0},
};

// The children of the branch of a query's definition that names records
// one by one, beside the branch of MaxReturned and the filters.
constexpr std::string_view kRecordNames[] = {"TxnID", "RefNumber", "RefNumberCaseSensitive", "ListID", "FullName",
                                             "Name"};

const IteratorRequest* IteratorRow(std::string_view request) {
    for (const IteratorRequest& row : kIteratorRequests) {
        if (row.request == request) return &row;
    }
    return nullptr;
}

// The user gave the query up while QuickBooks answered it.
[[noreturn]] void Cancelled() {
    throw quadrel::Error(platform::processor_errors::kCouldNotAccessQuickBooks, kSource,
                         std::string(kRequestCancelledText));
}

[[noreturn]] void Unreadable(const std::string& what) {
    throw quadrel::Error(platform::processor_errors::kCouldNotAccessQuickBooks, kSource,
                         "QuickBooks' answer to a page of a query could not be read: " + what + ".");
}

// --- the markup of a text -------------------------------------------------
//
// A page's answer is cut and joined where its tags lie, byte for byte, so
// what is wanted here is only where each tag starts and ends and the
// attributes as written: the tag reader of platform/xml/Markup.h, not the
// record stream (platform/xml/XmlRecordStream), which parses what it finds
// into nodes and keeps no place in the text. The blank is XML's
// (platform/text/Blank.h).

using platform::Attribute;
using platform::AttributesOf;
using platform::AttributeValue;
using platform::IsBlank;
using platform::TagEnd;
using platform::TagName;
using platform::Unescaped;

// The next element tag (start or end) at or after `at`, past text,
// comments, processing instructions, CDATA and declarations; npos when none.
std::size_t NextTag(std::string_view text, std::size_t at) {
    for (;;) {
        at = text.find('<', at);
        if (at == std::string_view::npos || at + 1 >= text.size()) return std::string_view::npos;
        const std::string_view rest = text.substr(at);
        std::string_view close;
        if (rest.starts_with("<!--")) close = "-->";
        else if (rest.starts_with("<![CDATA[")) close = "]]>";
        else if (rest[1] == '?') close = "?>";
        else if (rest[1] == '!') close = ">";
        if (close.empty()) return at;
        const std::size_t end = text.find(close, at + 2);
        if (end == std::string_view::npos) return std::string_view::npos;
        at = end + close.size();
    }
}

std::optional<long long> Number(std::optional<std::string_view> text) {
    if (!text || text->empty()) return std::nullopt;
    const std::string digits(*text);
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return value;
}

// Calls `each(at, end)` for each element at the top level of [from, to):
// its start tag's '<' and '>'. False when the markup is broken.
template <typename Each>
bool ForEachElement(std::string_view text, std::size_t from, std::size_t to, Each&& each) {
    int depth = 0;
    for (std::size_t at = NextTag(text, from); at != std::string_view::npos && at < to; at = NextTag(text, at)) {
        const std::size_t end = TagEnd(text, at);
        if (end == std::string_view::npos || end >= to) return false;
        if (text[at + 1] == '/') {
            if (--depth < 0) return false;
        } else {
            if (depth == 0) each(at, end);
            if (text[end - 1] != '/') ++depth;
        }
        at = end + 1;
    }
    return depth == 0;
}

// --- one answer, as its text lies --------------------------------------------

// An answer holding the responses of one exchange.
struct Answer {
    std::string text;
    std::size_t setOpened = 0;  // after the '>' of <QBXMLMsgsRs ...>
    std::size_t setClose = 0;   // at "</QBXMLMsgsRs"
    std::size_t responsesEnd = 0;  // after the last response (the blanks before setClose left out)
};

Answer ReadAnswer(std::string text) {
    Answer answer;
    answer.text = std::move(text);
    const std::string_view view = answer.text;
    const std::size_t set = view.find("<QBXMLMsgsRs");
    const std::size_t end = set == std::string_view::npos ? set : TagEnd(view, set);
    if (end == std::string_view::npos) Unreadable("it holds no QBXMLMsgsRs");
    answer.setOpened = end + 1;
    if (view[end - 1] == '/') {
        answer.setClose = answer.responsesEnd = answer.setOpened;
        return answer;
    }
    answer.setClose = view.rfind("</QBXMLMsgsRs");
    if (answer.setClose == std::string_view::npos || answer.setClose < answer.setOpened) {
        Unreadable("its QBXMLMsgsRs does not end");
    }
    answer.responsesEnd = answer.setClose;
    while (answer.responsesEnd > answer.setOpened && IsBlank(view[answer.responsesEnd - 1])) --answer.responsesEnd;
    return answer;
}

std::string Collected(const ExchangeFunction& exchange, const std::string& request, const WaitNotice& notice) {
    platform::PieceCollector collector;
    exchange(request, collector, notice);
    return platform::JoinPieces(std::move(collector.pieces));
}

// A page's one response element.
struct PageResponse {
    std::size_t at = 0, tagEnd = 0;  // its start tag
    bool empty = false;              // <... /> : no records
    std::size_t bodyEnd = 0;         // the end of its last record
    std::vector<Attribute> attributes;
};

PageResponse ReadPage(const Answer& answer, std::string_view name) {
    const std::string_view text = answer.text;
    PageResponse page;
    page.at = NextTag(text, answer.setOpened);
    if (page.at == std::string_view::npos || page.at >= answer.setClose || text[page.at + 1] == '/' ||
        TagName(text, page.at) != name) {
        Unreadable("it holds no " + std::string(name));
    }
    page.tagEnd = TagEnd(text, page.at);
    if (page.tagEnd == std::string_view::npos || page.tagEnd >= answer.setClose) Unreadable("its response is cut off");
    page.attributes = AttributesOf(text, page.at, page.tagEnd);
    page.empty = text[page.tagEnd - 1] == '/';
    if (page.empty) {
        page.bodyEnd = page.tagEnd + 1;
        return page;
    }
    const std::string close = "</" + std::string(name);
    const std::size_t closeAt = text.rfind(close, answer.setClose);
    if (closeAt == std::string_view::npos || closeAt <= page.tagEnd) Unreadable("its response does not end");
    page.bodyEnd = closeAt;
    while (page.bodyEnd > page.tagEnd + 1 && IsBlank(text[page.bodyEnd - 1])) --page.bodyEnd;
    return page;
}

// The records of a page: its retCount where QuickBooks gives one, else counted.
std::uint64_t RecordsOf(const Answer& answer, const PageResponse& page) {
    if (page.empty) return 0;
    if (const auto count = Number(AttributeValue(page.attributes, "retCount")); count && *count >= 0) {
        return static_cast<std::uint64_t>(*count);
    }
    std::uint64_t records = 0;
    if (!ForEachElement(answer.text, page.tagEnd + 1, page.bodyEnd, [&records](std::size_t, std::size_t) { ++records; })) {
        Unreadable("its records are cut off");
    }
    return records;
}

// --- the request --------------------------------------------------------------

// One request of the message set: its text [at, end) in the set's text.
struct Request {
    std::size_t at = 0;
    std::size_t end = 0;
    std::string_view name;
    bool paged = false;
    bool wantsCount = false;  // metaData: the caller reads retCount
};

struct MessageSet {
    std::vector<Request> requests;
    std::size_t before = 0;  // where the first request begins: the prolog ends
    std::size_t after = 0;   // where the last request ends: the epilogue begins
    bool stopOnError = true;
};

double VersionNumber(std::string_view version) {
    // A Canadian, British or Australian prefix: definitions without iterators.
    if (version.empty() || version[0] < '0' || version[0] > '9') return 0;
    return std::strtod(std::string(version).c_str(), nullptr);
}

bool Pageable(pugi::xml_node query, double version) {
    const double since = IteratorSince(query.name());
    if (since == 0 || version + 1e-9 < since || !MaxReturnedLeads(query.name())) return false;
    if (query.attribute("iterator") || query.attribute("iteratorID")) return false;
    if (std::string_view(query.attribute("metaData").value()) == "MetaDataOnly") return false;
    for (pugi::xml_node child : query.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string_view(child.name()) == "MaxReturned" || NamesRecords(query.name(), child.name())) return false;
    }
    return true;
}

// The message set's requests; nullopt when none of them goes in pages (or
// the text is not one QuickBooks would read: it goes as it is, and
// QuickBooks says what is wrong).
std::optional<MessageSet> ReadMessageSet(const std::string& text, const PagingRules& rules) {
    if (rules.pageSize == 0 || text.find("QueryRq") == std::string::npos) return std::nullopt;
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_pi, pugi::encoding_utf8)) {
        return std::nullopt;
    }
    std::string version = rules.sessionVersion;
    for (pugi::xml_node node : document.children()) {
        if (node.type() != pugi::node_pi || std::string_view(node.name()) != "qbxml") continue;
        const std::string_view value = node.value();
        const std::size_t at = value.find("version");
        const std::size_t open = at == std::string_view::npos ? at : value.find_first_of("\"'", at);
        const std::size_t close = open == std::string_view::npos ? open : value.find(value[open], open + 1);
        if (close != std::string_view::npos) version = value.substr(open + 1, close - open - 1);
    }
    const pugi::xml_node set = document.child("QBXML").child("QBXMLMsgsRq");
    if (!set) return std::nullopt;
    MessageSet messages;
    messages.stopOnError = std::string_view(set.attribute("onError").value()) != "continueOnError";
    const double number = VersionNumber(version);
    bool anyPaged = false;
    for (pugi::xml_node request : set.children()) {
        if (request.type() != pugi::node_element) continue;
        const std::ptrdiff_t offset = request.offset_debug();
        if (offset <= 0 || text[static_cast<std::size_t>(offset) - 1] != '<') return std::nullopt;
        Request part;
        part.at = static_cast<std::size_t>(offset) - 1;
        part.name = std::string_view(text).substr(part.at + 1, std::strlen(request.name()));
        part.paged = Pageable(request, number);
        part.wantsCount = !std::string_view(request.attribute("metaData").value()).empty() &&
                          std::string_view(request.attribute("metaData").value()) != "NoMetaData";
        anyPaged = anyPaged || part.paged;
        if (!messages.requests.empty()) messages.requests.back().end = part.at;
        messages.requests.push_back(part);
    }
    if (!anyPaged) return std::nullopt;
    const std::size_t setEnd = text.rfind("</QBXMLMsgsRq");
    if (setEnd == std::string::npos || setEnd < messages.requests.back().at) return std::nullopt;
    messages.requests.back().end = setEnd;
    messages.before = messages.requests.front().at;
    messages.after = setEnd;
    return messages;
}

// --- the merged answer ---------------------------------------------------------

// The answer of the whole message set, handed to the caller's sink: the
// first answer's opening, each request's responses in order, the closing.
class MergedAnswer {
public:
    explicit MergedAnswer(platform::ResponseSink& sink) : sink_(sink) {}

    // The opening, from the first answer that comes.
    void Open(const Answer& answer) {
        if (opened_) return;
        opened_ = true;
        sink_.Take(answer.text.substr(0, answer.setOpened));
        closing_ = answer.text.substr(answer.responsesEnd);
    }
    // The text's room, once the sink has read it, serves the next page.
    void Take(std::string&& text) {
        if (!text.empty()) sink_.Take(std::move(text));
        platform::LetGoKeepingRoom(text);
    }
    void Close() { sink_.Take(std::move(closing_)); }

private:
    platform::ResponseSink& sink_;
    bool opened_ = false;
    std::string closing_;
};

// Whether an answer's responses [from, to) hold one with an error status.
bool HoldsError(std::string_view text, std::size_t from, std::size_t to) {
    bool error = false;
    ForEachElement(text, from, to, [&](std::size_t at, std::size_t end) {
        const std::vector<Attribute> attributes = AttributesOf(text, at, end);
        error = error || AttributeValue(attributes, "statusSeverity") == std::string_view("Error");
    });
    return error;
}

// The response's start tag as the whole query gives it: without the
// iterator attributes, a retCount only where the caller asked for it,
// counting every record.
std::string WholeQueryTag(const PageResponse& page, std::string_view name, bool wantsCount, std::uint64_t total,
                          bool empty) {
    std::string tag = "<" + std::string(name);
    for (const Attribute& attribute : page.attributes) {
        if (attribute.name == "iteratorRemainingCount" || attribute.name == "iteratorID") continue;
        if (attribute.name == "retCount") {
            if (wantsCount) tag += " retCount=\"" + std::to_string(total) + "\"";
            continue;
        }
        tag += ' ';
        tag += attribute.name;
        tag += "=\"";
        tag += attribute.value;
        tag += '"';
    }
    tag += empty ? " />" : ">";
    return tag;
}

// A page after the first: its records' text, their number, and the
// records still to come after it.
struct Page {
    std::string body;
    std::uint64_t records = 0;
    std::uint64_t left = 0;
};

// The pages after the first, fetched on a thread of their own up to two
// pages ahead of the caller, who hands each on: QuickBooks writes the next page
// while the program reads this one. The pages are exchanged one after the
// other, as QBWC carries them; a failure is raised to the caller at the
// page it struck, after the pages before it. The fetching thread's waits
// are told to the caller's thread, which alone tells the caller's notice:
// its exchange's notice keeps the text for the caller and answers with the
// caller's cancel.
class PagesAhead {
public:
    using Fetch = std::function<Page(int pageNumber, std::uint64_t before, const WaitNotice& notice)>;

    PagesAhead(Fetch fetch, std::uint64_t remaining, const PageWaits& waits)
        : waits_(waits), thread_([this, fetch = std::move(fetch), remaining] { Run(fetch, remaining); }) {}
    // Waits for a page being fetched (the exchange has its own bounds, and
    // a request the user gave up ends at its exchange's next look).
    ~PagesAhead() {
        {
            Lock lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // The next page. While it is awaited longer than kAnswerWaitShown, or
    // once the fetching thread's exchange tells a text, the caller's notice
    // is told about every quarter second on this (the caller's) thread;
    // false gives the query up.
    Page Next() REQUIRES(!mutex_) {
        Lock lock(mutex_);
        const ServiceClock& clock = *waits_.clock;
        const Clock::time_point since = clock.Now();
        Clock::time_point told{};
        while (ready_.empty() && !failure_) {
            clock.WaitFor(changed_, mutex_, kAnswerWaitEvery);
            if (!waits_.notice || !ready_.empty() || failure_) continue;
            const Clock::time_point now = clock.Now();
            if ((!fetched_told_ && now - since < kAnswerWaitShown) || now - told < kAnswerWaitEvery) continue;
            told = now;
            const std::string text = fetched_told_.value_or(waits_.text);
            if (!Unlocked(mutex_, [&] { return waits_.notice(text); })) {
                cancelled_ = true;
                changed_.notify_all();
                Cancelled();
            }
        }
        if (ready_.empty()) std::rethrow_exception(failure_);
        Page page = std::move(ready_.front());
        ready_.pop_front();
        fetched_told_.reset();
        changed_.notify_all();
        return page;
    }

private:
    static constexpr std::size_t kAhead = 2;  // pages fetched and not yet taken

    // The fetching thread's exchange's notice: the text is the caller's to
    // show; the answer is the caller's last.
    bool HandOver(const std::string& text) REQUIRES(!mutex_) {
        Lock lock(mutex_);
        fetched_told_ = text;
        changed_.notify_all();
        return !cancelled_ && !stop_;
    }

    void Run(const Fetch& fetch, std::uint64_t remaining) REQUIRES(!mutex_) {
        const WaitNotice handOver = [this](const std::string& text) { return HandOver(text); };
        try {
            for (int pageNumber = 2; remaining > 0; ++pageNumber) {
                {
                    Lock lock(mutex_);
                    while (!stop_ && ready_.size() >= kAhead) changed_.wait(mutex_);
                    if (stop_) return;
                }
                Page page = fetch(pageNumber, remaining, handOver);
                remaining = page.left;
                Lock lock(mutex_);
                ready_.push_back(std::move(page));
                changed_.notify_all();
            }
        } catch (...) {
            Lock lock(mutex_);
            failure_ = std::current_exception();
            changed_.notify_all();
        }
    }

    // The caller's thread takes pages, this one's thread fetches them; what
    // they share is guarded by `mutex_`.
    const PageWaits& waits_;
    Mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Page> ready_ GUARDED_BY(mutex_);
    std::exception_ptr failure_ GUARDED_BY(mutex_);
    std::optional<std::string> fetched_told_ GUARDED_BY(mutex_);  // the page under way's wait, for the caller
    bool cancelled_ GUARDED_BY(mutex_) = false;                   // the caller gave the query up
    bool stop_ GUARDED_BY(mutex_) = false;
    std::thread thread_;  // last: it starts once the rest is made
};

class PagedQuery {
public:
    PagedQuery(const std::string& set, const MessageSet& messages, const Request& query, const PagingRules& rules)
        : set_(set), messages_(messages), query_(query), rules_(rules) {}

    // Sends the pages; hands their records on as they come. True when the
    // query's status is an error.
    bool Run(const ExchangeFunction& exchange, MergedAnswer& merged, const WorkReport& report,
             const PageWaits& waits) {
        Answer first = ReadAnswer(Collected(exchange, PageRequest({}), waits.notice));
        PageResponse page = ReadPage(first, ResponseName());
        const std::string_view text = first.text;
        const bool error = AttributeValue(page.attributes, "statusSeverity") == std::string_view("Error");
        std::uint64_t received = RecordsOf(first, page);
        std::uint64_t remaining = Remaining(page);
        const std::string iteratorId = Unescaped(AttributeValue(page.attributes, "iteratorID").value_or(""));
        if (remaining > 0 && (iteratorId.empty() || page.empty)) Unreadable("its iterator is missing");
        const bool empty = page.empty && remaining == 0;
        // The count is told before anything is handed on.
        Tell(received, received + remaining, report);
        merged.Open(first);
        // The blanks around the response stay as QuickBooks wrote them.
        merged.Take(std::string(text.substr(first.setOpened, page.at - first.setOpened)));
        merged.Take(WholeQueryTag(page, ResponseName(), query_.wantsCount, received + remaining, empty));
        std::string closing(text.substr(page.bodyEnd, first.responsesEnd - page.bodyEnd));
        if (!page.empty) merged.Take(Body(std::move(first), page));
        if (remaining > 0) {
            // The next page is asked for while this one is handed on.
            PagesAhead ahead(
                [this, &exchange, &iteratorId](int pageNumber, std::uint64_t before, const WaitNotice& notice) {
                    return Continue(exchange, iteratorId, pageNumber, before, notice);
                },
                remaining, waits);
            while (remaining > 0) {
                Page next = ahead.Next();
                received += next.records;
                remaining = next.left;
                Tell(received, received + remaining, report);
                merged.Take(std::move(next.body));
            }
        }
        merged.Take(std::move(closing));
        return error;
    }

private:
    // Page `pageNumber` of the query, `before` records of it still to come.
    Page Continue(const ExchangeFunction& exchange, const std::string& iteratorId, int pageNumber,
                  std::uint64_t before, const WaitNotice& notice) const {
        Answer answer = ReadAnswer(Collected(exchange, PageRequest(iteratorId), notice));
        const PageResponse page = ReadPage(answer, ResponseName());
        if (AttributeValue(page.attributes, "statusSeverity") == std::string_view("Error")) Refused(page, pageNumber);
        Page next;
        next.records = RecordsOf(answer, page);
        next.left = Remaining(page);
        if (next.records == 0 && next.left >= before) Unreadable("page " + std::to_string(pageNumber) + " brought nothing");
        if (!page.empty) next.body = Body(std::move(answer), page);
        return next;
    }

    std::string_view ResponseName() const { return responseName_; }

    static std::uint64_t Remaining(const PageResponse& page) {
        const auto remaining = Number(AttributeValue(page.attributes, "iteratorRemainingCount"));
        return remaining && *remaining > 0 ? static_cast<std::uint64_t>(*remaining) : 0;
    }

    // The count told after a page; the program may give the query up there.
    void Tell(std::uint64_t received, std::uint64_t total, const WorkReport& report) {
        const bool goOn = platform::NotifyReceiveProgress({query_.name, received, total});
        if (report) report(received, total);
        if (!goOn) Cancelled();
    }

    // The records of a page, its text taken over and cut to them.
    static std::string Body(Answer&& answer, const PageResponse& page) {
        std::string body = std::move(answer.text);
        body.resize(page.bodyEnd);
        body.erase(0, page.tagEnd + 1);
        return body;
    }

    [[noreturn]] void Refused(const PageResponse& page, int pageNumber) const {
        const auto code = Number(AttributeValue(page.attributes, "statusCode"));
        const std::string message = Unescaped(AttributeValue(page.attributes, "statusMessage").value_or(""));
        throw quadrel::Error(static_cast<std::uint32_t>(code.value_or(platform::processor_errors::kCouldNotAccessQuickBooks)),
                             kSource,
                             "QuickBooks refused page " + std::to_string(pageNumber) + " of the " +
                                 std::string(query_.name) + " query, which the Web Connector brings in pages: " +
                                 message);
    }

    // The query with iterator="Start" and MaxReturned, or iterator="Continue"
    // with the iteratorID, in the message set's own prolog and epilogue.
    std::string PageRequest(const std::string& iteratorId) const {
        const std::string_view text = set_;
        const std::size_t tagEnd = TagEnd(text, query_.at);
        const bool selfClosed = text[tagEnd - 1] == '/';
        const std::size_t attributesEnd = selfClosed ? tagEnd - 1 : tagEnd;
        std::string page;
        page.reserve(text.size() + 128);
        page += text.substr(0, messages_.before);
        page += text.substr(query_.at, attributesEnd - query_.at);
        if (iteratorId.empty()) {
            page += " iterator=\"Start\">";
        } else {
            page += " iterator=\"Continue\" iteratorID=\"";
            platform::AppendEscaped(page, iteratorId, platform::kAttributeEscapes);
            page += "\">";
        }
        page += "<MaxReturned>" + std::to_string(rules_.pageSize) + "</MaxReturned>";
        if (selfClosed) {
            page += "</";
            page += query_.name;
            page += '>';
        } else {
            page += text.substr(tagEnd + 1, query_.end - tagEnd - 1);
        }
        page += text.substr(messages_.after);
        return page;
    }

    const std::string& set_;
    const MessageSet& messages_;
    const Request& query_;
    const PagingRules& rules_;
    const std::string responseName_ = std::string(query_.name.substr(0, query_.name.size() - 2)) + "Rs";
};

}  // namespace

std::optional<Refusal> RefusalIn(std::string_view answer) {
    const std::size_t set = answer.find("<QBXMLMsgsRs");
    if (set == std::string_view::npos) return std::nullopt;
    const std::size_t opened = TagEnd(answer, set);
    if (opened == std::string_view::npos || answer[opened - 1] == '/') return std::nullopt;
    std::optional<Refusal> refusal;
    // A cut text ends the walk where its markup breaks off; the responses
    // opened before it are read.
    ForEachElement(answer, opened + 1, answer.size(), [&](std::size_t at, std::size_t end) {
        if (refusal) return;
        const std::vector<Attribute> attributes = AttributesOf(answer, at, end);
        if (AttributeValue(attributes, "statusSeverity") != std::string_view("Error")) return;
        refusal = Refusal{std::string(TagName(answer, at)), Unescaped(AttributeValue(attributes, "statusCode").value_or("")),
                          Unescaped(AttributeValue(attributes, "statusMessage").value_or(""))};
    });
    return refusal;
}

std::string RefusalText(const Refusal& refusal) {
    std::string request = refusal.response;
    if (request.ends_with("Rs")) request.back() = 'q';
    return "The application failed: QuickBooks refused its " + request + " (status " + refusal.code +
           "): " + refusal.message;
}

bool EndsIteration(std::string_view request, const Refusal& refusal) {
    return refusal.code == std::to_string(platform::qb_status::kInvalidObjectId) &&
           refusal.message.find("iteratorID") != std::string::npos &&
           request.find("iterator=\"Continue\"") != std::string_view::npos;
}

double IteratorSince(std::string_view request) {
    const IteratorRequest* row = IteratorRow(request);
    return row != nullptr ? row->since : 0;
}

bool MaxReturnedLeads(std::string_view request) {
    const IteratorRequest* row = IteratorRow(request);
    return row != nullptr && row->maxReturnedFirst;
}

bool NamesRecords(std::string_view request, std::string_view child) {
    const IteratorRequest* row = IteratorRow(request);
    if (row != nullptr && !row->alsoAlone.empty() && row->alsoAlone == child) return true;
    return std::find(std::begin(kRecordNames), std::end(kRecordNames), child) != std::end(kRecordNames);
}

void ExchangeInPages(const std::string& request, const PagingRules& rules, const ExchangeFunction& exchange,
                     platform::ResponseSink& sink, const WorkReport& report, const PageWaits& waits) {
    const std::optional<MessageSet> messages = ReadMessageSet(request, rules);
    if (!messages) {
        exchange(request, sink, waits.notice);
        return;
    }
    MergedAnswer merged(sink);
    const std::vector<Request>& requests = messages->requests;
    for (std::size_t i = 0; i < requests.size();) {
        bool error = false;
        if (requests[i].paged) {
            error = PagedQuery(request, *messages, requests[i], rules).Run(exchange, merged, report, waits);
            ++i;
        } else {
            // The requests up to the next paged query, together.
            std::size_t last = i;
            while (last + 1 < requests.size() && !requests[last + 1].paged) ++last;
            std::string batch = request.substr(0, messages->before);
            batch.append(request, requests[i].at, requests[last].end - requests[i].at);
            batch.append(request, messages->after);
            Answer answer = ReadAnswer(Collected(exchange, batch, waits.notice));
            merged.Open(answer);
            error = messages->stopOnError && HoldsError(answer.text, answer.setOpened, answer.setClose);
            answer.text.resize(answer.responsesEnd);
            answer.text.erase(0, answer.setOpened);
            merged.Take(std::move(answer.text));
            i = last + 1;
        }
        if (error && messages->stopOnError) break;
    }
    merged.Close();
}

}  // namespace webconnector

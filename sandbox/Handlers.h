// What a request handler gets and gives, and the handlers themselves.
//
// The dispatcher (Dispatcher.cpp) parses a message set, routes each request
// element to one of these handlers by its name and writes their responses
// in request order. A handler reads its request, reads or changes the
// company, and fills a Response: the status, any further status attributes
// (retCount, iteratorRemainingCount, iteratorID) and the body records.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sandbox/Company.h"
#include "sandbox/KindTable.h"
#include "sandbox/Status.h"

namespace qbsandbox {

// An iterated query that has records left to hand out.
struct IteratorState {
    std::vector<std::uint64_t> remaining;  // record sequence numbers, in answer order
    std::size_t next = 0;                  // the first of them not yet answered
};

// What the dispatcher keeps per session between message sets.
struct SessionState {
    std::map<std::string, IteratorState> iterators;
    std::uint64_t next_iterator = 1;
};

class MessageDefinitions;
class TextOut;

struct Context {
    Company& company;
    SessionState& session;
    pugi::xml_node request;
    // The host's own definitions: records it stores are written in their
    // form. Null without definitions (records are kept as sent).
    const MessageDefinitions* form = nullptr;
};

struct Response {
    Status status;
    std::vector<std::pair<std::string, std::string>> attributes;  // after statusMessage
    std::string body;                                             // records, already indented
    // Writes further body records straight into the response text (large
    // query answers are not copied twice), which may hand them over in
    // pieces as it goes. Runs before the next request.
    std::function<void(TextOut&)> write_body;
};

class CurrentNames;

// The current full names of the company's list records, as the references
// of an answer show them (Queries.cpp); made for one answer. A reference
// shows the name of the record of its own list: the list its element
// names (RefTable.def), for a ParentRef that of `owner`, a kind of the
// list the answer's records are in (none: ParentRefs as stored).
std::shared_ptr<CurrentNames> CurrentListNames(const Company& company, const KindInfo* owner);

// Queries (Queries.cpp): one kind, or several for ItemQueryRq, EntityQueryRq
// and TermsQueryRq.
Response QueryRecords(Context& context, const std::vector<const KindInfo*>& kinds);
// HostQueryRq, CompanyQueryRq, CompanyActivityQueryRq, PreferencesQueryRq.
Response QuerySingleRecord(Context& context, pugi::xml_node record);

// Adds and modifies (Changes.cpp).
Response AddRecord(Context& context, const KindInfo& kind);
Response ModifyRecord(Context& context, const KindInfo& kind);
// ListDelRq, TxnDelRq, TxnVoidRq, the deleted-entry queries, ClearedStatusModRq.
Response DeleteList(Context& context);
Response DeleteTxn(Context& context);
Response VoidTxn(Context& context);
Response QueryDeleted(Context& context, bool lists);
Response ModifyClearedStatus(Context& context);

// Custom fields (CustomFields.cpp).
Response QueryDataExtDefs(Context& context);
Response AddDataExtDef(Context& context);
Response ModifyDataExtDef(Context& context);
Response DeleteDataExtDef(Context& context);
Response AddDataExt(Context& context, bool modify);
Response DeleteDataExt(Context& context);

// Reports (Reports.cpp): "<Family>ReportQueryRq".
Response QueryReport(Context& context, std::string_view requestName);

// Queries QuickBooks computes from the transactions (Derived.cpp).
Response QueryBillsToPay(Context& context);
Response QueryFundsToDeposit(Context& context);

// Subscriptions (Subscriptions.cpp); `requestName` is the request element's name.
Response HandleSubscription(Context& context, std::string_view requestName);

}  // namespace qbsandbox

// Answering list and transaction queries: direct lookups or filtered walks
// in the company's order, iterators, metaData, and the record view.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/requestprocessor/StatusCodes.h"
#include "platform/text/CaseFold.h"
#include "sandbox/Chart.h"
#include "sandbox/Handlers.h"
#include "sandbox/MessageDefinitions.h"
#include "sandbox/QueryFilters.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

bool Contains(const std::vector<const KindInfo*>& kinds, const KindInfo* kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The lines of a kind's records a query shows only when it asks for line items.
std::function<bool(std::string_view)> LinesAskedFor(const KindInfo& kind) {
    return [&kind](std::string_view name) { return kind.IsLineAskedFor(name); };
}

// Whether the host's edition answers a transaction query with its records'
// lines whatever it asks: an edition whose query has no IncludeLineItems
// where the US edition's of the version has one (the Australian qbXML 6.0).
bool EditionAnswersLinesAlways(const Context& context) {
    if (context.form == nullptr) return false;
    const std::string_view name = context.request.name();
    const ElementDefinition* held = context.form->Request(name);
    if (held == nullptr || held->content.ChildNamed("IncludeLineItems") != nullptr) return false;
    const MessageDefinitions* us = DefinitionsFor(context.form->Version(), "US");
    const ElementDefinition* full = us != nullptr && us != context.form ? us->Request(name) : nullptr;
    return full != nullptr && full->content.ChildNamed("IncludeLineItems") != nullptr;
}

// `kind`: the kind of the answer's records, if they are of one; `owner`:
// a kind of their list, if they are list records.
RecordView MakeView(const Company& company, const QuerySpec& query, bool transactions,
                    const KindInfo* kind, const KindInfo* owner) {
    RecordView view;
    view.include_lines = !transactions || query.include_lines;
    view.include_linked = query.include_linked;
    view.owner_ids = query.owner_ids;
    for (const std::string& name : query.include_elements) view.only.insert(name);
    if (transactions && kind != nullptr) {
        view.is_line = LinesAskedFor(*kind);
    }
    view.current_names = CurrentListNames(company, owner);
    return view;
}

// The records a query matches, in answer order, and the status of any
// lookup that found only part of what it named.
std::vector<const Record*> Collect(const Company& company, const std::vector<const KindInfo*>& kinds,
                                   const QuerySpec& query, Status& status) {
    std::vector<const Record*> found;
    const bool lists = kinds.front()->IsList();
    if (query.HasDirectLookup()) {
        std::string missing;
        const auto take = [&](const Record* record, std::string_view asked) {
            if (record != nullptr && Contains(kinds, record->kind)) {
                if (std::find(found.begin(), found.end(), record) == found.end()) found.push_back(record);
            } else if (missing.empty()) {
                missing = asked;
            }
        };
        // A ListID that names no record of the kinds asked for refuses the
        // query (QuickBooks' 3120, with its reason); a TxnID or a name it
        // cannot find leaves the query incomplete (500), the records found
        // still coming. A ListID is looked up in the list of the kinds asked
        // for (the items' one list for an ItemQueryRq), a TxnID in the
        // kind's own.
        std::vector<std::size_t> idLists;
        for (const KindInfo* kind : kinds) {
            if (std::find(idLists.begin(), idLists.end(), kind->list) == idLists.end()) idLists.push_back(kind->list);
        }
        for (const std::string& id : query.ids) {
            const Record* record = nullptr;
            for (std::size_t list : idLists) {
                const Record* held = company.FindInList(list, id);
                if (held != nullptr && Contains(kinds, held->kind)) {
                    record = held;
                    break;
                }
            }
            take(record, id);
        }
        if (lists && !missing.empty()) {
            status = status::QueriedIdNotFound(missing);
            return {};
        }
        for (const std::string& name : query.full_names) {
            take(company.FindByName(kinds.front()->name_space, name), name);
        }
        for (const std::string& ref : query.ref_numbers) {
            for (const KindInfo* kind : kinds) {
                for (const Record* record : company.FindByRefNumber(*kind, ref)) {
                    if (query.ref_numbers_case_sensitive && ChildText(record->node, "RefNumber") != ref) continue;
                    if (std::find(found.begin(), found.end(), record) == found.end()) found.push_back(record);
                }
            }
        }
        if (!missing.empty()) status = status::NotFoundInList(missing);
        return found;
    }
    if (lists && kinds.size() == 1 && IsChartKind(*kinds.front())) {
        // The chart's own order (Company::Chart).
        for (const Record* account : company.Chart()) {
            if (MatchesFilters(*account, query, company)) found.push_back(account);
        }
        return found;
    }
    if (lists) {
        std::vector<std::string> spaces;
        for (const KindInfo* kind : kinds) {
            if (std::find(spaces.begin(), spaces.end(), kind->name_space) == spaces.end()) {
                spaces.push_back(kind->name_space);
            }
        }
        for (const std::string& space : spaces) {
            for (const auto& [key, record] : company.ListOrder(space)) {
                if (Contains(kinds, record->kind) && MatchesFilters(*record, query, company)) {
                    found.push_back(record);
                }
            }
        }
        return found;
    }
    for (const KindInfo* kind : kinds) {
        const Company::DateOrder& order = company.TxnOrder(*kind);
        auto it = order.begin();
        if (query.txn_dates && !query.txn_dates->from.empty()) it = order.lower_bound({query.txn_dates->from, 0});
        for (; it != order.end(); ++it) {
            const Record* record = it->second;
            if (query.txn_dates && !query.txn_dates->to.empty() &&
                record->order_key.substr(0, 10) > query.txn_dates->to) {
                break;
            }
            if (MatchesFilters(*record, query, company)) found.push_back(record);
        }
    }
    return found;
}

// A large answer is written into room reserved once, from the size of its
// first records, rather than grown (and copied) step by step (an answer
// handed over in pieces, a piece at a time). Room reserved and not written
// is address space only; an answer larger than foreseen grows as a string
// does.
constexpr std::size_t kSizingRecords = 64;

void ReserveForTheRest(TextOut& out, std::size_t start, std::size_t written, std::size_t total) {
    const std::size_t each = (out.Written() - start) / written;
    out.Reserve(out.Size() + each * (total - written) / 4 * 5 + 4096);
}

std::string NewIteratorId(SessionState& session) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "{%08llx-5a4d-4b1c-9e2f-%012llx}",
                  static_cast<unsigned long long>(session.next_iterator),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&session) & 0xffffffffffffULL));
    ++session.next_iterator;
    return buffer;
}

}  // namespace

std::shared_ptr<CurrentNames> CurrentListNames(const Company& company, const KindInfo* owner) {
    return std::make_shared<CurrentNames>([&company, owner](std::string_view element,
                                                            std::string_view id) -> std::string_view {
        // A ParentRef names a record of the list of the one holding it.
        if (element == "ParentRef") {
            const Record* parent = owner != nullptr && owner->IsList() ? company.FindById(*owner, id) : nullptr;
            return parent != nullptr ? std::string_view(parent->full_name) : std::string_view();
        }
        const RefTarget* target = RefTargets(element);
        if (target == nullptr) return {};
        for (std::size_t list : target->lists) {
            const Record* record = company.FindInList(list, id);
            if (record != nullptr && target->Names(record->kind)) return record->full_name;
        }
        return {};
    });
}

Response QueryRecords(Context& context, const std::vector<const KindInfo*>& kinds) {
    Response response;
    const Company& company = context.company;
    const bool lists = kinds.front()->IsList();
    QuerySpec query;
    if (auto failure = ReadQuerySpec(context.request, company, lists, query)) {
        response.status = *failure;
        return response;
    }
    if (!lists && !query.include_lines && EditionAnswersLinesAlways(context)) query.include_lines = true;

    const std::string_view iterator = context.request.attribute("iterator").value();
    const std::string_view metaData = context.request.attribute("metaData").value();
    std::vector<const Record*> records;
    std::string iteratorId;
    std::size_t remaining = 0;
    bool iterated = false;

    if (iterator == "Continue") {
        iterated = true;
        iteratorId = context.request.attribute("iteratorID").value();
        auto state = context.session.iterators.find(iteratorId);
        if (state == context.session.iterators.end()) {
            response.status = status::InvalidObjectId(iteratorId, "iteratorID");
            return response;
        }
        // The queue is read from its front without moving the rest: a query
        // in many pages costs each page only its own records.
        const std::vector<std::uint64_t>& queue = state->second.remaining;
        std::size_t& next = state->second.next;
        while (next < queue.size() && (query.max_returned < 0 || records.size() < static_cast<std::size_t>(query.max_returned))) {
            if (const Record* record = company.FindBySeq(queue[next])) records.push_back(record);
            ++next;
        }
        remaining = queue.size() - next;
        if (remaining == 0) context.session.iterators.erase(state);
    } else {
        records = Collect(company, kinds, query, response.status);
        if (response.status.IsError()) return response;
        if (iterator == "Start") {
            iterated = true;
            iteratorId = NewIteratorId(context.session);
            if (query.max_returned >= 0 && records.size() > static_cast<std::size_t>(query.max_returned)) {
                IteratorState state;
                state.remaining.reserve(records.size() - static_cast<std::size_t>(query.max_returned));
                for (std::size_t i = static_cast<std::size_t>(query.max_returned); i < records.size(); ++i) {
                    state.remaining.push_back(records[i]->seq);
                }
                remaining = state.remaining.size();
                records.resize(static_cast<std::size_t>(query.max_returned));
                context.session.iterators.emplace(iteratorId, std::move(state));
            }
        } else if (query.max_returned >= 0 && records.size() > static_cast<std::size_t>(query.max_returned)) {
            records.resize(static_cast<std::size_t>(query.max_returned));
        }
    }

    if (records.empty() && response.status.code == platform::qb_status::kOk) response.status = status::NoMatch();
    if (iterated || metaData == "MetaDataOnly" || metaData == "MetaDataAndResponseData") {
        response.attributes.emplace_back("retCount", std::to_string(records.size()));
    }
    if (iterated) {
        response.attributes.emplace_back("iteratorRemainingCount", std::to_string(remaining));
        response.attributes.emplace_back("iteratorID", iteratorId);
    }
    if (metaData == "MetaDataOnly") return response;

    if (records.empty()) return response;
    const KindInfo* single = kinds.size() == 1 ? kinds.front() : nullptr;
    response.write_body = [records = std::move(records),
                           view = MakeView(company, query, !lists, single, lists ? kinds.front() : nullptr), lists,
                           single](TextOut& out) mutable {
        const std::size_t start = out.Written();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record* record = records[i];
            if (!lists && single == nullptr) view.is_line = LinesAskedFor(*record->kind);
            AppendRecord(out, record->node, view, 3);
            if (i + 1 == kSizingRecords) ReserveForTheRest(out, start, kSizingRecords, records.size());
        }
    };
    return response;
}

Response QuerySingleRecord(Context& context, pugi::xml_node record) {
    Response response;
    if (!record) {
        response.status = status::NoMatch();
        return response;
    }
    QuerySpec query;
    ReadQuerySpec(context.request, context.company, true, query);
    RecordView view = MakeView(context.company, query, false, nullptr, nullptr);
    AppendRecord(response.body, record, view, 3);
    return response;
}

}  // namespace qbsandbox

// The company's records and indexes: lookups, changes and new identifiers.
#include "sandbox/Company.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/text/CaseFold.h"
#include "sandbox/Chart.h"
#include "sandbox/Dates.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

// A list's answer order: kind by kind where the list is answered so (the
// kind's rank first), by name, children right after their parent ("A:B"
// sorts before "A B").
std::string ListOrderPrefix(const KindInfo& kind, std::string_view folded) {
    std::string key;
    key.reserve(folded.size() + 18);
    key += static_cast<char>(1 + kind.list_rank);
    key += folded;
    for (std::size_t at = 1; at < key.size(); ++at) {
        if (key[at] == ':') key[at] = '\x01';
    }
    return key;
}

std::string ListOrderKey(const KindInfo& kind, std::string_view folded, std::uint64_t seq) {
    std::string key = ListOrderPrefix(kind, folded);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%c%016llx", '\0', static_cast<unsigned long long>(seq));
    key.append(suffix, 17);
    return key;
}

// The number before an id's dash, read as hexadecimal; 0 when that part is
// empty or not all hexadecimal.
std::uint64_t HexPrefix(const std::string& id) {
    const std::size_t dash = std::min(id.find('-'), id.size());
    if (dash == 0) return 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(id.data(), &end, 16);
    return end == id.data() + dash ? value : 0;
}

// Points `key` at `record`. A key the index held for another record is
// made the new record's own text, so that no key outlives its record.
void Point(ViewMap<Record*>& index, std::string_view key, Record* record) {
    auto [at, fresh] = index.try_emplace(key, record);
    if (!fresh) {
        index.erase(at);
        index.emplace(key, record);
    }
}

}  // namespace

std::string Company::FullNameOf(pugi::xml_node node, const KindInfo& kind) {
    switch (kind.naming) {
        case Naming::Hierarchical: {
            std::string_view full = ChildText(node, "FullName");
            return std::string(full.empty() ? ChildText(node, "Name") : full);
        }
        case Naming::Flat: return std::string(ChildText(node, "Name"));
        case Naming::Initial: return std::string(ChildText(node, "Initial"));
        case Naming::None: break;
    }
    return {};
}

pugi::xml_node Company::Section(const char* name) {
    pugi::xml_node section = root_.child(name);
    if (!section) section = root_.append_child(name);
    return section;
}

std::vector<std::string> Company::SupportedVersions() const {
    std::vector<std::string> versions;
    for (pugi::xml_node version : Host().children("SupportedQBXMLVersion")) {
        versions.emplace_back(version.text().get());
    }
    return versions;
}

double Company::HostVersionNumber() const {
    const std::vector<std::string> versions = SupportedVersions();
    return versions.empty() ? 0.0 : VersionNumber(versions.back());
}

std::string_view Company::Country() const { return Host().child("Country").text().get(); }

int Company::FirstFiscalMonth() const {
    static const char* const kMonths[] = {"January", "February", "March", "April", "May", "June",
                                          "July", "August", "September", "October", "November",
                                          "December"};
    const std::string_view month = ChildText(CompanyRecord(), "FirstMonthFiscalYear");
    for (int i = 0; i < 12; ++i) {
        if (platform::EqualsNoCase(month, kMonths[i])) return i + 1;
    }
    return 1;
}

Record* Company::FindInList(std::size_t list, std::string_view id) const {
    if (list >= by_id_.size()) return nullptr;
    return by_id_[list].Find(id);
}

Record* Company::FindTxnById(std::string_view id) const {
    for (const KindInfo& kind : AllKinds()) {
        if (kind.IsList()) continue;
        if (Record* record = FindById(kind, id)) return record;
    }
    return nullptr;
}

Record* Company::FindByName(std::string_view nameSpace, std::string_view fullName) const {
    auto space = by_name_.find(nameSpace);
    if (space == by_name_.end()) return nullptr;
    auto it = space->second.find(platform::FoldCase(fullName));
    return it == space->second.end() ? nullptr : it->second;
}

Record* Company::FindReferenced(pugi::xml_node ref, std::string_view nameSpace) const {
    if (!ref) return nullptr;
    if (const std::string_view id = ChildText(ref, "ListID"); !id.empty()) {
        if (Record* found = FindInList(ListOfNameSpace(nameSpace), id)) return found;
    }
    const std::string_view full = ChildText(ref, "FullName");
    return full.empty() ? nullptr : FindByName(nameSpace, full);
}

std::vector<Record*> Company::FindByRefNumber(const KindInfo& kind, std::string_view refNumber) const {
    std::vector<Record*> found;
    if (kind.IsList()) return found;
    const auto& refs = Numbered(kind).by_ref;
    auto [first, last] = refs.equal_range(platform::FoldCase(refNumber));
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    std::sort(found.begin(), found.end(), [](Record* a, Record* b) { return a->seq < b->seq; });
    return found;
}

long long Company::HighestRefNumber(const KindInfo& kind) const { return highest_ref_[kind.list]; }

Record* Company::FindBySeq(std::uint64_t seq) const { return records_.BySeq(seq); }

const Company::NameOrder& Company::ListOrder(std::string_view nameSpace) const {
    static const NameOrder kEmpty;
    auto it = list_order_.find(std::string(nameSpace));
    return it == list_order_.end() ? kEmpty : it->second;
}

std::vector<Record*> Company::Descendants(const KindInfo& kind, std::string_view nameKey) const {
    std::vector<Record*> found;
    const std::string prefix = ListOrderPrefix(kind, nameKey) + '\x01';
    const NameOrder& order = ListOrder(kind.name_space);
    for (auto it = order.lower_bound(prefix); it != order.end() && it->first.starts_with(prefix); ++it) {
        if (it->second->kind == &kind) found.push_back(it->second);
    }
    return found;
}

const Company::DateOrder& Company::TxnOrder(const KindInfo& kind) const {
    static const DateOrder kEmpty;
    return kind.IsList() ? kEmpty : Dated(kind).by_date;
}

Company::TxnIndex& Company::Dated(const KindInfo& kind) const {
    TxnIndex& index = txn_indexes_[kind.list];
    if (index.dated) return index;
    // Sorted first (a file's records mostly are already), the order is then
    // made from its end: each record goes in without a search.
    std::vector<std::pair<DateOrder::key_type, Record*>> entries;
    entries.reserve(by_id_[kind.list].Size());
    records_.ForEach([&](Record& record) {
        if (record.kind == &kind) entries.push_back({{record.order_key, record.seq}, &record});
    });
    const auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(entries.begin(), entries.end(), earlier)) std::sort(entries.begin(), entries.end(), earlier);
    for (const auto& [key, record] : entries) index.by_date.emplace_hint(index.by_date.end(), key, record);
    index.dated = true;
    return index;
}

Company::TxnIndex& Company::Numbered(const KindInfo& kind) const {
    TxnIndex& index = txn_indexes_[kind.list];
    if (index.numbered) return index;
    index.by_ref.reserve(by_id_[kind.list].Size());
    records_.ForEach([&](Record& record) {
        if (record.kind == &kind && !record.ref_key.empty()) index.by_ref.emplace(record.ref_key, &record);
    });
    index.numbered = true;
    return index;
}

void Company::Index(Record& record) {
    const KindInfo& kind = *record.kind;
    record.id = ChildText(record.node, kind.id_element.c_str());
    if (!record.id.empty()) by_id_[kind.list].Put(record);
    if (kind.IsList()) {
        record.full_name = FullNameOf(record.node, kind);
        record.name_key = platform::FoldCase(record.full_name);
        record.order_key = ListOrderKey(kind, record.name_key, record.seq);
        if (kind.naming != Naming::None) Point(by_name_[kind.name_space], record.name_key, &record);
        list_order_[kind.name_space][record.order_key] = &record;
    } else {
        record.order_key = ChildText(record.node, "TxnDate");
        record.ref_key = platform::FoldCase(ChildText(record.node, "RefNumber"));
        TxnIndex& index = txn_indexes_[kind.list];
        if (index.dated) index.by_date.emplace(DateOrder::key_type{record.order_key, record.seq}, &record);
        if (index.numbered && !record.ref_key.empty()) index.by_ref.emplace(record.ref_key, &record);
        if (!record.ref_key.empty() && record.ref_key.size() < 18 &&
            record.ref_key.find_first_not_of("0123456789") == std::string::npos) {
            long long& highest = highest_ref_[kind.list];
            highest = std::max(highest, std::atoll(record.ref_key.c_str()));
        }
    }
}

void Company::Unindex(Record& record) {
    const KindInfo& kind = *record.kind;
    by_id_[kind.list].Erase(record);
    if (kind.IsList()) {
        auto& names = by_name_[kind.name_space];
        if (auto it = names.find(record.name_key); it != names.end() && it->second == &record) names.erase(it);
        list_order_[kind.name_space].erase(record.order_key);
    } else {
        TxnIndex& index = txn_indexes_[kind.list];
        if (index.dated) index.by_date.erase({record.order_key, record.seq});
        if (index.numbered) {
            auto [first, last] = index.by_ref.equal_range(record.ref_key);
            for (auto it = first; it != last; ++it) {
                if (it->second == &record) {
                    index.by_ref.erase(it);
                    break;
                }
            }
        }
    }
}

void Company::NoteIds(const Record& record) {
    std::uint64_t& counter = record.kind->IsList() ? next_list_ : next_txn_;
    if (const std::uint64_t value = HexPrefix(record.id); value >= counter) counter = value + 1;
    const long long sequence = std::atoll(record.node.child("EditSequence").text().get());
    if (sequence > last_edit_sequence_) last_edit_sequence_ = sequence;
}

Record& Company::NewRecord(pugi::xml_node node, const KindInfo& kind) {
    Record& record = records_.Make();
    record.node = node;
    record.kind = &kind;
    return record;
}

Record& Company::Insert(const KindInfo& kind, pugi::xml_node built) {
    pugi::xml_node section = Section(kind.IsList() ? "Lists" : "Transactions");
    Record& record = NewRecord(section.append_copy(built), kind);
    Index(record);
    NoteIds(record);
    if (IsChartKind(kind)) PlaceInChart(record, {});
    dirty_ = true;
    return record;
}

void Company::Replace(Record& record, pugi::xml_node built) {
    const std::string oldKey = record.name_key;
    const std::string oldType(ChildText(record.node, "AccountType"));
    Unindex(record);
    pugi::xml_node parent = record.node.parent();
    pugi::xml_node copy = parent.insert_copy_after(built, record.node);
    parent.remove_child(record.node);
    record.node = copy;
    Index(record);
    if (IsChartKind(*record.kind)) {
        const auto parentOf = [](std::string_view key) { return key.substr(0, std::min(key.rfind(':'), key.size())); };
        if (parentOf(oldKey) != parentOf(record.name_key) || oldType != ChildText(record.node, "AccountType")) {
            // Its subaccounts (their names not yet following its own) go with it.
            std::vector<Record*> subaccounts;
            for (Record* account : chart_) {
                if (account->name_key.size() > oldKey.size() && account->name_key.starts_with(oldKey) &&
                    account->name_key[oldKey.size()] == ':') {
                    subaccounts.push_back(account);
                }
            }
            std::erase_if(chart_, [&](const Record* account) {
                return account == &record || std::find(subaccounts.begin(), subaccounts.end(), account) != subaccounts.end();
            });
            PlaceInChart(record, subaccounts);
        }
    }
    dirty_ = true;
}

void Company::Remove(Record& record) {
    Unindex(record);
    if (IsChartKind(*record.kind)) std::erase(chart_, &record);
    record.node.parent().remove_child(record.node);
    records_.Drop(record);
    dirty_ = true;
}

void Company::PlaceInChart(Record& account, const std::vector<Record*>& following) {
    const bool numbered =
        ChildText(Preferences().child("AccountingPreferences"), "IsUsingAccountNumbers") != "false";
    const std::size_t place = DefaultChartPlace(chart_, account, numbered);
    // The file keeps the chart's order: the account's node stands before
    // the node of the account that follows it in the chart, else after the
    // last account's.
    pugi::xml_node section = account.node.parent();
    if (place < chart_.size()) {
        section.insert_move_before(account.node, chart_[place]->node);
    } else if (!chart_.empty()) {
        section.insert_move_after(account.node, chart_.back()->node);
    }
    chart_.insert(chart_.begin() + static_cast<std::ptrdiff_t>(place), &account);
    std::size_t at = place;
    for (Record* next : following) {
        section.insert_move_after(next->node, chart_[at]->node);
        chart_.insert(chart_.begin() + static_cast<std::ptrdiff_t>(++at), next);
    }
}

void Company::Reindex(Record& record) {
    Unindex(record);
    Index(record);
    dirty_ = true;
}

std::string Company::NewListId() {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08llX-%010lld", static_cast<unsigned long long>(next_list_++),
                  NowEpochSeconds() % 10000000000LL);
    return buffer;
}

std::string Company::NewTxnId() {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%llX-%010lld", static_cast<unsigned long long>(next_txn_++),
                  NowEpochSeconds() % 10000000000LL);
    return buffer;
}

std::string Company::NewTxnLineId() { return NewTxnId(); }

std::string Company::NewEditSequence() {
    long long value = NowEpochSeconds() % 10000000000LL;
    if (value <= last_edit_sequence_) value = last_edit_sequence_ + 1;
    last_edit_sequence_ = value;
    return std::to_string(value);
}

}  // namespace qbsandbox

// The company's records and indexes: lookups, changes and new identifiers.
#include "sandbox/Company.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/text/CaseFold.h"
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

std::uint64_t HexPrefix(std::string_view id) {
    const std::size_t dash = id.find('-');
    const std::string prefix(id.substr(0, dash));
    char* end = nullptr;
    const unsigned long long value = std::strtoull(prefix.c_str(), &end, 16);
    return (end != nullptr && *end == '\0' && !prefix.empty()) ? value : 0;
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
    const TextMap<Record*>& ids = by_id_[list];
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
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
    auto index = by_ref_.find(&kind);
    if (index == by_ref_.end()) return found;
    auto [first, last] = index->second.equal_range(platform::FoldCase(refNumber));
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    std::sort(found.begin(), found.end(), [](Record* a, Record* b) { return a->seq < b->seq; });
    return found;
}

long long Company::HighestRefNumber(const KindInfo& kind) const {
    auto it = highest_ref_.find(&kind);
    return it == highest_ref_.end() ? 0 : it->second;
}

Record* Company::FindBySeq(std::uint64_t seq) const {
    auto it = records_.find(seq);
    return it == records_.end() ? nullptr : it->second.get();
}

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
    auto it = txn_order_.find(&kind);
    return it == txn_order_.end() ? kEmpty : it->second;
}

void Company::Index(Record& record) {
    const KindInfo& kind = *record.kind;
    record.id = std::string(ChildText(record.node, kind.id_element.c_str()));
    if (!record.id.empty()) by_id_[kind.list][record.id] = &record;
    if (kind.IsList()) {
        record.full_name = FullNameOf(record.node, kind);
        record.name_key = platform::FoldCase(record.full_name);
        record.order_key = ListOrderKey(kind, record.name_key, record.seq);
        if (kind.naming != Naming::None) by_name_[kind.name_space][record.name_key] = &record;
        list_order_[kind.name_space][record.order_key] = &record;
    } else {
        record.order_key = std::string(ChildText(record.node, "TxnDate"));
        txn_order_[&kind][{record.order_key, record.seq}] = &record;
        record.ref_key = platform::FoldCase(ChildText(record.node, "RefNumber"));
        if (!record.ref_key.empty()) by_ref_[&kind].emplace(record.ref_key, &record);
        if (!record.ref_key.empty() && record.ref_key.size() < 18 &&
            record.ref_key.find_first_not_of("0123456789") == std::string::npos) {
            long long& highest = highest_ref_[&kind];
            highest = std::max(highest, std::atoll(record.ref_key.c_str()));
        }
    }
}

void Company::Unindex(Record& record) {
    const KindInfo& kind = *record.kind;
    TextMap<Record*>& ids = by_id_[kind.list];
    if (auto it = ids.find(record.id); it != ids.end() && it->second == &record) ids.erase(it);
    if (kind.IsList()) {
        auto& names = by_name_[kind.name_space];
        if (auto it = names.find(record.name_key); it != names.end() && it->second == &record) names.erase(it);
        list_order_[kind.name_space].erase(record.order_key);
    } else {
        txn_order_[&kind].erase({record.order_key, record.seq});
        auto& refs = by_ref_[&kind];
        auto [first, last] = refs.equal_range(record.ref_key);
        for (auto it = first; it != last; ++it) {
            if (it->second == &record) {
                refs.erase(it);
                break;
            }
        }
    }
}

void Company::NoteIds(pugi::xml_node node, const KindInfo& kind) {
    const std::string_view id = ChildText(node, kind.id_element.c_str());
    std::uint64_t& counter = kind.IsList() ? next_list_ : next_txn_;
    if (const std::uint64_t value = HexPrefix(id); value >= counter) counter = value + 1;
    const long long sequence = std::atoll(std::string(ChildText(node, "EditSequence")).c_str());
    if (sequence > last_edit_sequence_) last_edit_sequence_ = sequence;
}

Record& Company::Insert(const KindInfo& kind, pugi::xml_node built) {
    pugi::xml_node section = Section(kind.IsList() ? "Lists" : "Transactions");
    auto record = std::make_unique<Record>();
    record->node = section.append_copy(built);
    record->kind = &kind;
    record->seq = next_seq_++;
    Record& stored = *record;
    records_.emplace(stored.seq, std::move(record));
    Index(stored);
    NoteIds(stored.node, kind);
    dirty_ = true;
    return stored;
}

void Company::Replace(Record& record, pugi::xml_node built) {
    Unindex(record);
    pugi::xml_node parent = record.node.parent();
    pugi::xml_node copy = parent.insert_copy_after(built, record.node);
    parent.remove_child(record.node);
    record.node = copy;
    Index(record);
    dirty_ = true;
}

void Company::Remove(Record& record) {
    Unindex(record);
    record.node.parent().remove_child(record.node);
    records_.erase(record.seq);
    dirty_ = true;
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

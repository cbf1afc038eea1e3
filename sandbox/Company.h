// A company file held in memory: its records and the indexes queries use.
//
// The whole file is one pugixml document (the format is in README.md). Each
// list and transaction record is indexed when the file is read: by its
// ListID within its list or its TxnID within its kind (QuickBooks numbers
// each list on its own: a vendor and an item may share a ListID), by full
// name within its name space (customers, vendors, employees and other names
// share one; so do the item kinds and the two terms kinds) and in its list's
// answer order for lists (by name; the items kind by kind). A transaction
// kind's orders, by transaction date and by reference number, are made when
// a request first asks for them and kept up from then on: an answer about
// invoices does not wait for the payments to be ordered. Handlers build a
// changed record in a scratch document first and hand it over whole, so a
// failed request leaves nothing behind.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sandbox/KindTable.h"
#include "sandbox/RecordStore.h"

namespace qbsandbox {

template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
// An index whose keys are texts its records hold (their folded names).
template <typename Value>
using ViewMap = std::unordered_map<std::string_view, Value, TextHash>;

class Company {
public:
    using NameOrder = std::map<std::string, Record*>;
    // By transaction date, then as the records came; the dates are the records' own.
    using DateOrder = std::map<std::pair<std::string_view, std::uint64_t>, Record*>;

    // Loads a company file. Raises quadrel::Error 0x80040403 (could not open
    // the company file) naming the path and the reason.
    static std::unique_ptr<Company> Load(const std::filesystem::path& path);
    // The company of `text`, parsed in place: the company keeps the text.
    static std::unique_ptr<Company> FromText(std::string text, std::filesystem::path path);

    Company(const Company&) = delete;
    Company& operator=(const Company&) = delete;

    std::string Serialize() const;
    // Writes the file atomically (temporary file, flush, rename).
    void Save() const;

    const std::filesystem::path& Path() const noexcept { return path_; }
    void SetPath(std::filesystem::path path) { path_ = std::move(path); }
    bool IsDirty() const noexcept { return dirty_; }
    void MarkDirty() noexcept { dirty_ = true; }
    void ClearDirty() noexcept { dirty_ = false; }

    // The single records and the sections (created on first use).
    pugi::xml_node Host() const { return root_.child("HostRet"); }
    pugi::xml_node CompanyRecord() const { return root_.child("CompanyRet"); }
    pugi::xml_node Preferences() const { return root_.child("PreferencesRet"); }
    pugi::xml_node CompanyActivity() const { return root_.child("CompanyActivityRet"); }
    pugi::xml_node Section(const char* name);

    std::vector<std::string> SupportedVersions() const;
    double HostVersionNumber() const;   // numeric part of the last supported version
    std::string_view Country() const;   // the host's: "US", "CA", "UK" or "AU"
    int FirstFiscalMonth() const;       // 1 unless the company record says otherwise

    // Lookups. A ListID names a record of one list, a TxnID one of a kind:
    // the record of `kind`'s list (of any kind of it) or of list `list`.
    Record* FindById(const KindInfo& kind, std::string_view id) const { return FindInList(kind.list, id); }
    Record* FindInList(std::size_t list, std::string_view id) const;
    // A transaction named by its TxnID alone (an applied-to or deposit
    // line, a link, a cleared status): the first kind of the kind table
    // that holds the id answers. The host gives every new transaction an id
    // of its own, as QuickBooks does.
    Record* FindTxnById(std::string_view id) const;
    Record* FindByName(std::string_view nameSpace, std::string_view fullName) const;
    // The record a reference (an element with ListID and FullName) names in
    // a name space: by its ListID, else by its full name; null when none.
    Record* FindReferenced(pugi::xml_node ref, std::string_view nameSpace) const;
    std::vector<Record*> FindByRefNumber(const KindInfo& kind, std::string_view refNumber) const;
    Record* FindBySeq(std::uint64_t seq) const;
    const NameOrder& ListOrder(std::string_view nameSpace) const;
    // The chart of accounts: the accounts in the order of the company file,
    // as QuickBooks keeps the order its user gave the chart. A new account
    // takes its place by the default order (Chart.h), in the file too; one
    // a modify puts under another parent or type moves there with its
    // subaccounts.
    const std::vector<Record*>& Chart() const noexcept { return chart_; }
    // The records of a hierarchical kind below the full name `nameKey`
    // (folded), in list order.
    std::vector<Record*> Descendants(const KindInfo& kind, std::string_view nameKey) const;
    const DateOrder& TxnOrder(const KindInfo& kind) const;
    std::size_t RecordCount() const noexcept { return records_.Count(); }
    // The highest all-digit RefNumber a kind has used (0 when none).
    long long HighestRefNumber(const KindInfo& kind) const;
    // Every record, in the order the file and the changes brought them.
    template <typename Visit>
    void ForEachRecord(Visit visit) const {
        records_.ForEach([&](const Record& record) { visit(record); });
    }

    // Changes. `built` is a complete record element (usually in a scratch
    // document); it is copied into the company.
    Record& Insert(const KindInfo& kind, pugi::xml_node built);
    void Replace(Record& record, pugi::xml_node built);
    void Remove(Record& record);
    // Re-reads a record's keys after its node was edited in place.
    void Reindex(Record& record);

    // New identifiers, unique in this company.
    std::string NewListId();
    std::string NewTxnId();
    std::string NewTxnLineId();
    std::string NewEditSequence();

    // The full name of a list record as it stands (hierarchical: FullName;
    // flat: Name; sales reps: Initial).
    static std::string FullNameOf(pugi::xml_node node, const KindInfo& kind);

private:
    // A transaction kind's orders, each made on first use.
    struct TxnIndex {
        bool dated = false;
        DateOrder by_date;
        bool numbered = false;
        std::unordered_multimap<std::string_view, Record*, TextHash> by_ref;  // folded RefNumber
    };

    Company() = default;
    void LoadRoot();
    Record& NewRecord(pugi::xml_node node, const KindInfo& kind);
    void Index(Record& record);
    void Unindex(Record& record);
    void NoteIds(const Record& record);
    // Puts an account (not in the chart) at its default place, its node
    // with it, and `following` (its subaccounts, in order) right after it.
    void PlaceInChart(Record& account, const std::vector<Record*>& following);
    TxnIndex& Dated(const KindInfo& kind) const;
    TxnIndex& Numbered(const KindInfo& kind) const;

    std::filesystem::path path_;
    std::string text_;  // the file's text, which the document's strings point into (declared before it)
    pugi::xml_document document_;
    pugi::xml_node root_;
    bool dirty_ = false;

    // The indexes' keys are the records' own texts.
    RecordStore records_;
    std::vector<IdTable> by_id_ = std::vector<IdTable>(ListCount());  // by list
    TextMap<ViewMap<Record*>> by_name_;
    std::unordered_map<std::string, NameOrder> list_order_;
    std::vector<Record*> chart_;  // the accounts, in the chart's order
    mutable std::vector<TxnIndex> txn_indexes_ = std::vector<TxnIndex>(ListCount());  // by the kind's list
    std::vector<long long> highest_ref_ = std::vector<long long>(ListCount());         // by the kind's list
    std::uint64_t next_list_ = 0x80000001;
    std::uint64_t next_txn_ = 0x100;
    long long last_edit_sequence_ = 0;
};

}  // namespace qbsandbox

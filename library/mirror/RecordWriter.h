// The record writer: one ...Ret record of a response into the rows of its
// table and of its detail tables.
//
// Every path of the mirror (Overwrite, Append, Update, ReSynch, single
// tables and the mixed lists) writes a record the same way. Each child
// element of the record takes the form its declaration gives it (a list
// reference, a date, a number, a flag, a text) or, for an element the
// kind's declaration does not name, the form its name tells:
//
//   - a name ending in "Ret" or "Line", the aggregates SalesOrPurchase,
//     SalesAndPurchase, LinkedTxn, EmployeePayrollInfo, FixedAssetSalesInfo,
//     and a unit-of-measure set's RelatedUnit and DefaultUnit entries:
//     a row of the aggregate's detail table (the aggregate's name without
//     "Ret", the line families renamed, followed by "detail"), keyed by the
//     record's ListID or TxnID in IDKey (DoLineItemUpdate); a line group's
//     lines go to the line table with the group's TxnLineID in GroupIDKey
//     (WriteLineRow); payroll parts (Earnings, SickHours, VacationHours)
//     to rows of their own; a custom field (DataExtRet) also fills the
//     record's custom-field column; TaxLineInfo fills the record's own row;
//   - a name ending in "Ref": the columns name_ListID and name_FullName,
//     read from the reference's children (WriteReferenceColumns); the
//     references of an item sales tax group are rows of
//     itemsalestaxgrouplinedetail;
//   - a name ending in "Address": the columns name_part, County going to
//     name_Province (WriteAddressColumns); "...AddressBlock" and
//     CreditCardTxnInfo write nothing; CreditCardInfo fills the columns of
//     its children's names, the card number with its last four digits only;
//   - any other element with children (a currency's CurrencyFormat, a unit
//     set's BaseUnit): the columns name_part, nested parts likewise
//     (WriteNestedColumns), never the parts' texts run together;
//   - a name ending in "Date", TimeCreated and TimeModified: the day;
//   - any other: the column of its name ("Desc" is "Description" under
//     MySQL's rules), the text converted to the column's kind.
//
// Text is stored as QuickBooks wrote it, cut only where it is longer than
// its column, with three exceptions that lose the blanks at its ends: a
// reference's identifier and full name (every path), the plain values of a
// single table's records and those of a mixed list's detail rows (both
// Overwrite and Append only; the Update path stores values as they come).
// Whatever cannot be stored (a column the table lacks, a
// value its column cannot hold, a text cut to size, a detail table the
// database lacks) is logged through LogDbError and the rest of the record
// is written. Before writing, the Overwrite path empties each table once
// per run (GenDeleteTable) and the Update path deletes the record's old
// row and detail rows by its key.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "library/mirror/CustomFieldColumns.h"
#include "library/mirror/MirrorDatabase.h"
#include "library/mirror/MirrorTables.h"
#include "library/mirror/NameMemo.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

enum class WritePath : std::uint8_t { Overwrite, Append, Update };

class MirrorWriter {
public:
    // `mixed_list`: the records are those of a mixed list (items, terms,
    // names), each kind in a table of its own.
    MirrorWriter(MirrorDatabase& db, const CustomFieldNames& names, WritePath path, bool mixed_list = false);

    WritePath Path() const noexcept { return path_; }
    MirrorDatabase& Db() noexcept { return db_; }

    // GenDeleteTable, Overwrite only and once per table in a run: the rows
    // the table's records hold in shared detail tables (by the keys stored
    // before the run), its custom-field detail rows, its own detail tables
    // and then the table itself.
    void EmptyTable(const MirrorTable& table);

    // The old rows of one record: its row in the table by `key_column`, and
    // its detail rows (the table's detail tables, those of the aggregates
    // `record` holds, its custom-field rows). `record` may be empty.
    void DeleteRecordRows(const MirrorTable& table, const TableColumns* columns, std::string_view key_column,
                          std::string_view key, platform::XmlNode record);

    struct Written {
        std::string key;          // the record's ListID or TxnID
        std::string key_element;  // "ListID" or "TxnID" when the record has one
        std::string list_id;      // its ListID
        std::string full_name;    // the text of its last Name or FullName element
    };
    // Writes the record into a new row of `columns` (the table of `table`)
    // and its detail rows. What it returns holds until the next record.
    const Written& WriteRecord(platform::XmlNode record, const MirrorTable& table, const TableColumns& columns);

    // The index row of a record of a mixed list: its ListID, FullName and
    // record table, each when not blank, and a name's or term's Notes.
    void WriteIndexRow(const TableColumns& index, const Written& written, const MirrorTable& record_table,
                       platform::XmlNode record);

    // Where the writer is, for the failure message of the entry (kept by
    // the database, whose gathered rows remember where they came from).
    using Place = WritePlace;
    const Place& Current() const noexcept { return db_.Place(); }
    // The log line's routine for failures of the record's own row.
    std::string RecordRoutine() const;

private:
    struct Target;
    // The column of its row's table a part of an address fills.
    struct PartColumn {
        std::optional<std::size_t> position;
        std::string column;  // its name
    };
    // The columns of its row's table an element fills, found with its rule.
    struct RuleColumns {
        std::optional<std::size_t> value;      // its text's column
        std::optional<std::size_t> list_id;    // a reference's name_ListID
        std::optional<std::size_t> full_name;  // a reference's name_FullName
        std::string list_id_column, full_name_column;  // their names
    };
    static RuleColumns ColumnsOf(const TableColumns& columns, std::string_view element, std::string_view value_column,
                                 bool reference);
    // What a child element of a record becomes, by its name.
    enum class ChildAction : std::uint8_t {
        Aggregate,          // detail rows
        SalesTaxGroupLine,  // a row of the group's lines
        Reference,          // name_ListID, name_FullName
        Nothing,            // an address block, a card transaction
        Address,            // name_part
        CardInfo,           // its parts' columns
        ValueOrParts,       // its text, or name_part columns when it has children
        Value,              // a declared field's text
    };
    struct ChildRule {
        ChildAction action = ChildAction::Value;
        ValueForm form = ValueForm::Other;
        ValueKind kind = ValueKind::Text;
        bool description = false;  // "Desc" under MySQL's rules: the column "Description"
        // What the element names of its record: its key, the name an index
        // row takes, the name a failure message shows.
        static constexpr std::uint8_t kNamesNothing = 0, kKey = 1, kFullName = 2, kPlaceName = 4;
        std::uint8_t names = kNamesNothing;
        RuleColumns columns;  // in the record's table
        // An address's parts: the column each fills, by the part's name.
        NameMemo<PartColumn>* parts = nullptr;
    };
    ChildRule RuleOf(const MirrorTable& table, const TableColumns& columns, std::string_view name);
    NameMemo<ChildRule>& RulesOf(const MirrorTable& table);
    // What the run knows of an aggregate element of an owner table's records.
    // What a child element of an aggregate becomes in its detail row, by its name.
    enum class DetailAction : std::uint8_t { Reference, CustomField, PayrollPart, Address, ValueOrParts };
    struct DetailRule {
        DetailAction action = DetailAction::ValueOrParts;
        bool line = false;         // a line ("...LineRet") of a line group
        bool txn_line_id = false;  // TxnLineID
        bool txn_id = false;       // TxnID
        ValueKind kind = ValueKind::Text;
        bool description = false;  // "Desc" under MySQL's rules: the column "Description"
        RuleColumns columns;       // in the detail table
    };
    DetailRule DetailRuleOf(const TableColumns& columns, std::string_view name) const;
    struct Aggregate {
        std::string name;   // without "Ret", renamed
        std::string table;  // its detail table, lower case
        const TableColumns* columns = nullptr;  // null: the database has no such table
        std::optional<std::size_t> id_key;      // its IDKey column
        // What the aggregate is besides detail rows, by its name.
        bool tax_line_info = false;   // TaxLineInfo: columns of the record's own row, no detail table
        bool custom_field = false;    // DataExt: also the record's custom-field column
        bool applied_to = false;      // AppliedToTxn: the payment targets are remembered
        bool linked = false;          // LinkedTxn: the linked orders are remembered
        bool grouping = false;         // a line group, whose lines go to their own table
        bool keeps_group_key = false;  // its lines carry its TxnLineID as GroupIDKey
        mutable NameMemo<DetailRule> rules;  // of its children, by name
    };
    const Aggregate& AggregateOf(std::string_view element, const MirrorTable& owner, std::string_view key);
    const Aggregate& FindAggregate(std::string_view element, const MirrorTable& owner, std::string_view key);
    void WriteChild(Target& target, platform::XmlNode child, std::string_view name, const ChildRule& rule);
    void WriteAggregate(Target& target, platform::XmlNode aggregate, std::string_view element);
    void DoLineItemUpdate(platform::XmlNode aggregate, const Aggregate& info, Target& owner);
    void WriteGroupLines(platform::XmlNode first_line, std::string_view first_name, std::string_view key,
                         const std::string& group_key, const Target& owner);
    void WriteLineRow(platform::XmlNode line, Target& target);
    void WritePayrollPart(platform::XmlNode part, std::string_view key);
    void WriteSalesTaxGroupLine(platform::XmlNode reference, const Target& owner);
    // `known`: the reference's ListID and FullName columns, found before.
    void WriteReferenceColumns(Target& target, std::string_view element, platform::XmlNode reference,
                               const RuleColumns* known = nullptr);
    // `parts`: the columns of the address's parts found before, by name.
    void WriteAddressColumns(Target& target, std::string_view element, platform::XmlNode address,
                             NameMemo<PartColumn>* parts = nullptr);
    void WriteNestedColumns(Target& target, const std::string& prefix, platform::XmlNode aggregate);
    void WriteCustomFieldColumn(Target& target, platform::XmlNode data_ext, CustomFieldOwner owner);
    void SetColumn(Target& target, std::string_view column, std::string_view text, ValueKind kind);
    // The same for the column at `position` of the row's table (none: the
    // table has no column `column`).
    void SetColumnAt(Target& target, std::optional<std::size_t> position, std::string_view column,
                     std::string_view text, ValueKind kind);
    void Log(const Target& target, std::string_view column, std::string_view value, std::uint32_t number,
             std::string_view description) const;
    void PrepareDetailTable(const std::string& table);
    const TableColumns* DetailTable(const std::string& table, std::string_view routine_table, std::string_view key);

    MirrorDatabase& db_;
    const CustomFieldNames& names_;
    WritePath path_;
    bool trims_record_values_;  // a single table's records, by Overwrite or Append
    bool trims_detail_values_;  // a mixed list's detail rows, by Overwrite or Append
    std::unordered_set<std::string> emptied_;
    std::unordered_map<std::string, Aggregate, NoCaseHash, std::equal_to<>> aggregates_;
    std::unordered_map<const MirrorTable*, NameMemo<ChildRule>> rules_;  // by record table and element
    std::unordered_map<const MirrorTable*, NameMemo<const Aggregate*>> aggregate_memo_;  // by owner and element
    // The memos asked for last (the records of a run mostly share their table).
    std::pair<const MirrorTable*, NameMemo<ChildRule>*> last_rules_{nullptr, nullptr};
    std::pair<const MirrorTable*, NameMemo<const Aggregate*>*> last_aggregates_{nullptr, nullptr};
    std::string column_;  // a column name being composed
    std::string text_;    // an element's text where the document does not hold it whole
    std::string record_key_;  // the key of the record being written
    Written written_;         // what the last record wrote
    std::deque<NameMemo<PartColumn>> part_memos_;  // of the address rules, kept in place
    bool collects_references_ = false;  // for the recursive update, asked once per record
};

}  // namespace quadrel

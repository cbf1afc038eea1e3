// The frame of the list readers: one query of a master list collection, a
// walk over its records, one row per record (or per component line of a
// group or assembly, per item price of a price level), each cell filled by
// the rule of its column.
//
// A list reader is a table of column rules parallel to its layout's table
// (exporter/layouts/ListLayouts.h), as the transaction readers' are
// (ReaderFrame.h: ColumnRule, Rules, ParallelTo): the frame plans the row
// once per retrieval from where the layout put each grid column, so that
// the "Currency" column of multicurrency, the custom-field columns of the
// list's owner word and the user-defined columns fall into place. What the
// frame does the same for every list: asking for the custom fields of an
// owner's records (also when the columns are off, so that every request
// reads alike), the query (the records of the name range, which QuickBooks
// answers with active records only; or every record, tested against the
// name range here), a refused query as a failure, the progress text
// "Loading i of n" + the list's own word, the custom-field values, and the
// error box naming the reader. When the user asked for every record ("get
// all"), the range has no bounds at all: the "ZZZZ" the driver puts into
// the To box is no limit. A list's Kind (ListReaders.cpp) names its
// collection, rules and rows; nothing of one list is written here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "exporter/readers/CellText.h"
#include "exporter/readers/LibraryQuery.h"
#include "exporter/readers/ReaderContext.h"
#include "exporter/readers/ReaderFrame.h"
#include "exporter/userinterface/ErrorBox.h"
#include "library/framework/Catalogue.h"
#include "library/records/Address.h"
#include "library/records/DataExtension.h"

namespace tessaly::readers {

// What the list rules read besides the record.
struct ListFacts {
    const ReaderContext& context;
    double version = 0;  // qbXMLVersionNumber of the session

    bool From(double number) const noexcept { return version >= number - 1e-6; }
};

// What a rule reads: the record, and the entry of an expanded row (the
// component line, the item price); null in the row of a whole record.
template <class Record, class Entry = std::monostate>
struct ListRow {
    using RecordType = Record;
    using EntryType = Entry;

    Record& record;
    const Entry* entry;
    const ListFacts& facts;
};

// How a reader queries its list.
struct ListQuery {
    std::string_view exportType;
    // The reader the error box names: an all-records reader names its base
    // reader.
    std::string_view reader;
    std::string_view statusWord;  // " Customers.."
    bool allRecords = false;      // every record, active or not, range-tested here
};

// "Loading i of n" + the list's word.
void ShowListProgress(UserInterface& ui, long position, long count, std::string_view word);

// --- value rules shared by the lists --------------------------------------------------------
std::string ActiveCell(bool active);
std::string EnumTextCell(std::int32_t code, quadrel::ywEnumerationType enumeration);

template <class Row, auto Getter>
std::string RecordText(const Row& r) { return std::string((r.record.*Getter)()); }
template <class Row, auto Getter>
std::string RecordActive(const Row& r) { return ActiveCell((r.record.*Getter)()); }
template <class Row, auto Getter>
std::string RecordAmount(const Row& r) { return CurrencyCell((r.record.*Getter)()); }
// The entry of an expanded row.
template <class Row, auto Getter>
std::string EntryText(const Row& r) { return std::string(((**r.entry).*Getter)()); }
template <class Row, auto Getter>
std::string EntryDecimal(const Row& r) { return NumberCell(((**r.entry).*Getter)()); }

// An amount that is empty when it is zero (an unset credit limit).
template <class Row, auto Getter>
std::string RecordAmountOrEmpty(const Row& r) {
    const quadrel::Amount value = (r.record.*Getter)();
    return value.Units() == 0 ? std::string() : CurrencyCell(value);
}
template <class Row, auto Getter>
std::string RecordDecimal(const Row& r) { return NumberCell((r.record.*Getter)()); }
// A number the record may lack: empty then.
template <class Row, auto Getter, auto Has>
std::string RecordDecimalIfHeld(const Row& r) {
    return (r.record.*Has)() ? NumberCell((r.record.*Getter)()) : std::string();
}
template <class Row, auto Getter>
std::string RecordDate(const Row& r) { return DateCell((r.record.*Getter)()); }
template <class Row, auto Getter>
std::string RecordCode(const Row& r) { return std::to_string((r.record.*Getter)()); }
template <class Row, auto Getter, quadrel::ywEnumerationType Enumeration>
std::string RecordEnumText(const Row& r) { return EnumTextCell((r.record.*Getter)(), Enumeration); }
// A text that QuickBooks sends from qbXML 6.0 on: empty below.
template <class Row, auto Getter>
std::string RecordTextFrom6(const Row& r) { return r.facts.From(6.0) ? RecordText<Row, Getter>(r) : std::string(); }

// The nine values of an address: Line1 to Line5, City, State, Country,
// PostalCode (country before postal code); Line5 from qbXML 6.0 on.
using AddressTitles = std::string_view[9];
inline constexpr AddressTitles kNameAddressTitles = {
    "Address Line1", "Address Line2", "Address Line3", "Address Line4",      "Address Line5",
    "Address City",  "Address State", "Address Country", "Address Postal Code"};

template <class Row, auto Address, auto Part>
std::string AddressCell(const Row& r) { return std::string(((*(r.record.*Address)()).*Part)()); }
template <class Row, auto Address>
std::string AddressLine5Cell(const Row& r) {
    return r.facts.From(6.0) ? (*(r.record.*Address)()).Line5() : std::string();
}

template <class Row, auto Address, const AddressTitles& Titles>
inline constexpr ColumnRule<Row> kAddressRules[] = {
    {Titles[0], &AddressCell<Row, Address, &quadrel::Address::Line1>},
    {Titles[1], &AddressCell<Row, Address, &quadrel::Address::Line2>},
    {Titles[2], &AddressCell<Row, Address, &quadrel::Address::Line3>},
    {Titles[3], &AddressCell<Row, Address, &quadrel::Address::Line4>},
    {Titles[4], &AddressLine5Cell<Row, Address>},
    {Titles[5], &AddressCell<Row, Address, &quadrel::Address::City>},
    {Titles[6], &AddressCell<Row, Address, &quadrel::Address::State>},
    {Titles[7], &AddressCell<Row, Address, &quadrel::Address::Country>},
    {Titles[8], &AddressCell<Row, Address, &quadrel::Address::PostalCode>},
};

// The contact of a customer, vendor or other name (ColumnGroups.h's
// kContactColumns).
template <class Row>
inline constexpr ColumnRule<Row> kContactRules[] = {
    {"Contact", &RecordText<Row, &Row::RecordType::Contact>},
    {"Alt Contact", &RecordText<Row, &Row::RecordType::AltContact>},
    {"Email", &RecordText<Row, &Row::RecordType::Email>},
    {"Phone", &RecordText<Row, &Row::RecordType::Phone>},
    {"Alt Phone", &RecordText<Row, &Row::RecordType::AltPhone>},
    {"Fax", &RecordText<Row, &Row::RecordType::Fax>},
    {"Saluation", &RecordText<Row, &Row::RecordType::Salutation>},
    {"First Name", &RecordText<Row, &Row::RecordType::FirstName>},
    {"Middle Name", &RecordText<Row, &Row::RecordType::MiddleName>},
    {"Last Name", &RecordText<Row, &Row::RecordType::LastName>},
};

// One list reader. Kind declares
//   using Record, Row;                              the record class, ListRow<Record[, Entry]>
//   static auto Collection();                       the master collection
//   static constexpr bool kOwnsCustomFields;        the list has a custom-field owner word
//   static std::span<const ColumnRule<Row>> ColumnRules();
// and, where its list differs,
//   static constexpr std::int32_t kItemType;        the one item kind the query asks for
//   static auto CustomFields(Record&);              the record's values (null: none)
//   static void Rows(Record&, auto emit);           emit(const Entry*) once per row
template <class Kind>
class ListReader {
public:
    using Record = typename Kind::Record;
    using Row = typename Kind::Row;
    using Entry = typename Row::EntryType;

    ListReader(ReaderContext& context, const ListQuery& query)
        : context_(context), query_(query), facts_{context, context.session.versionNumber} {}

    // The whole reader; a failure ends it in the box "Error in frmMain:
    // Function " + the reader's name, the rows appended before it staying.
    void Read() {
        try {
            const auto collection = Kind::Collection();
            // Asked for wherever the edition keeps them, shown or not.
            if (Kind::kOwnsCustomFields) collection->SetIncludeDataExtensions(context_.session.customFields);
            const ExportChoices& choices = context_.choices;
            if constexpr (requires { Kind::kItemType; }) {
                // A list of one item kind: its own query.
                if (choices.allRecords) {
                    collection->GetActive(Kind::kItemType);
                } else {
                    collection->GetByNameRange(choices.refFrom, choices.refTo, 0, {}, Kind::kItemType);
                }
            } else if (query_.allRecords) {
                collection->GetAll();
            } else if (choices.allRecords) {
                collection->GetActive();
            } else {
                collection->GetByNameRange(choices.refFrom, choices.refTo);
            }
            RaiseIfRefused(*collection->Errors(), collection->Descriptor().class_name);
            Plan();
            const NameRange range(choices.refFrom, choices.refTo, choices.allRecords || !query_.allRecords);
            const long count = collection->Count();
            for (long position = 1; position <= count; ++position) {
                ShowListProgress(context_.ui, position, count, query_.statusWord);
                const auto record = collection->Item(position);
                if (!range.Holds(record->FullName())) continue;
                ReadRecord(dynamic_cast<Record&>(*record));
            }
        } catch (...) {
            ShowErrorBox(context_.ui, "frmMain: Function " + std::string(query_.reader));
        }
    }

private:
    struct PlannedColumn {
        const ColumnRule<Row>* rule = nullptr;  // null: the column stays empty
        const CustomFieldEntry* field = nullptr;
    };

    void Plan() {
        const std::span<const ColumnRule<Row>> rules = Kind::ColumnRules();
        CheckLayout(context_, query_.exportType, rules.size());
        const std::vector<CustomFieldEntry>& fields = context_.customFields.Entries();
        plan_.clear();
        for (const LayoutColumn& column : context_.layout.columns) {
            PlannedColumn planned;
            if (column.row) {
                planned.rule = &rules[*column.row];
                if (planned.rule->customFields) {
                    if (column.customField && *column.customField < fields.size()) {
                        planned.field = &fields[*column.customField];
                    }
                    if (planned.field == nullptr) planned.rule = nullptr;
                }
            }
            plan_.push_back(planned);
        }
    }

    void ReadRecord(Record& record) {
        if constexpr (requires { Kind::Rows(record, [](const Entry*) {}); }) {
            Kind::Rows(record, [&](const Entry* entry) { AddRow(record, entry); });
        } else {
            AddRow(record, nullptr);
        }
    }

    void AddRow(Record& record, const Entry* entry) {
        const Row row{record, entry, facts_};
        ExportRow cells(plan_.size());
        for (std::size_t c = 0; c < plan_.size(); ++c) {
            const PlannedColumn& column = plan_[c];
            if (column.rule == nullptr) continue;
            if (column.field != nullptr) {
                cells[c] = FieldValue(record, column.field->name);
            } else {
                cells[c] = column.rule->value(row);
            }
        }
        context_.grid.AddRow(std::move(cells));
    }

    std::string FieldValue(Record& record, const std::string& name) const {
        if constexpr (requires { Kind::CustomFields(record); }) {
            const auto values = Kind::CustomFields(record);
            return values ? CustomFieldValue(*values, name) : std::string();
        } else if constexpr (Kind::kOwnsCustomFields) {
            return CustomFieldValue(*record.CustomFields(), name);
        } else {
            return {};
        }
    }

    ReaderContext& context_;
    const ListQuery& query_;
    ListFacts facts_;
    std::vector<PlannedColumn> plan_;
};

}  // namespace tessaly::readers

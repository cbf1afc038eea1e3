// The frame of the transaction readers: one query, a walk over the loaded
// transactions, one row per line (or per transaction with "Suppress
// Transaction Lines"), each cell filled by the rule of its column.
//
// A reader is a table of column rules parallel to its layout's table of
// column rows (exporter/layouts): rule i fills every grid column that row i
// of the layout put there, so that a title and its value cannot drift apart
// (ParallelTo checks the two tables at compile time). The layout records
// where each grid column came from; the frame plans the row once per
// retrieval from that record, so a column the layout left out (a switch, a
// feature, a qbXML version) is simply never asked for, and custom-field
// and user-defined columns fall into place. A rule reads its value from the
// transaction (once per transaction, repeated on every line row) or from
// the line. What the frame does the same for every reader of a line-based
// form: the query of the filter mode (LibraryQuery.h), the progress text
// "Loading i of n transactions..", the custom-field columns ("Customer"
// fields from the transaction, "Item" fields from the line), the expansion
// of group lines into their member lines under "SHOW_GROUP", the "GST" and
// "PST" titles of the tax columns on non-US editions, and the error box of
// the reader. A reader's Kind (InvoiceReader.cpp) names its collection, its
// rules and its departures; nothing of one export type is written here.
//
// The vendor-side forms keep two line lists, expense lines and item lines,
// which stand side by side: row k holds expense line k and item line k,
// max(e, t) rows in all (the expense list drives on a tie), and the cells of
// a list that has no line k stay empty, so that no cell moves out from
// under its title.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "exporter/layouts/LayoutTable.h"
#include "exporter/readers/CellText.h"
#include "exporter/readers/LibraryQuery.h"
#include "exporter/readers/ReaderContext.h"
#include "exporter/userinterface/ErrorBox.h"
#include "library/framework/CatalogueCodes.h"
#include "library/framework/Errors.h"
#include "library/records/DataExtension.h"

namespace tessaly::readers {

// Names QuickBooks holds no record of in a list ("Customer"), as far as
// one retrieval has asked.
class NamesNotFound {
public:
    bool Contains(std::string_view list, std::string_view name) const { return keys_.contains(Key(list, name)); }
    // Only after QuickBooks answered that it holds none (FoundNoRecord): a
    // refused name is asked for again.
    void Add(std::string_view list, std::string_view name) { keys_.insert(Key(list, name)); }

private:
    static std::string Key(std::string_view list, std::string_view name) {
        return std::string(list).append(1, '\0').append(name);
    }
    std::unordered_set<std::string> keys_;
};

// What the readers decide once per retrieval.
struct ReaderFacts {
    const ReaderContext& context;
    bool linesShown = true;     // "Suppress Transaction Lines" is clear
    bool nonUsTax = false;      // the version text begins "UK", "AU" or "CA"
    bool earlyForeign = false;  // it is exactly "AU3.0", "UK3.0" or "CA3.0"
    // A failure that leaves its cells empty and lets the rows go on (a
    // vendor the company cannot resolve): the frame raises the first one
    // after the last row, so that the reader still fails in its box.
    mutable std::exception_ptr deferred = nullptr;
    // The names a lookup of this retrieval found no record of, so that each
    // is asked for once (the library's collections keep only the records
    // they found).
    mutable NamesNotFound namesNotFound{};
};
ReaderFacts FactsOf(const ReaderContext& context);

// Keeps `failure` for the end of the rows (the first one only).
void DeferFailure(const ReaderFacts& facts, std::exception_ptr failure) noexcept;

// After a line's item did not resolve: raises QuickBooks' refusal of the
// lookup of the item, if it refused it ("object not found" is no refusal).
void RaiseIfItemLookupRefused();

// The line of a kind whose transactions have none, or of a kind without a
// second line list.
struct NoLine {};

// What a rule reads: a transaction, and the line of a line row (null in the
// row of a whole transaction, and in a paired row where the driving list
// has no line k). `member` is set in the rows of a group's member lines,
// for the rules that read differently there. `paired` is line k of a
// second list (the item lines beside the expense lines of a purchase), or
// null where that list has none.
template <class Form, class Line, class Paired = NoLine>
struct FormRow {
    using FormType = Form;
    using LineType = Line;
    using PairedType = Paired;

    Form& form;
    Line* line;
    const ReaderFacts& facts;
    bool member = false;
    Paired* paired = nullptr;

    const LookupTables& Lookups() const noexcept { return facts.context.lookups; }
    const RunOptions& Options() const noexcept { return facts.context.options; }
};

// How a rule takes part in the rows.
using RuleFlags = std::uint8_t;
inline constexpr RuleFlags kFromTransaction = 0;
inline constexpr RuleFlags kFromLine = 1u << 0;             // read from the line of the row
inline constexpr RuleFlags kEmptyPerTransaction = 1u << 1;  // empty in the row of a whole transaction
inline constexpr RuleFlags kEmptyForMembers = 1u << 2;      // empty in a group member's row
inline constexpr RuleFlags kReadForMembers = 1u << 3;       // read again, as a member, in a member's row
inline constexpr RuleFlags kFromPairedLine = 1u << 4;       // read from the paired line of the row
// Read from the transaction in the row of a whole transaction and again,
// with the line, in each line row.
inline constexpr RuleFlags kReadForLineRows = 1u << 5;

template <class Row>
struct ColumnRule {
    std::string_view title;  // the title of the layout's row, exactly
    std::string (*value)(const Row&) = nullptr;
    RuleFlags flags = kFromTransaction;
    // The custom-field columns (the layout's insertion point): the frame
    // fills them by their entries of the custom-field table.
    bool customFields = false;
};

template <class Row>
constexpr ColumnRule<Row> CustomFieldRule() {
    return {{}, nullptr, kFromTransaction, true};
}

// A rule table composed of runs in order, as the layouts compose theirs.
template <class Row, std::size_t... N>
constexpr std::array<ColumnRule<Row>, (N + ...)> Rules(const ColumnRule<Row> (&... runs)[N]) {
    std::array<ColumnRule<Row>, (N + ...)> table{};
    std::size_t at = 0;
    ((std::copy(runs, runs + N, table.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return table;
}

// True when the rules stand row for row beside the layout's column rows.
template <class Row, std::size_t N, std::size_t M>
constexpr bool ParallelTo(const std::array<ColumnRule<Row>, N>& rules,
                          const std::array<layouts::ColumnRow, M>& rows) {
    if (N != M) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (rules[i].title != rows[i].title || rules[i].customFields != rows[i].customFields) return false;
        if (rules[i].value == nullptr && !rules[i].customFields) return false;
    }
    return true;
}

// The same for a layout written as a plain array.
template <class Row, std::size_t N, std::size_t M>
constexpr bool ParallelTo(const std::array<ColumnRule<Row>, N>& rules, const layouts::ColumnRow (&rows)[M]) {
    std::array<layouts::ColumnRow, M> table{};
    std::copy(rows, rows + M, table.begin());
    return ParallelTo(rules, table);
}

// --- value rules shared by every form ------------------------------------------------------
// The class of a getter: the line rules read the row's line or its paired
// line by the class the getter belongs to.
template <class>
struct GetterClass;
template <class R, class C>
struct GetterClass<R (C::*)() const> { using type = C; };
template <class R, class C>
struct GetterClass<R (C::*)() const noexcept> { using type = C; };

template <auto Getter, class Row>
auto* LineOf(const Row& r) {
    using Class = typename GetterClass<decltype(Getter)>::type;
    if constexpr (std::is_same_v<Class, typename Row::PairedType>) {
        return r.paired;
    } else {
        return r.line;
    }
}

template <class Row, auto Getter>
std::string FormText(const Row& r) { return std::string((r.form.*Getter)()); }
template <class Row, auto Getter>
std::string FormDate(const Row& r) { return DateCell((r.form.*Getter)()); }
template <class Row, auto Getter>
std::string FormAmount(const Row& r) { return CurrencyCell((r.form.*Getter)()); }
template <class Row, auto Getter>
std::string FormDecimal(const Row& r) { return NumberCell((r.form.*Getter)()); }
template <class Row, auto Getter>
std::string FormFlag(const Row& r) { return FlagCell((r.form.*Getter)()); }
template <class Row, auto Getter>
std::string LineText(const Row& r) { return std::string((LineOf<Getter>(r)->*Getter)()); }
template <class Row, auto Getter>
std::string LineDate(const Row& r) { return DateCell((LineOf<Getter>(r)->*Getter)()); }
template <class Row, auto Getter>
std::string LineAmount(const Row& r) { return CurrencyCell((LineOf<Getter>(r)->*Getter)()); }
template <class Row, auto Getter>
std::string LineDecimal(const Row& r) { return NumberCell((LineOf<Getter>(r)->*Getter)()); }
// A quantity or cost of the line, empty when the line holds none (`Holds`
// false: a subtotal line's quantity, a group line's rate) rather than the
// value its getter stands in with.
template <class Row, auto Getter, auto Holds>
std::string LineHeldDecimal(const Row& r) {
    const auto* line = LineOf<Getter>(r);
    return (line->*Holds)() ? NumberCell((line->*Getter)()) : std::string();
}
template <class Row, auto Getter>
std::string LineFlag(const Row& r) { return FlagCell((LineOf<Getter>(r)->*Getter)()); }
// An enumeration (a billable status) as its number.
template <class Row, auto Getter>
std::string LineNumber(const Row& r) { return std::to_string((LineOf<Getter>(r)->*Getter)()); }
// A cell the reader leaves empty.
template <class Row>
std::string EmptyCell(const Row&) { return {}; }

// An account column: with account numbers in use the account's number when
// the account table holds one, else (and otherwise) the full name.
std::string AccountCell(const ReaderFacts& facts, const std::string& fullName);
// The account of a getter of the form or of the line, as AccountCell writes it.
// The currency of a name from the lookup tables: the vendor's, else (when
// that trims empty) the customer's; the text taken as it stands.
std::string NameCurrency(const ReaderFacts& facts, std::string_view name);
template <class Row, auto Getter>
std::string FormAccount(const Row& r) { return AccountCell(r.facts, (r.form.*Getter)()); }
template <class Row, auto Getter>
std::string LineAccount(const Row& r) { return AccountCell(r.facts, (LineOf<Getter>(r)->*Getter)()); }

// --- group expansion -----------------------------------------------------------------------
// The expanders of group lines: the export types whose readers write a
// group's member lines in its place, and the name of each expander's
// error box. A member row is the reader's line row of the member: the same
// transaction cells and rules, departures marked on the rules.
struct GroupExpander {
    std::string_view exportType;
    std::string_view routine;
};
inline constexpr std::array<GroupExpander, 5> kGroupExpanders = {{
    {"Invoice", "InvoiceItemGroup"},
    {"Sales Order", "SalesOrderItemGroup"},
    {"Sales Receipt", "SalesReceiptItemGroup"},
    {"Estimate", "EstimateItemGroup"},
    {"Purchase Order", "PurchaseOrderItemGroup"},
}};
constexpr const GroupExpander* FindGroupExpander(std::string_view exportType) noexcept {
    for (const GroupExpander& expander : kGroupExpanders) {
        if (expander.exportType == exportType) return &expander;
    }
    return nullptr;
}

// --- the frame's own steps ------------------------------------------------------------------
// Raises when the grid was not laid out by the layout of `exportType` with
// `ruleCount` rows (a reader must never fill another layout's columns).
void CheckLayout(const ReaderContext& context, std::string_view exportType, std::size_t ruleCount);
// "Loading i of n transactions..".
void ShowProgress(UserInterface& ui, long position, long count);
// The non-US titles: "GST" over the column keyed "SalesTaxPercentage",
// "PST" over the one keyed "SalesTaxTotal".
void RetitleTaxColumns(ExportGrid& grid);
// Texts in the grid's generic ascending order: without regard to case.
bool CaseBlindLess(std::string_view a, std::string_view b) noexcept;
// The text of a custom field of `values` (empty when it carries none).
std::string CustomFieldValue(quadrel::DataExtensions& values, const std::string& name);

// One reader of a line-based form. Kind declares
//   using Form, Line;                               the transaction and line classes
//   static constexpr std::string_view kReader;      "GetInvoices"
//   static constexpr std::string_view kExportType;  "Invoice"
//   static constexpr QueryShape kQuery;
//   static constexpr bool kRetitlesTaxColumns;
//   static std::shared_ptr<...> Collection();       the master collection
//   static std::span<const ColumnRule<FormRow<Form, Line>>> ColumnRules();
//   static auto Lines(Form&);                       the line collection (Count, Item)
// and, where it departs from the sales forms' model (each optional):
//   static bool KeepsLine(const Line&);             only the lines it keeps give rows
//   static constexpr bool kHeaderRowWhenNoLineRow;  a form whose lines give no row
//                                                   gives its row with the line cells empty
//   static constexpr bool kSortsOnFirstColumn;      the rows end sorted on the first
//                                                   column (unsorted after a failure)
//   static void BeforeQuery(collection, context);   set the collection up for the query
//   static constexpr bool kOneRowPerTransaction;    a form without lines: its one row in
//                                                   both modes (Line is then NoLine)
//   static constexpr bool kTakesCustomFields;       false: never asks for custom fields
//   static constexpr bool kTrapsFailures;           false: a failure passes to the driver
//   static constexpr bool kLinesWhateverSuppress;   its lines give rows in both modes
//   static void Query(collection, context);         its own query in place of the
//                                                   filter mode's (kQuery unused)
//   using PairedLine; static auto PairedLines(Form&);
//                                                   a second line list beside Lines,
//                                                   paired line by line (no KeepsLine)
//   static constexpr ColumnRule<Row> kAppendedColumn;
//                                                   a column the reader adds after the
//                                                   layout's last, under the rule's title
//   static void AfterRows(ReaderContext&);          rows of its own after the last form
//   static constexpr QueryShape QueryOf(const ReaderContext&);
//                                                   the query's shape, where the mode
//                                                   decides it (instead of kQuery)
// A Line without group lines or custom fields (an application of a
// payment) is never expanded and has no custom-field cells.
template <class Kind>
struct PairedLineOf {
    using type = NoLine;
};
template <class Kind>
    requires requires { typename Kind::PairedLine; }
struct PairedLineOf<Kind> {
    using type = typename Kind::PairedLine;
};

template <class Kind>
class FormReader {
public:
    using Form = typename Kind::Form;
    using Line = typename Kind::Line;
    using Paired = typename PairedLineOf<Kind>::type;
    using Row = FormRow<Form, Line, Paired>;

    explicit FormReader(ReaderContext& context)
        : context_(context), facts_(FactsOf(context)), expander_(FindGroupExpander(Kind::kExportType)) {}

    // The whole reader; a failure ends it in the box "Error in frmMain:
    // Function " + the reader's name, the rows appended before it staying.
    void Read() {
        if constexpr (kTrapsFailures) {
            try {
                ReadAll();
            } catch (...) {
                FlushRows(false);
                ShowErrorBox(context_.ui, "frmMain: Function " + std::string(Kind::kReader));
            }
        } else {
            try {
                ReadAll();
            } catch (...) {
                FlushRows(false);
                throw;
            }
        }
    }

private:
    void ReadAll() {
        const auto collection = Kind::Collection();
        if constexpr (kTakesCustomFields) {
            // Exactly while the program shows custom fields: the master
            // collection keeps the switch from an earlier retrieval.
            if (context_.options.CustomFieldsEnabled) {
                collection->SetIncludeDataExtensions(true);
            } else if (collection->IncludeDataExtensions()) {
                collection->SetIncludeDataExtensions(false);
            }
        }
        if constexpr (requires { Kind::BeforeQuery(*collection, context_); }) {
            Kind::BeforeQuery(*collection, context_);
        }
        if constexpr (requires { Kind::Query(*collection, context_); }) {
            Kind::Query(*collection, context_);
        } else if constexpr (requires { Kind::QueryOf(context_); }) {
            FilterQuery(*collection, context_, Kind::QueryOf(context_));
        } else {
            FilterQuery(*collection, context_, Kind::kQuery);
        }
        Plan();
        // The rows are all that is read of the transactions: each one is
        // let go as soon as its rows are made, so that the loaded records
        // and the grid's rows are never held whole at the same time.
        const long count = collection->Count();
        std::vector<decltype(collection->Item(1))> forms;
        forms.reserve(static_cast<std::size_t>(count));
        for (long position = 1; position <= count; ++position) forms.push_back(collection->Item(position));
        collection->Clear();
        for (long position = 1; position <= count; ++position) {
            ShowProgress(context_.ui, position, count);
            auto& form = forms[static_cast<std::size_t>(position - 1)];
            ReadForm(*form);
            form.reset();
        }
        FlushRows(kSorts);
        if constexpr (requires { Kind::AfterRows(context_); }) Kind::AfterRows(context_);
        if (Kind::kRetitlesTaxColumns && facts_.nonUsTax) RetitleTaxColumns(context_.grid);
        if (facts_.deferred) std::rethrow_exception(facts_.deferred);
    }

    static constexpr bool kPaired = !std::is_same_v<Paired, NoLine>;

    static constexpr bool kSorts = [] {
        if constexpr (requires { Kind::kSortsOnFirstColumn; }) return Kind::kSortsOnFirstColumn;
        return false;
    }();
    static constexpr bool kTrapsFailures = [] {
        if constexpr (requires { Kind::kTrapsFailures; }) return Kind::kTrapsFailures;
        return true;
    }();
    static constexpr bool kTakesCustomFields = [] {
        if constexpr (requires { Kind::kTakesCustomFields; }) return Kind::kTakesCustomFields;
        return true;
    }();
    static constexpr bool kOneRowPerTransaction = [] {
        if constexpr (requires { Kind::kOneRowPerTransaction; }) return Kind::kOneRowPerTransaction;
        return false;
    }();
    static constexpr bool kLinesWhateverSuppress = [] {
        if constexpr (requires { Kind::kLinesWhateverSuppress; }) return Kind::kLinesWhateverSuppress;
        return false;
    }();
    static constexpr bool kHeaderRowWhenNoLineRow = [] {
        if constexpr (requires { Kind::kHeaderRowWhenNoLineRow; }) return Kind::kHeaderRowWhenNoLineRow;
        return false;
    }();

    // A row of the retrieval: to the grid, or held to be sorted.
    void Emit(ExportRow row) {
        if (kSorts) {
            held_.push_back(std::move(row));
        } else {
            context_.grid.AddRow(std::move(row));
        }
    }
    // The held rows to the grid, in ascending order of their first cell
    // (the grid's generic order: texts without regard to case) when `sort`.
    void FlushRows(bool sort) {
        if (sort) {
            std::stable_sort(held_.begin(), held_.end(), [](const ExportRow& a, const ExportRow& b) {
                return CaseBlindLess(a.empty() ? std::string_view() : a[0], b.empty() ? std::string_view() : b[0]);
            });
        }
        for (ExportRow& row : held_) context_.grid.AddRow(std::move(row));
        held_.clear();
    }

    using SharedCells = std::shared_ptr<const ExportRow::SharedCells>;

    // Where a column's value comes from.
    enum class Source : std::uint8_t { Transaction, Line, PairedLine };

    struct PlannedColumn {
        const ColumnRule<Row>* rule = nullptr;  // null: the column stays empty
        const CustomFieldEntry* field = nullptr;
        Source source = Source::Transaction;
    };

    static constexpr Source SourceOf(RuleFlags flags) noexcept {
        if ((flags & kFromPairedLine) != 0) return Source::PairedLine;
        return (flags & kFromLine) != 0 ? Source::Line : Source::Transaction;
    }

    void Plan() {
        const std::span<const ColumnRule<Row>> rules = Kind::ColumnRules();
        CheckLayout(context_, Kind::kExportType, rules.size());
        const std::vector<CustomFieldEntry>& fields = context_.customFields.Entries();
        plan_.clear();
        for (const LayoutColumn& column : context_.layout.columns) {
            PlannedColumn planned;
            if (column.row) {
                planned.rule = &rules[*column.row];
                planned.source = SourceOf(planned.rule->flags);
                if (planned.rule->customFields && column.customField && *column.customField < fields.size()) {
                    planned.field = &fields[*column.customField];
                    planned.source = planned.field->ownerWord == "Item" ? Source::Line : Source::Transaction;
                }
            }
            plan_.push_back(planned);
        }
        if constexpr (requires { Kind::kAppendedColumn; }) {
            context_.grid.InsertColumn(context_.grid.ColumnCount(), std::string(Kind::kAppendedColumn.title));
            plan_.push_back({&Kind::kAppendedColumn, nullptr, SourceOf(Kind::kAppendedColumn.flags)});
        }
        lineColumns_.clear();
        for (std::size_t c = 0; c < plan_.size(); ++c) {
            if (MaySetOnLineRow(plan_[c])) lineColumns_.push_back(static_cast<std::uint32_t>(c));
        }
    }

    // Whether LineRow may give a line row a cell of its own in `column`.
    static bool MaySetOnLineRow(const PlannedColumn& column) noexcept {
        if (column.rule == nullptr) return false;
        return column.source != Source::Transaction ||
               (column.rule->flags & (kEmptyForMembers | kReadForLineRows | kReadForMembers)) != 0;
    }

    std::string Cell(const PlannedColumn& column, const Row& row) const {
        if (column.field != nullptr) {
            if constexpr (requires { row.line->CustomFields(); row.form.CustomFields(); }) {
                const auto values =
                column.source == Source::Line ? row.line->CustomFields() : row.form.CustomFields();
                return CustomFieldValue(*values, column.field->name);
            } else {
                return std::string();  // a kind without custom fields has no such column
            }
        }
        return column.rule->customFields ? std::string() : column.rule->value(row);
    }

    // The cells the transaction gives every one of its rows, appended in
    // column order into the list kept for them, then copied to the block its
    // rows share (which takes no more room than they fill).
    SharedCells TransactionCells(Form& form) {
        headCells_.Clear();
        const Row row{form, nullptr, facts_};
        for (const PlannedColumn& column : plan_) {
            if (column.rule == nullptr || column.source != Source::Transaction ||
                (!facts_.linesShown && (column.rule->flags & kEmptyPerTransaction) != 0)) {
                headCells_.Add({});
            } else {
                headCells_.Add(Cell(column, row));
            }
        }
        return std::make_shared<const ExportRow::SharedCells>(headCells_);
    }

    // A line row: one walk over the columns a line row may set, each cell
    // read once into the list kept for it, the row's own cells then packed
    // in one block (the grid holds a row per line of the whole retrieval).
    ExportRow LineRow(const SharedCells& head, const Row& row) {
        lineCells_.Clear();
        for (const std::uint32_t c : lineColumns_) {
            const PlannedColumn& column = plan_[c];
            if (row.member && (column.rule->flags & kEmptyForMembers) != 0) {
                lineCells_.Add(c, {});
            } else if (column.source == Source::Line) {
                if (row.line != nullptr) lineCells_.Add(c, Cell(column, row));
            } else if (column.source == Source::PairedLine) {
                if (row.paired != nullptr) lineCells_.Add(c, Cell(column, row));
            } else if ((column.rule->flags & kReadForLineRows) != 0 ||
                       (row.member && (column.rule->flags & kReadForMembers) != 0)) {
                lineCells_.Add(c, Cell(column, row));
            }
        }
        return ExportRow::Over(head, lineCells_);
    }

    void ReadForm(Form& form) {
        SharedCells head = TransactionCells(form);
        if (kOneRowPerTransaction || (!facts_.linesShown && !kLinesWhateverSuppress)) {
            Emit(ExportRow::Over(std::move(head)));
            return;
        }
        // Every line row of the transaction reads its cells from one copy.
        if constexpr (!kOneRowPerTransaction) ReadLines(form, head);
    }

    // Row k of the two lists side by side: max(e, t) rows, the list
    // without a line k giving empty cells.
    void ReadPairedLines(Form& form, const SharedCells& head) {
        const auto lines = Kind::Lines(form);
        const auto paired = Kind::PairedLines(form);
        const long driving = lines->Count();
        const long beside = paired->Count();
        const long count = std::max(driving, beside);
        for (long k = 1; k <= count; ++k) {
            const auto line = k <= driving ? lines->Item(k) : nullptr;
            const auto other = k <= beside ? paired->Item(k) : nullptr;
            Emit(LineRow(head, Row{form, line.get(), facts_, false, other.get()}));
        }
    }

    void ReadLines(Form& form, const SharedCells& head) {
        if constexpr (kPaired) {
            ReadPairedLines(form, head);
            return;
        }
        const auto lines = Kind::Lines(form);
        const long count = lines->Count();
        bool wrote = false;
        for (long position = 1; position <= count; ++position) {
            Line& line = *lines->Item(position);
            if constexpr (requires { Kind::KeepsLine(line); }) {
                if (!Kind::KeepsLine(line)) continue;
            }
            wrote = true;
            if constexpr (requires { line.IsGroup(); }) {
                if (IsGroupToExpand(line)) {
                    ExpandGroup(form, line, head);
                    continue;
                }
            }
            Emit(LineRow(head, Row{form, &line, facts_}));
        }
        if (kHeaderRowWhenNoLineRow && !wrote) Emit(ExportRow::Over(head));
    }

    // A group line whose item is a group item of the company and which has
    // member lines; any other line (a group without members, an item the
    // company's list does not hold) is written as it stands. A refused
    // lookup of the item fails the reader.
    bool IsGroupToExpand(Line& line) const {
        if (expander_ == nullptr || !context_.options.ShowGroup) return false;
        if (!line.IsGroup() || line.Item().empty() || line.GroupLines()->Count() == 0) return false;
        const auto item = line.ItemObject();
        if (!item) RaiseIfItemLookupRefused();
        return item && item->ItemType() == quadrel::qbItemGroup;
    }

    // One row per member line in the group line's place. A failure ends
    // the group in the expander's own box; the rows of the members before
    // it stay, and the reader goes on with the next line.
    void ExpandGroup(Form& form, Line& group, const SharedCells& head) {
        try {
            const auto members = group.GroupLines();
            const long count = members->Count();
            for (long position = 1; position <= count; ++position) {
                Emit(LineRow(head, Row{form, members->Item(position).get(), facts_, true}));
            }
        } catch (...) {
            ShowErrorBox(context_.ui, "frmMain: Function " + std::string(expander_->routine));
        }
    }

    ReaderContext& context_;
    ReaderFacts facts_;
    const GroupExpander* expander_;
    std::vector<PlannedColumn> plan_;
    std::vector<std::uint32_t> lineColumns_;  // the columns a line row may set of its own
    ExportRow::SharedCells headCells_;  // a transaction's cells as they are read
    ExportRow::OwnCellList lineCells_;  // a line row's own cells as they are read
    std::vector<ExportRow> held_;
};

}  // namespace tessaly::readers

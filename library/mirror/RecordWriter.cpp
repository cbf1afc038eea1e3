// The record writer: records into rows, detail rows, custom-field columns.
#include "library/mirror/RecordWriter.h"

#include <array>
#include <set>
#include <utility>

#include "library/mirror/DBInterface.h"
#include "platform/text/TextLines.h"

namespace quadrel {
namespace {

constexpr std::uint32_t kNoSuchColumn = 3265;  // the number the Windows system logged for a missing column
// DetailTable logs this number when the database has no table for an aggregate, while
// kNoSuchColumn is for a single value that finds no column in a table that is there.
constexpr std::uint32_t kNoSuchTable = 0x80040E37;

// The aggregates that are detail rows of the record: names ending in "Ret"
// or "Line", five more, and the repeated units of a unit-of-measure set.
bool IsAggregateName(std::string_view name) {
    static constexpr std::array<std::string_view, 7> kAggregates = {
        "SalesOrPurchase",     "SalesAndPurchase", "LinkedTxn",  "EmployeePayrollInfo",
        "FixedAssetSalesInfo", "RelatedUnit",      "DefaultUnit"};
    // The suffixes are matched in exact case. "DataExtRet" passes here too, which is how a
    // record's custom fields come to WriteAggregate and not to the plain value columns.
    if (name.ends_with("Ret") || name.ends_with("Line")) return true;
    for (std::string_view aggregate : kAggregates) {
        if (name == aggregate) return true;
    }
    return false;
}

// The date rule of the element names.
bool IsDateName(std::string_view name) {
    // "TxnDate" is a date by its ending. A record's element is judged this way only when the table
    // declares no form that settles its kind; detail rows have no declared forms and rely on this
    // rule alone.
    return name.ends_with("Date") || name == "TimeCreated" || name == "TimeModified";
}

// Matched without regard to letter case, unlike the aggregate names above.
bool IsPayrollPart(std::string_view name) {
    return EqualsNoCase(name, "Earnings") || EqualsNoCase(name, "SickHours") || EqualsNoCase(name, "VacationHours");
}

// The text of an element without element children into `text` (true), or
// false when it has children. A loaded document keeps a value element's
// text in the element itself, so the usual element is read at once.
bool LeafText(platform::XmlNode element, std::string& buffer, std::string_view& text) {
    const pugi::xml_node held = element.Raw();
    // With no child node at all, the text is held in the element itself or there is none, and
    // value() then gives an empty string. The view points into the document and `buffer` stays
    // untouched.
    if (!platform::detail::PugiHandle::Of(held.first_child())) {
        text = held.value();
        return true;
    }
    // There are child nodes, but they may be mere text. From here the view may point into
    // `buffer`, so the caller has to use it before the buffer takes another text.
    if (element.HasChildren()) return false;
    text = element.TextView(buffer);
    return true;
}

// A declared form outranks the name: an element "ShipDate" declared as Text stays text, while the
// same name without a deciding form (a reference or an undeclared element) becomes a date.
ValueKind KindOfForm(ValueForm form, std::string_view name) {
    switch (form) {
        case ValueForm::Date: return ValueKind::Date;
        case ValueForm::Flag: return ValueKind::Flag;
        case ValueForm::Number: return ValueKind::Number;
        case ValueForm::Text: return ValueKind::Text;
        default: return IsDateName(name) ? ValueKind::Date : ValueKind::Text;
    }
}

}  // namespace

// A row being written, with what its log lines name.
struct MirrorWriter::Target {
    RowLease row;
    // Null for the rows of WritePayrollPart, so whatever that method calls with its target must
    // not read this field.
    const MirrorTable* table;    // the record's table
    std::string_view log_table;  // the table (or aggregate) the log names
    bool record_row;             // the record's own row (else a detail row)
    // Empty in the record's target until WriteRecord meets a key element. Detail rows are written
    // while the record is still being read, so they get the key only if its element stands before
    // them.
    std::string_view key;        // the record's key (held by the writer or by the owner's target)
    // Set by WriteRecord alone; the other targets leave it null, as their elements don't pass
    // through WriteChild.
    NameMemo<ChildRule>* rules = nullptr;  // the record row's rules of its elements
};

// On the update path plain values keep their blanks. On the other paths exactly one of the two
// flags is set: a mixed list trims the values of detail rows, any other run those of the record
// row. The parts of references are trimmed whatever the path.
MirrorWriter::MirrorWriter(MirrorDatabase& db, const CustomFieldNames& names, WritePath path, bool mixed_list)
    : db_(db),
      names_(names),
      path_(path),
      trims_record_values_(path != WritePath::Update && !mixed_list),
      trims_detail_values_(path != WritePath::Update && mixed_list) {}

std::string MirrorWriter::RecordRoutine() const {
    return RecordRoutineOf(db_.Place().name, path_ == WritePath::Update);
}

// --- emptying and deleting ---------------------------------------------------------

namespace {

// A declared key column that the table lacks gives no position; there is no falling back to the
// other one. Only an unknown key tries both, ListID before TxnID.
std::optional<std::size_t> KeyPosition(const MirrorTable& table, const TableColumns& columns) {
    switch (table.key) {
        case KeyColumn::ListID: return columns.Position("ListID");
        case KeyColumn::TxnID: return columns.Position("TxnID");
        case KeyColumn::Unknown: break;
    }
    if (auto list_id = columns.Position("ListID")) return list_id;
    return columns.Position("TxnID");
}

}  // namespace

void MirrorWriter::EmptyTable(const MirrorTable& table) {
    // Works on the overwrite path only, and once per table name for the life of this writer: a
    // second call would delete the rows written since the first. The name is marked even when the
    // database has no such table.
    if (path_ != WritePath::Overwrite || !emptied_.insert(table.name).second) return;
    const TableColumns* main = db_.Table(table.name);
    const std::optional<std::size_t> key = main ? KeyPosition(table, *main) : std::nullopt;
    // Shared detail tables lose the rows of the records stored before the run.
    for (const std::string& detail : table.shared_details) {
        const TableColumns* rows = db_.Table(detail);
        if (!rows || !key) continue;
        if (auto id_key = rows->Position("IDKey")) db_.DeleteOwnedRows(*rows, *id_key, *main, *key);
    }
    if (const TableColumns* custom = db_.Table("dataextdetail")) {
        // This table holds custom fields of many record tables. DoLineItemUpdate writes the record
        // table's name into OwnerType, so deleting by it leaves the others' rows alone.
        if (auto owner = custom->Position("OwnerType")) db_.DeleteWhere(*custom, *owner, table.name);
    }
    for (const std::string& detail : table.owned_details) {
        // The set is shared with PrepareDetailTable. A detail table that was emptied there may
        // already hold rows of this run and must not be emptied again.
        if (!emptied_.insert(detail).second) continue;
        if (const TableColumns* rows = db_.Table(detail)) db_.DeleteAll(*rows);
    }
    // The main table goes last, because the shared detail rows above are picked out by its key
    // column; with its rows gone first, nothing would tell which of them it owned.
    if (main) db_.DeleteAll(*main);
}

void MirrorWriter::PrepareDetailTable(const std::string& table) {
    // Empties a detail table the first time an aggregate needs it, which also covers tables that
    // no MirrorTable lists. Shared tables are left out, as they hold the rows of other record
    // tables; EmptyTable removes just the owned ones.
    if (path_ != WritePath::Overwrite || IsSharedDetailTable(table) || !emptied_.insert(table).second) return;
    if (const TableColumns* rows = db_.Table(table)) db_.DeleteAll(*rows);
}

void MirrorWriter::DeleteRecordRows(const MirrorTable& table, const TableColumns* columns, std::string_view key_column,
                                    std::string_view key, platform::XmlNode record) {
    const std::string id(key);
    // Without the main table's columns the detail rows are still deleted.
    if (columns) {
        if (auto position = columns->Position(key_column)) db_.DeleteWhere(*columns, *position, id);
    }
    // A set, so that a table named both by the lists and by the record is gone through once. The
    // lists matter when the new record no longer has an aggregate whose rows are still stored; the
    // record's own children add the tables that no list names.
    std::set<std::string> details(table.owned_details.begin(), table.owned_details.end());
    details.insert(table.shared_details.begin(), table.shared_details.end());
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (!IsAggregateName(name)) continue;
        details.insert(DetailTableOf(name, table.name));
        // A group holds its lines one level deeper, and WriteGroupLines stores them in a table of
        // their own, so those tables have to be found here as well.
        for (platform::XmlNode line : child.ChildNodes()) {
            if (line.BaseName().ends_with("LineRet")) details.insert(DetailTableOf(line.BaseName(), table.name));
        }
    }
    // Custom fields need a narrower condition than IDKey alone, so they are taken out here and
    // deleted separately below.
    details.erase("dataextdetail");
    for (const std::string& detail : details) {
        const TableColumns* rows = db_.Table(detail);
        if (!rows) continue;
        if (auto id_key = rows->Position("IDKey")) db_.DeleteWhere(*rows, *id_key, id);
    }
    if (const TableColumns* custom = db_.Table("dataextdetail")) {
        const auto id_key = custom->Position("IDKey");
        const auto owner = custom->Position("OwnerType");
        // With both columns present, only the fields stored for this record table go; another
        // table's rows under an equal key stay. A table without OwnerType can only be matched by
        // key.
        if (id_key && owner) {
            db_.DeleteWhere(*custom, *id_key, id, *owner, table.name);
        } else if (id_key) {
            db_.DeleteWhere(*custom, *id_key, id);
        }
    }
}

// --- the record ------------------------------------------------------------------------

const MirrorWriter::Written& MirrorWriter::WriteRecord(platform::XmlNode record, const MirrorTable& table,
                                                       const TableColumns& columns) {
    // The row is filled in the order of the record's elements and inserted after the last one.
    // Detail rows are inserted on the way, so they reach the database before the record's own row.
    Target target{RowLease(db_, columns), &table, table.name, true, {}, &RulesOf(table)};
    // Asked once per record; the reference branches of WriteChild and DoLineItemUpdate read the
    // stored answer.
    collects_references_ = CollectsReferences();
    WritePlace& place = db_.Place();
    place.table.assign(table.name);
    place.key.clear();
    place.name.clear();
    place.update = path_ == WritePath::Update;
    // Each record's texts take the room of the last one's.
    Written& written = written_;
    // The returned reference is to this one member, so the caller must be done with it before the
    // next WriteRecord.
    written.key.clear();
    written.key_element.clear();
    written.list_id.clear();
    written.full_name.clear();
    for (platform::XmlNode child : record.ChildNodes()) {
        // The rule of the element's name, decided once per table and name.
        const auto [name, rule] = target.rules->GetHeld(
            child.Raw().name(), [child] { return child.BaseName(); },
            [this, &table, &columns](std::string_view element) { return RuleOf(table, columns, element); });
        if (rule.names != ChildRule::kNamesNothing) {
            if (rule.names & ChildRule::kKey) {
                // Copied out of `text_`, since the next value may overwrite that buffer, while
                // target.key and the detail rows go on viewing the key until the record is done.
                record_key_.assign(child.TextView(text_));
                target.key = record_key_;
                place.key.assign(target.key);
                written.key = target.key;
                // The last key element gives the key, but the first one other than TxnLineID gives
                // key_element. A record with TxnID 5 and then TxnLineID 7 ends with key 7 and
                // key_element "TxnID".
                if (name != "TxnLineID" && written.key_element.empty()) written.key_element = name;
                if (name == "ListID") written.list_id = target.key;
            }
            // Both Name and FullName land here and the later one stays: Name "B" followed by
            // FullName "A:B" leaves "A:B".
            if (rule.names & ChildRule::kFullName) written.full_name.assign(child.TextView(text_));
            if (rule.names & ChildRule::kPlaceName) place.name.assign(child.TextView(text_));
        }
        // Runs after the key is taken, so that anything logged for the key element itself already
        // names the record. The key element is also written to its own column here.
        WriteChild(target, child, name, rule);
    }
    // Set again so that the record's insert runs under its own table's name, whatever the
    // children's rows left there.
    place.table.assign(table.name);
    db_.Insert(*target.row);
    return written;
}

void MirrorWriter::WriteIndexRow(const TableColumns& index, const Written& written, const MirrorTable& record_table,
                                 platform::XmlNode record) {
    // The target views written.key, so `written` must stay unchanged until the insert. Log lines
    // name the index table but carry the record's routine.
    Target target{RowLease(db_, index), &record_table, index.name, true, written.key};
    // Empty text and text of spaces only count as blank; such a column is left unset in the index
    // row.
    auto blank = [](std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; };
    if (!blank(written.list_id)) SetColumn(target, "ListID", written.list_id, ValueKind::Text);
    if (!blank(written.full_name)) SetColumn(target, "FullName", written.full_name, ValueKind::Text);
    SetColumn(target, "TableName", record_table.name, ValueKind::Text);
    // The notes of names and terms are also the index's, where it has the column.
    const platform::XmlNode notes = record.Child("Notes");
    // The column is looked for first because SetColumn would log a missing one for every record
    // with notes.
    if (!notes.Empty() && !EqualsNoCase(index.name, "items") && index.Position("Notes")) {
        SetColumn(target, "Notes", notes.TextView(text_), ValueKind::Text);
    }
    db_.Insert(*target.row);
}

// For a reference "CustomerRef" this finds "CustomerRef_ListID" and "CustomerRef_FullName";
// otherwise the one column of the value. A position may stay empty. The names are kept beside the
// positions because SetColumnAt needs them for its log lines.
MirrorWriter::RuleColumns MirrorWriter::ColumnsOf(const TableColumns& columns, std::string_view element,
                                                 std::string_view value_column, bool reference) {
    RuleColumns found;
    if (reference) {
        found.list_id_column = std::string(element) + "_ListID";
        found.full_name_column = std::string(element) + "_FullName";
        found.list_id = columns.Position(found.list_id_column);
        found.full_name = columns.Position(found.full_name_column);
    } else {
        found.value = columns.Position(value_column);
    }
    return found;
}

MirrorWriter::ChildRule MirrorWriter::RuleOf(const MirrorTable& table, const TableColumns& columns,
                                             std::string_view name) {
    ChildRule rule;
    rule.form = table.FormOf(name);
    rule.kind = KindOfForm(rule.form, name);
    // DESC is a reserved word in MySQL; under its rules the value goes to the column
    // "Description".
    rule.description = name == "Desc" && db_.MySqlRules();
    // The three tests are independent and their bits add up: "FullName" sets both kFullName and
    // kPlaceName, "Name" only the first.
    if (name == "TxnID" || name == "ListID" || name == "TxnLineID") rule.names |= ChildRule::kKey;
    if (name == "Name" || name == "FullName") rule.names |= ChildRule::kFullName;
    if (name == "FullName" || name == "RefNumber") rule.names |= ChildRule::kPlaceName;
    // The name decides only where the table declares nothing. A declared text element ending in
    // "Ret" stays a plain value and opens no detail row.
    const bool undeclared = rule.form == ValueForm::Other;
    if (undeclared && IsAggregateName(name)) {
        rule.action = ChildAction::Aggregate;
    } else if (rule.form == ValueForm::Reference || (undeclared && name.ends_with("Ref"))) {
        // In this table a reference becomes a detail row of its own instead of columns in the
        // record's row.
        rule.action = table.name == "itemsalestaxgroup" ? ChildAction::SalesTaxGroupLine : ChildAction::Reference;
    } else if (undeclared && (EndsWithNoCase(name, "AddressBlock") || name == "CreditCardTxnInfo")) {
        // These elements are dropped without a log line. "BillAddressBlock" doesn't end in
        // "Address", so without this branch it would be taken for a value with parts.
        rule.action = ChildAction::Nothing;
    } else if (undeclared && EndsWithNoCase(name, "Address")) {
        rule.action = ChildAction::Address;
    } else if (undeclared && EqualsNoCase(name, "CreditCardInfo")) {
        rule.action = ChildAction::CardInfo;
    } else {
        rule.action = undeclared ? ChildAction::ValueOrParts : ChildAction::Value;
    }
    // The rule keeps a pointer to the new memo, so part_memos_ must not move its elements as it
    // grows. Each address element gets its own memo, because the column names in it begin with
    // that element's name.
    if (rule.action == ChildAction::Address) rule.parts = &part_memos_.emplace_back();
    if (rule.action == ChildAction::Reference || rule.action == ChildAction::Value ||
        rule.action == ChildAction::ValueOrParts) {
        // Only these three actions use columns found beforehand; the others write to another row
        // or work out their column names part by part.
        rule.columns = ColumnsOf(columns, name, rule.description ? std::string_view("Description") : name,
                                 rule.action == ChildAction::Reference);
    }
    return rule;
}

void MirrorWriter::WriteChild(Target& target, platform::XmlNode child, std::string_view name, const ChildRule& rule) {
    const MirrorTable& table = *target.table;
    switch (rule.action) {
        case ChildAction::Aggregate: WriteAggregate(target, child, name); return;
        case ChildAction::SalesTaxGroupLine: WriteSalesTaxGroupLine(child, target); return;
        case ChildAction::Reference:
            // WriteRecord has already found both column positions, so the usual parts need no
            // lookup by name.
            WriteReferenceColumns(target, name, child, &rule.columns);
            if (collects_references_) CollectReferencedEntities(table.name, name, child);
            return;
        case ChildAction::Nothing: return;
        case ChildAction::Address: WriteAddressColumns(target, name, child, rule.parts); return;
        case ChildAction::CardInfo:
            for (platform::XmlNode part : child.ChildNodes()) {
                // The parts go to columns of their own names, without the element's name in front.
                SetColumn(target, part.BaseName(), part.TextView(text_), ValueKind::Text);
            }
            return;
        case ChildAction::ValueOrParts: break;
        case ChildAction::Value: break;
    }
    std::string_view text;
    // A declared value is read as text without a look for children. Only an undeclared element may
    // turn out to have parts, which then become columns named after it and the part.
    if (rule.action == ChildAction::Value) {
        text = child.TextView(text_);
    } else if (!LeafText(child, text_, text)) {
        WriteNestedColumns(target, std::string(name), child);
        return;
    }
    // The position was found when the rule was made; the name passed beside it serves the log
    // only. `text` may view `text_`, so nothing may reuse that buffer before this call.
    SetColumnAt(target, rule.columns.value, rule.description ? std::string_view("Description") : name,
                trims_record_values_ ? platform::TrimBlanks(text) : text, rule.kind);
}

// Rules are kept by the table's address, so a MirrorTable must stay where it is while the writer
// lives. The last pair saves the map lookup for a run of records of one table, and relies on
// rules_ keeping its memos in place.
NameMemo<MirrorWriter::ChildRule>& MirrorWriter::RulesOf(const MirrorTable& table) {
    if (last_rules_.first != &table) last_rules_ = {&table, &rules_[&table]};
    return *last_rules_.second;
}

// The memo holds pointers into aggregates_, so FindAggregate runs once per owner and element name.
// `key` plays no part in the answer: it only names the record in the log line when the table turns
// out to be missing.
const MirrorWriter::Aggregate& MirrorWriter::AggregateOf(std::string_view element, const MirrorTable& owner,
                                                         std::string_view key) {
    if (last_aggregates_.first != &owner) last_aggregates_ = {&owner, &aggregate_memo_[&owner]};
    return *last_aggregates_.second->Get(
        element, [&](std::string_view name) { return &FindAggregate(name, owner, key); });
}

const MirrorWriter::Aggregate& MirrorWriter::FindAggregate(std::string_view element, const MirrorTable& owner,
                                                           std::string_view key) {
    // `column_` serves as scratch for the lookup key, such as "invoice/InvoiceLineRet". It is used
    // again in the emplace at the end, so nothing called in between may write to it.
    column_.assign(owner.name).append("/").append(element);
    auto it = aggregates_.find(std::string_view(column_));
    if (it != aggregates_.end()) return it->second;
    Aggregate aggregate;
    aggregate.name = AggregateName(element, owner.name);
    // "LinkedTxn" gives "linkedtxndetail".
    aggregate.table = Lower(aggregate.name) + "detail";
    // Both endings mark a group whose lines go to another table, in any letter case. Only the
    // exact ending "LineGroup" also passes the group's TxnLineID on to those lines.
    aggregate.grouping = EndsWithNoCase(aggregate.name, "LineGroup") || EndsWithNoCase(aggregate.name, "GroupLine");
    aggregate.keeps_group_key = aggregate.name.ends_with("LineGroup");
    aggregate.tax_line_info = aggregate.name == "TaxLineInfo";
    aggregate.custom_field = aggregate.name == "DataExt";
    aggregate.applied_to = aggregate.name == "AppliedToTxn";
    aggregate.linked = aggregate.name == "LinkedTxn";
    // An account's tax line fills the record's own row: no detail table.
    if (!aggregate.tax_line_info) aggregate.columns = DetailTable(aggregate.table, aggregate.name, key);
    if (aggregate.columns) aggregate.id_key = aggregate.columns->Position("IDKey");
    // References to the entry outlive this call: DoLineItemUpdate still uses its own while
    // WriteGroupLines may add another. The map must therefore keep its entries in place when it
    // grows.
    return aggregates_.emplace(column_, std::move(aggregate)).first->second;
}

void MirrorWriter::WriteAggregate(Target& target, platform::XmlNode aggregate, std::string_view element) {
    const Aggregate& info = AggregateOf(element, *target.table, target.key);
    if (info.tax_line_info) {
        for (platform::XmlNode part : aggregate.ChildNodes()) {
            // The part TaxLineName fills the column "TaxLineInfo"; the other parts fill columns of
            // their own names.
            const std::string_view column = part.BaseName() == "TaxLineName" ? "TaxLineInfo" : part.BaseName();
            SetColumn(target, column, part.TextView(text_), ValueKind::Text);
        }
        return;
    }
    // No return here: a custom field gives the record's row a column and also gets a detail row of
    // its own through DoLineItemUpdate.
    if (info.custom_field) WriteCustomFieldColumn(target, aggregate, target.table->owner);
    if (info.applied_to) CollectPaymentTargets(target.table->name, aggregate);
    DoLineItemUpdate(aggregate, info, target);
}

// --- detail rows ---------------------------------------------------------------------------

const TableColumns* MirrorWriter::DetailTable(const std::string& table, std::string_view routine_table,
                                              std::string_view key) {
    // Comes before the caller's first insert, so that an overwrite empties the old rows and not
    // the new ones.
    PrepareDetailTable(table);
    const TableColumns* rows = db_.Table(table);
    // The same set notes which missing tables were reported, so each is logged once per writer.
    // The control character in front keeps this mark apart from the table's own entry in the set.
    if (!rows && emptied_.insert("\x01missing:" + table).second) {
        LogDbError("DoLineItemUpdate", routine_table, "", "", key, kNoSuchTable,
                   "The database has no table named " + table);
    }
    return rows;
}

MirrorWriter::DetailRule MirrorWriter::DetailRuleOf(const TableColumns& columns, std::string_view name) const {
    DetailRule rule;
    rule.line = name.ends_with("LineRet");
    rule.txn_line_id = name == "TxnLineID";
    rule.txn_id = name == "TxnID";
    // Dates are told by name alone here, as no declared forms are asked for detail rows.
    rule.kind = IsDateName(name) ? ValueKind::Date : ValueKind::Text;
    rule.description = name == "Desc" && db_.MySqlRules();
    if (name.ends_with("Ref")) {
        rule.action = DetailAction::Reference;
    } else if (name == "DataExtRet") {
        rule.action = DetailAction::CustomField;
    } else if (IsPayrollPart(name)) {
        rule.action = DetailAction::PayrollPart;
    } else if (EndsWithNoCase(name, "Address")) {
        rule.action = DetailAction::Address;
    }
    // A name that met no test above is a value or has parts; like a reference, it gets its column
    // positions now, once per aggregate and name.
    if (rule.action == DetailAction::Reference || rule.action == DetailAction::ValueOrParts) {
        rule.columns = ColumnsOf(columns, name, rule.description ? std::string_view("Description") : name,
                                 rule.action == DetailAction::Reference);
    }
    return rule;
}

void MirrorWriter::DoLineItemUpdate(platform::XmlNode aggregate, const Aggregate& info, Target& owner) {
    // The table is missing, which DetailTable has logged; the aggregate is skipped, its grouped
    // lines included.
    if (!info.columns) return;
    const std::string& name = info.name;
    Target detail{RowLease(db_, *info.columns), owner.table, info.name, false, owner.key};
    SetColumnAt(detail, info.id_key, "IDKey", owner.key, ValueKind::Text);
    // EmptyTable and DeleteRecordRows find a record table's custom fields by this value.
    if (info.custom_field) SetColumn(detail, "OwnerType", owner.table->name, ValueKind::Text);
    const bool grouping = info.grouping;
    const bool keeps_group_key = info.keeps_group_key;
    const bool linked = info.linked;
    std::string group_key;
    for (platform::XmlNode child : aggregate.ChildNodes()) {
        const auto [element, rule] = info.rules.GetHeld(
            child.Raw().name(), [child] { return child.BaseName(); },
            [this, &info](std::string_view n) { return DetailRuleOf(*info.columns, n); });
        if (grouping && rule.line) {
            // The group's lines; nothing after the first line belongs to the group's row.
            WriteGroupLines(child, element, owner.key, keeps_group_key ? group_key : std::string(), owner);
            // WriteGroupLines has gone through the remaining siblings itself, so going on would
            // write those lines again. The group's own row is still inserted below, after its
            // lines.
            break;
        }
        // Read on the way, so the lines get it only because TxnLineID stands before the first of
        // them; otherwise group_key is empty and they carry no GroupIDKey.
        if (keeps_group_key && rule.txn_line_id) group_key.assign(child.TextView(text_));
        // The second argument is the text of whatever element directly follows TxnID, so this
        // depends on the order of the elements.
        if (linked && rule.txn_id) CollectLinkedOrders(child.Text(), child.NextSibling().Text());
        switch (rule.action) {
            case DetailAction::Reference:
                WriteReferenceColumns(detail, element, child, &rule.columns);
                if (collects_references_) CollectReferencedEntities(name, element, child);
                break;
            case DetailAction::CustomField: WriteCustomFieldColumn(detail, child, CustomFieldOwner::Item); break;
            case DetailAction::PayrollPart:
                // A part with fewer than two children gets no row.
                if (child.ChildCount() >= 2) WritePayrollPart(child, owner.key);
                break;
            case DetailAction::Address: WriteAddressColumns(detail, element, child); break;
            case DetailAction::ValueOrParts:
                if (std::string_view text; !LeafText(child, text_, text)) {
                    WriteNestedColumns(detail, std::string(element), child);
                } else {
                    SetColumnAt(detail, rule.columns.value, rule.description ? std::string_view("Description") : element,
                                trims_detail_values_ ? platform::TrimBlanks(text) : text, rule.kind);
                }
                break;
        }
    }
    db_.Insert(*detail.row);
}

void MirrorWriter::WriteGroupLines(platform::XmlNode first_line, std::string_view first_name, std::string_view key,
                                   const std::string& group_key, const Target& owner) {
    // The first line's name picks the table for all the lines of the group.
    const Aggregate& lines = AggregateOf(first_name, *owner.table, key);
    if (!lines.columns) return;
    for (platform::XmlNode line = first_line; !line.Empty(); line = line.NextSibling()) {
        // Siblings that are not lines are passed over, and later lines are still found behind
        // them.
        if (line != first_line && !line.BaseName().ends_with("LineRet")) continue;
        Target target{RowLease(db_, *lines.columns), owner.table, lines.name, false, key};
        SetColumnAt(target, lines.id_key, "IDKey", key, ValueKind::Text);
        if (!group_key.empty()) SetColumn(target, "GroupIDKey", group_key, ValueKind::Text);
        WriteLineRow(line, target);
        db_.Insert(*target.row);
    }
}

// Looks up every column by name, with no remembered rules. Plain values keep their blanks here,
// even where DoLineItemUpdate trims them.
void MirrorWriter::WriteLineRow(platform::XmlNode line, Target& target) {
    for (platform::XmlNode child : line.ChildNodes()) {
        const std::string_view element = child.BaseName();
        if (element == "DataExtRet") {
            WriteCustomFieldColumn(target, child, CustomFieldOwner::Item);
        } else if (element.ends_with("Ref")) {
            WriteReferenceColumns(target, element, child);  // a grouped line's references are not remembered
        } else if (EndsWithNoCase(element, "Address")) {
            WriteAddressColumns(target, element, child);
        } else if (child.HasChildren()) {
            WriteNestedColumns(target, std::string(element), child);
        } else {
            const std::string_view column =
                element == "Desc" && db_.MySqlRules() ? std::string_view("Description") : element;
            SetColumn(target, column, child.TextView(text_), IsDateName(element) ? ValueKind::Date : ValueKind::Text);
        }
    }
}

void MirrorWriter::WritePayrollPart(platform::XmlNode part, std::string_view key) {
    const std::string_view name = part.BaseName();
    const TableColumns* rows = DetailTable(Lower(name) + "detail", name, key);
    if (!rows) return;
    // There is no record table to give, so `table` is null; the calls below use only the row, the
    // log name and the key. "SickHours" goes to "sickhoursdetail".
    Target target{RowLease(db_, *rows), nullptr, name, false, key};
    SetColumn(target, "IDKey", key, ValueKind::Text);
    for (platform::XmlNode child : part.ChildNodes()) {
        const std::string_view element = child.BaseName();
        if (element.ends_with("Ref")) {
            WriteReferenceColumns(target, element, child);
        } else {
            SetColumn(target, element, child.TextView(text_), IsDateName(element) ? ValueKind::Date : ValueKind::Text);
        }
    }
    db_.Insert(*target.row);
}

void MirrorWriter::WriteSalesTaxGroupLine(platform::XmlNode reference, const Target& owner) {
    // Each reference in the group's record makes one row, tied to it by IDKey.
    const TableColumns* rows = DetailTable("itemsalestaxgrouplinedetail", "itemsalestaxgrouplinedetail", owner.key);
    if (!rows) return;
    Target target{RowLease(db_, *rows), owner.table, "itemsalestaxgrouplinedetail", false, owner.key};
    SetColumn(target, "IDKey", owner.key, ValueKind::Text);
    WriteReferenceColumns(target, reference.BaseName(), reference);
    db_.Insert(*target.row);
}

// --- columns ---------------------------------------------------------------------------------

void MirrorWriter::WriteReferenceColumns(Target& target, std::string_view element, platform::XmlNode reference,
                                         const RuleColumns* known) {
    for (platform::XmlNode part : reference.ChildNodes()) {
        // The two usual parts are recognised by their raw names. A part with a prefix fails both
        // comparisons and takes the general way below, which drops the prefix and comes to the
        // same column.
        if (known) {
            const char* held = part.Raw().name();
            if (HeldNameIs(held, "ListID")) {
                SetColumnAt(target, known->list_id, known->list_id_column,
                            platform::TrimBlanks(part.TextView(text_)), ValueKind::Text);
                continue;
            }
            if (HeldNameIs(held, "FullName")) {
                SetColumnAt(target, known->full_name, known->full_name_column,
                            platform::TrimBlanks(part.TextView(text_)), ValueKind::Text);
                continue;
            }
        }
        column_.assign(element).append("_").append(part.BaseName());
        // Other parts of a reference are dropped without a log line. The view of `column_` goes
        // through SetColumn, so that must not reuse the buffer.
        if (column_.ends_with("ID") || column_.ends_with("FullName")) {
            SetColumn(target, column_, platform::TrimBlanks(part.TextView(text_)), ValueKind::Text);
        }
    }
}

void MirrorWriter::WriteAddressColumns(Target& target, std::string_view element, platform::XmlNode address,
                                       NameMemo<PartColumn>* parts) {
    for (platform::XmlNode part : address.ChildNodes()) {
        if (parts) {
            const auto [name, found] = parts->GetHeld(
                part.Raw().name(), [part] { return part.BaseName(); },
                [&target, element](std::string_view name) {
                    PartColumn found;
                    // The part County of "BillAddress" goes to "BillAddress_Province". The
                    // position is found in this row's table, so a memo must serve one table and
                    // one address element only.
                    found.column.assign(element).append("_").append(name == "County" ? "Province" : name);
                    found.position = target.row->Table().Position(found.column);
                    return found;
                });
            SetColumnAt(target, found.position, found.column, part.TextView(text_), ValueKind::Text);
            continue;
        }
        std::string_view name = part.BaseName();
        if (name == "County") name = "Province";
        column_.assign(element).append("_").append(name);
        SetColumn(target, column_, part.TextView(text_), ValueKind::Text);
    }
}

void MirrorWriter::WriteNestedColumns(Target& target, const std::string& prefix, platform::XmlNode aggregate) {
    for (platform::XmlNode part : aggregate.ChildNodes()) {
        // A string of its own, not `column_`, because it is the prefix of the parts below and must
        // outlast their writing. C inside B inside A gives "A_B_C".
        const std::string column = prefix + "_" + std::string(part.BaseName());
        if (part.HasChildren()) {
            WriteNestedColumns(target, column, part);
        } else {
            SetColumn(target, column, part.TextView(text_),
                      IsDateName(part.BaseName()) ? ValueKind::Date : ValueKind::Text);
        }
    }
}

void MirrorWriter::WriteCustomFieldColumn(Target& target, platform::XmlNode data_ext, CustomFieldOwner owner) {
    const std::optional<CustomFieldColumn> column = CustomFieldColumnOf(data_ext, owner, names_);
    if (!column) return;
    // Such a field may well have no column, so it is left out here before SetColumn would log it.
    if (column->quiet_when_missing && !target.row->Table().Position(column->column)) return;
    SetColumn(target, column->column, column->value, ValueKind::Text);
}

void MirrorWriter::SetColumn(Target& target, std::string_view column, std::string_view text, ValueKind kind) {
    SetColumnAt(target, target.row->Table().Position(column), column, text, kind);
}

void MirrorWriter::SetColumnAt(Target& target, std::optional<std::size_t> position, std::string_view column,
                               std::string_view text, ValueKind kind) {
    Row& row = *target.row;
    const TableColumns& table = row.Table();
    // A missing column costs only this value; the rest of the row is still written.
    if (!position) {
        Log(target, column, text, kNoSuchColumn, "The table has no column of this name");
        return;
    }
    const platform::ColumnInfo& info = table.columns[*position];
    std::string masked;
    // Masked before the value is fitted, so that the stored text and the log lines after this
    // point hold the masked number. `masked` stands outside the block because `text` views it
    // until the end.
    if (table.card_numbers[*position]) {
        masked = MaskCardNumber(text);
        text = masked;
    }
    platform::DbValue& value = row.Slot(*position);
    const FitOutcome outcome = FitValue(info, text, kind, value);
    // Returns before MarkSet, so the refused value does not count as set in the row. A cut value,
    // by contrast, is logged as it was stored and kept.
    if (outcome == FitOutcome::Refused) {
        Log(target, column, text, platform::database_errors::kValueRefused, "The column cannot hold this value");
        return;
    }
    if (outcome == FitOutcome::Cut) {
        Log(target, column, platform::DbValueText(value), platform::database_errors::kValueRefused,
            "The text is longer than the column's " + std::to_string(info.size) + " characters and was cut to them");
    }
    row.MarkSet(*position);
}

void MirrorWriter::Log(const Target& target, std::string_view column, std::string_view value, std::uint32_t number,
                       std::string_view description) const {
    // The record's and the index's rows are logged under the record routine, all detail rows under
    // one name, whichever method wrote them.
    LogDbError(target.record_row ? RecordRoutine() : std::string("DoLineItemUpdate"), target.log_table, column,
               LoggedValue(column, value), target.key, number, description);
}

}  // namespace quadrel

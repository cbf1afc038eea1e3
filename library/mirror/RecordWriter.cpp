// The record writer: records into rows, detail rows, custom-field columns.
#include "library/mirror/RecordWriter.h"

#include <array>
#include <set>
#include <utility>

#include "library/mirror/DBInterface.h"

namespace quadrel {
namespace {

constexpr std::uint32_t kNoSuchColumn = 3265;  // the number the Windows system logged for a missing column
constexpr std::uint32_t kNoSuchTable = 0x80040E37;

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The aggregates that are detail rows of the record: names ending in "Ret"
// or "Line", and five more.
bool IsAggregateName(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kAggregates = {
        "SalesOrPurchase", "SalesAndPurchase", "LinkedTxn", "EmployeePayrollInfo", "FixedAssetSalesInfo"};
    if (name.ends_with("Ret") || name.ends_with("Line")) return true;
    for (std::string_view aggregate : kAggregates) {
        if (name == aggregate) return true;
    }
    return false;
}

// The date rule of the element names.
bool IsDateName(std::string_view name) {
    return name.ends_with("Date") || name == "TimeCreated" || name == "TimeModified";
}

bool IsPayrollPart(std::string_view name) {
    const std::string upper = Upper(name);
    return upper == "EARNINGS" || upper == "SICKHOURS" || upper == "VACATIONHOURS";
}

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
    Row row;
    const MirrorTable* table;  // the record's table
    std::string log_table;     // the table (or aggregate) the log names
    bool record_row;           // the record's own row (else a detail row)
    std::string key;           // the record's key
};

MirrorWriter::MirrorWriter(MirrorDatabase& db, const CustomFieldNames& names, WritePath path)
    : db_(db), names_(names), path_(path) {}

std::string MirrorWriter::RecordRoutine() const {
    return path_ == WritePath::Update ? std::string("UpdateEntryDB") : "GenMakeDBRecs: " + place_.name;
}

// --- emptying and deleting ---------------------------------------------------------

namespace {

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
        if (auto owner = custom->Position("OwnerType")) db_.DeleteWhere(*custom, *owner, table.name);
    }
    for (const std::string& detail : table.owned_details) {
        if (!emptied_.insert(detail).second) continue;
        if (const TableColumns* rows = db_.Table(detail)) db_.DeleteAll(*rows);
    }
    if (main) db_.DeleteAll(*main);
}

void MirrorWriter::PrepareDetailTable(const std::string& table) {
    if (path_ != WritePath::Overwrite || IsSharedDetailTable(table) || !emptied_.insert(table).second) return;
    if (const TableColumns* rows = db_.Table(table)) db_.DeleteAll(*rows);
}

void MirrorWriter::DeleteRecordRows(const MirrorTable& table, const TableColumns* columns, std::string_view key_column,
                                    std::string_view key, platform::XmlNode record) {
    const std::string id(key);
    if (columns) {
        if (auto position = columns->Position(key_column)) db_.DeleteWhere(*columns, *position, id);
    }
    std::set<std::string> details(table.owned_details.begin(), table.owned_details.end());
    details.insert(table.shared_details.begin(), table.shared_details.end());
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (!IsAggregateName(name)) continue;
        details.insert(DetailTableOf(name, table.name));
        for (platform::XmlNode line : child.ChildNodes()) {
            if (line.BaseName().ends_with("LineRet")) details.insert(DetailTableOf(line.BaseName(), table.name));
        }
    }
    details.erase("dataextdetail");
    for (const std::string& detail : details) {
        const TableColumns* rows = db_.Table(detail);
        if (!rows) continue;
        if (auto id_key = rows->Position("IDKey")) db_.DeleteWhere(*rows, *id_key, id);
    }
    if (const TableColumns* custom = db_.Table("dataextdetail")) {
        const auto id_key = custom->Position("IDKey");
        const auto owner = custom->Position("OwnerType");
        if (id_key && owner) {
            db_.DeleteWhere(*custom, *id_key, id, *owner, table.name);
        } else if (id_key) {
            db_.DeleteWhere(*custom, *id_key, id);
        }
    }
}

// --- the record ------------------------------------------------------------------------

MirrorWriter::Written MirrorWriter::WriteRecord(platform::XmlNode record, const MirrorTable& table,
                                                const TableColumns& columns) {
    Target target{Row(columns), &table, table.name, true, {}};
    place_ = Place{table.name, {}, {}, {}, {}};
    Written written;
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "TxnID" || name == "ListID" || name == "TxnLineID") {
            target.key = child.Text();
            place_.key = target.key;
            written.key = target.key;
            if (name != "TxnLineID" && written.key_element.empty()) written.key_element = name;
            if (name == "ListID") written.list_id = target.key;
        }
        if (name == "Name" || name == "FullName") written.full_name = child.Text();
        if (name == "FullName" || name == "RefNumber") place_.name = child.Text();
        WriteChild(target, child);
    }
    place_.table = table.name;
    place_.column.clear();
    db_.Insert(target.row);
    return written;
}

void MirrorWriter::WriteIndexRow(const TableColumns& index, const Written& written, const MirrorTable& record_table,
                                 platform::XmlNode record) {
    Target target{Row(index), &record_table, Lower(index.name), true, written.key};
    auto blank = [](std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; };
    if (!blank(written.list_id)) SetColumn(target, "ListID", written.list_id, ValueKind::Text);
    if (!blank(written.full_name)) SetColumn(target, "FullName", written.full_name, ValueKind::Text);
    SetColumn(target, "TableName", record_table.name, ValueKind::Text);
    // The notes of names and terms are also the index's, where it has the column.
    const platform::XmlNode notes = record.Child("Notes");
    if (!notes.Empty() && Lower(index.name) != "items" && index.Position("Notes")) {
        SetColumn(target, "Notes", notes.Text(), ValueKind::Text);
    }
    db_.Insert(target.row);
}

void MirrorWriter::WriteChild(Target& target, platform::XmlNode child) {
    const std::string_view name = child.BaseName();
    const MirrorTable& table = *target.table;
    const ValueForm form = target.record_row ? table.FormOf(name) : ValueForm::Other;
    if (form == ValueForm::Other && IsAggregateName(name)) {
        WriteAggregate(target, child);
        return;
    }
    if (form == ValueForm::Reference || (form == ValueForm::Other && name.ends_with("Ref"))) {
        if (table.name == "itemsalestaxgroup") {
            WriteSalesTaxGroupLine(child, target);
            return;
        }
        WriteReferenceColumns(target, name, child);
        CollectReferencedEntities(table.name, name, child);
        return;
    }
    const std::string upper = Upper(name);
    if (form == ValueForm::Other) {
        if (upper.ends_with("ADDRESSBLOCK") || name == "CreditCardTxnInfo") return;
        if (upper.ends_with("ADDRESS")) {
            WriteAddressColumns(target, name, child);
            return;
        }
        if (upper == "CREDITCARDINFO") {
            for (platform::XmlNode part : child.ChildNodes()) SetColumn(target, part.BaseName(), part.Text(), ValueKind::Text);
            return;
        }
        if (child.HasChildren()) return;  // an aggregate of no form the mirror knows
    }
    const std::string_view column = name == "Desc" && db_.MySqlRules() ? std::string_view("Description") : name;
    SetColumn(target, column, child.Text(), KindOfForm(form, name));
}

void MirrorWriter::WriteAggregate(Target& target, platform::XmlNode aggregate) {
    const std::string name = AggregateName(aggregate.BaseName(), target.table->name);
    if (name == "TaxLineInfo") {
        for (platform::XmlNode part : aggregate.ChildNodes()) {
            const std::string_view column = part.BaseName() == "TaxLineName" ? "TaxLineInfo" : part.BaseName();
            SetColumn(target, column, part.Text(), ValueKind::Text);
        }
        return;
    }
    if (name == "DataExt") WriteCustomFieldColumn(target, aggregate, target.table->owner);
    if (name == "AppliedToTxn") CollectPaymentTargets(target.table->name, aggregate);
    DoLineItemUpdate(aggregate, name, target);
}

// --- detail rows ---------------------------------------------------------------------------

const TableColumns* MirrorWriter::DetailTable(const std::string& table, std::string_view routine_table,
                                              const std::string& key) {
    PrepareDetailTable(table);
    const TableColumns* rows = db_.Table(table);
    if (!rows && emptied_.insert("\x01missing:" + table).second) {
        LogDbError("DoLineItemUpdate", routine_table, "", "", key, kNoSuchTable,
                   "The database has no table named " + table);
    }
    return rows;
}

void MirrorWriter::DoLineItemUpdate(platform::XmlNode aggregate, const std::string& name, Target& owner) {
    const TableColumns* rows = DetailTable(Lower(name) + "detail", name, owner.key);
    if (!rows) return;
    Target detail{Row(*rows), owner.table, name, false, owner.key};
    SetColumn(detail, "IDKey", owner.key, ValueKind::Text);
    if (name == "DataExt") SetColumn(detail, "OwnerType", owner.table->name, ValueKind::Text);
    const std::string lower = Lower(name);
    const bool grouping = lower.ends_with("linegroup") || lower.ends_with("groupline");
    const bool keeps_group_key = std::string_view(name).ends_with("LineGroup");
    std::string group_key;
    for (platform::XmlNode child : aggregate.ChildNodes()) {
        const std::string_view element = child.BaseName();
        if (grouping && element.ends_with("LineRet")) {
            // The group's lines; nothing after the first line belongs to the group's row.
            WriteGroupLines(child, owner.key, keeps_group_key ? group_key : std::string(), owner);
            break;
        }
        if (keeps_group_key && element == "TxnLineID") group_key = child.Text();
        if (name == "LinkedTxn" && element == "TxnID") CollectLinkedOrders(child.Text(), child.NextSibling().Text());
        if (element.ends_with("Ref")) {
            WriteReferenceColumns(detail, element, child);
            CollectReferencedEntities(name, element, child);
        } else if (element == "DataExtRet") {
            WriteCustomFieldColumn(detail, child, CustomFieldOwner::Item);
        } else if (IsPayrollPart(element)) {
            if (child.ChildCount() >= 2) WritePayrollPart(child, owner.key);
        } else if (Upper(element).ends_with("ADDRESS")) {
            WriteAddressColumns(detail, element, child);
        } else if (!child.HasChildren()) {
            const std::string_view column =
                element == "Desc" && db_.MySqlRules() ? std::string_view("Description") : element;
            SetColumn(detail, column, child.Text(), IsDateName(element) ? ValueKind::Date : ValueKind::Text);
        }
    }
    db_.Insert(detail.row);
}

void MirrorWriter::WriteGroupLines(platform::XmlNode first_line, const std::string& key, const std::string& group_key,
                                   const Target& owner) {
    const std::string line_name = AggregateName(first_line.BaseName(), owner.table->name);
    const TableColumns* rows = DetailTable(Lower(line_name) + "detail", line_name, key);
    if (!rows) return;
    for (platform::XmlNode line = first_line; !line.Empty(); line = line.NextSibling()) {
        if (!line.BaseName().ends_with("LineRet")) continue;
        Target target{Row(*rows), owner.table, line_name, false, key};
        SetColumn(target, "IDKey", key, ValueKind::Text);
        if (!group_key.empty()) SetColumn(target, "GroupIDKey", group_key, ValueKind::Text);
        WriteLineRow(line, target);
        db_.Insert(target.row);
    }
}

void MirrorWriter::WriteLineRow(platform::XmlNode line, Target& target) {
    for (platform::XmlNode child : line.ChildNodes()) {
        const std::string_view element = child.BaseName();
        if (element == "DataExtRet") {
            WriteCustomFieldColumn(target, child, CustomFieldOwner::Item);
        } else if (element.ends_with("Ref")) {
            WriteReferenceColumns(target, element, child);  // a grouped line's references are not remembered
        } else if (Upper(element).ends_with("ADDRESS")) {
            WriteAddressColumns(target, element, child);
        } else if (!child.HasChildren()) {
            const std::string_view column =
                element == "Desc" && db_.MySqlRules() ? std::string_view("Description") : element;
            SetColumn(target, column, child.Text(), IsDateName(element) ? ValueKind::Date : ValueKind::Text);
        }
    }
}

void MirrorWriter::WritePayrollPart(platform::XmlNode part, const std::string& key) {
    const std::string name(part.BaseName());
    const TableColumns* rows = DetailTable(Lower(name) + "detail", name, key);
    if (!rows) return;
    Target target{Row(*rows), nullptr, name, false, key};
    SetColumn(target, "IDKey", key, ValueKind::Text);
    for (platform::XmlNode child : part.ChildNodes()) {
        const std::string_view element = child.BaseName();
        if (element.ends_with("Ref")) {
            WriteReferenceColumns(target, element, child);
        } else if (!child.HasChildren()) {
            SetColumn(target, element, child.Text(), IsDateName(element) ? ValueKind::Date : ValueKind::Text);
        }
    }
    db_.Insert(target.row);
}

void MirrorWriter::WriteSalesTaxGroupLine(platform::XmlNode reference, const Target& owner) {
    const TableColumns* rows = DetailTable("itemsalestaxgrouplinedetail", "itemsalestaxgrouplinedetail", owner.key);
    if (!rows) return;
    Target target{Row(*rows), owner.table, "itemsalestaxgrouplinedetail", false, owner.key};
    SetColumn(target, "IDKey", owner.key, ValueKind::Text);
    WriteReferenceColumns(target, reference.BaseName(), reference);
    db_.Insert(target.row);
}

// --- columns ---------------------------------------------------------------------------------

void MirrorWriter::WriteReferenceColumns(Target& target, std::string_view element, platform::XmlNode reference) {
    for (platform::XmlNode part : reference.ChildNodes()) {
        std::string column(element);
        column.append("_").append(part.BaseName());
        if (column.ends_with("ID") || column.ends_with("FullName")) SetColumn(target, column, part.Text(), ValueKind::Text);
    }
}

void MirrorWriter::WriteAddressColumns(Target& target, std::string_view element, platform::XmlNode address) {
    for (platform::XmlNode part : address.ChildNodes()) {
        const std::string_view name = part.BaseName() == "County" ? std::string_view("Province") : part.BaseName();
        std::string column(element);
        column.append("_").append(name);
        SetColumn(target, column, part.Text(), ValueKind::Text);
    }
}

void MirrorWriter::WriteCustomFieldColumn(Target& target, platform::XmlNode data_ext, CustomFieldOwner owner) {
    const std::optional<CustomFieldColumn> column = CustomFieldColumnOf(data_ext, owner, names_);
    if (!column) return;
    if (column->quiet_when_missing && !target.row.Table().Position(column->column)) return;
    SetColumn(target, column->column, column->value, ValueKind::Text);
}

void MirrorWriter::SetColumn(Target& target, std::string_view column, std::string_view text, ValueKind kind) {
    const std::string logged = LoggedValue(column, text);
    place_.column = std::string(column);
    place_.value = logged;
    place_.table = target.log_table;
    const std::string routine = target.record_row ? RecordRoutine() : std::string("DoLineItemUpdate");
    const std::optional<std::size_t> position = target.row.Table().Position(column);
    if (!position) {
        LogDbError(routine, target.log_table, column, logged, target.key, kNoSuchColumn,
                   "The table has no column of this name");
        return;
    }
    const std::string masked = Lower(column).ends_with("creditcardnumber") ? MaskCardNumber(text) : std::string();
    const platform::ColumnInfo& info = target.row.Table().columns[*position];
    FittedValue fitted = FitValue(info, masked.empty() ? text : std::string_view(masked), kind);
    if (fitted.outcome == FittedValue::Refused) {
        LogDbError(routine, target.log_table, column, logged, target.key, platform::database_errors::kValueRefused,
                   "The column cannot hold this value");
        return;
    }
    if (fitted.outcome == FittedValue::Cut) {
        LogDbError(routine, target.log_table, column, logged, target.key, platform::database_errors::kValueRefused,
                   "The text is longer than the column's " + std::to_string(info.size) +
                       " characters and was cut to them");
    }
    target.row.Set(*position, std::move(fitted.value));
}

}  // namespace quadrel

// The database of a mirror call: metadata, prepared statements, value rules
// and the failure log line.
#include "library/mirror/MirrorDatabase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "library/framework/Convert.h"
#include "library/framework/OleDate.h"
#include "library/framework/Startup.h"
#include "library/mirror/MirrorTables.h"

namespace quadrel {
namespace {

using platform::ColumnKind;
using platform::DbValue;

constexpr std::size_t kRowsPerInsert = 256;  // rows gathered into one insert

// The first `count` characters (UTF-8 code points) of `text`, and whether
// that is less than the whole.
std::pair<std::string_view, bool> FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // a continuation byte
        if (characters == count) return {text.substr(0, i), true};
        ++characters;
    }
    return {text, false};
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A number written plainly in at most 15 digits ("-12.50"), read as
// from_chars reads it: its digits as a whole number and the power of ten
// below them are both exact in a double, so their quotient is the nearest
// double to the text. Any other text is left to from_chars. (A bool and
// the number in place: the number is read in the inner loop of a run.)
bool PlainNumber(std::string_view text, double& number) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !text.empty() && text.front() == '-';
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;  // digits after the point; -1: no point
    for (std::size_t at = negative ? 1 : 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0 && count > 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || decimals == 0) return false;
    const double value = static_cast<double>(digits) / kTens[decimals < 0 ? 0 : decimals];
    number = negative ? -value : value;
    return true;
}

bool ParseNumber(std::string_view text, double& number) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (PlainNumber(text, number)) return true;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    number = value;
    return true;
}

std::optional<bool> ParseFlag(std::string_view text) {
    text = Trimmed(text);
    if (text.size() != 4 && text.size() != 5) return std::nullopt;
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return std::nullopt;
}

bool IsNumberColumn(ColumnKind kind) {
    return kind == ColumnKind::Integer || kind == ColumnKind::Boolean || kind == ColumnKind::Real ||
           kind == ColumnKind::Decimal;
}

// `text` into `value`, in the room of the text `value` holds already.
void AssignText(DbValue& value, std::string_view text) {
    if (auto* held = std::get_if<std::string>(&value)) {
        held->assign(text.data(), text.size());
    } else {
        value.emplace<std::string>(text);
    }
}

void AssignNumber(DbValue& value, ColumnKind kind, double number, std::string_view text) {
    if (kind == ColumnKind::Decimal) {
        AssignText(value, Trimmed(text));  // exact, as QuickBooks wrote it
    } else if (kind != ColumnKind::Real && std::nearbyint(number) == number && std::fabs(number) < 9.0e18) {
        value = static_cast<std::int64_t>(number);
    } else {
        value = number;
    }
}

// A day: its text yyyy-mm-dd and its parts.
struct Day {
    char text[16] = {};
    std::size_t size = 0;
    int year = 0, month = 0, day = 0;
    std::string_view Text() const noexcept { return {text, size}; }
};

bool Digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The date rule: the day of the text's first 10 characters, as
// ParseQbDateTime reads it ("None" and "" are its zero date); a text that
// is a valid day already is taken as it stands.
std::optional<Day> ParseDay(std::string_view text) {
    const std::string_view head = text.substr(0, 10);
    if (head.size() == 10 && head[4] == '-' && head[7] == '-' && Digits(head.substr(0, 4)) &&
        Digits(head.substr(5, 2)) && Digits(head.substr(8, 2))) {
        auto number = [](std::string_view digits) {
            int value = 0;
            for (char c : digits) value = value * 10 + (c - '0');
            return value;
        };
        Day day;
        head.copy(day.text, head.size());
        day.size = head.size();
        day.year = number(head.substr(0, 4));
        day.month = number(head.substr(5, 2));
        day.day = number(head.substr(8, 2));
        if (IsValidCivilDate(day.year, day.month, day.day)) return day;
    }
    try {
        const CivilDateTime civil = ParseQbDateTime(head).ToCivil();
        Day day;
        const int written = std::snprintf(day.text, sizeof day.text, "%04d-%02d-%02d", civil.year, civil.month, civil.day);
        day.size = std::min(static_cast<std::size_t>(written > 0 ? written : 0), sizeof day.text - 1);
        day.year = civil.year;
        day.month = civil.month;
        day.day = civil.day;
        return day;
    } catch (const Error&) {
        return std::nullopt;
    }
}

FitOutcome FitText(const platform::ColumnInfo& column, std::string_view text, DbValue& value) {
    if (column.kind == ColumnKind::Text && column.size > 0 && text.size() > column.size) {
        const auto [kept, cut] = FirstCharacters(text, column.size);
        if (cut) {
            AssignText(value, kept);
            return FitOutcome::Cut;
        }
    }
    AssignText(value, text);
    return FitOutcome::Stored;
}

FitOutcome FitDay(const platform::ColumnInfo& column, const Day& day, DbValue& value) {
    switch (column.kind) {
        case ColumnKind::Date: AssignText(value, day.Text()); return FitOutcome::Stored;
        case ColumnKind::DateTime:
            AssignText(value, day.Text());
            std::get<std::string>(value).append(" 00:00:00");
            return FitOutcome::Stored;
        case ColumnKind::Integer:
        case ColumnKind::Boolean:
            value = static_cast<std::int64_t>(
                DaysFromCivil(day.year, static_cast<unsigned>(day.month), static_cast<unsigned>(day.day)));
            return FitOutcome::Stored;
        case ColumnKind::Real:
        case ColumnKind::Decimal:
            value = static_cast<double>(
                DaysFromCivil(day.year, static_cast<unsigned>(day.month), static_cast<unsigned>(day.day)));
            return FitOutcome::Stored;
        default: return FitText(column, day.Text(), value);
    }
}

}  // namespace

std::optional<std::size_t> TableColumns::Position(std::string_view name) const {
    return asked_.Get(name, [this](std::string_view asked) -> std::optional<std::size_t> {
        if (auto it = by_name.find(asked); it != by_name.end()) return it->second;
        return std::nullopt;
    });
}

RowLease::RowLease(MirrorDatabase& db, const TableColumns& table) : db_(db) {
    std::vector<std::unique_ptr<Row>>& free = db_.free_rows_[table.index];
    if (free.empty()) {
        row_ = std::make_unique<Row>(table);
    } else {
        row_ = std::move(free.back());
        free.pop_back();
    }
}

RowLease::~RowLease() {
    row_->Reset();
    db_.free_rows_[row_->Table().index].push_back(std::move(row_));
}

FitOutcome FitValue(const platform::ColumnInfo& column, std::string_view text, ValueKind kind, DbValue& value) {
    if (kind == ValueKind::Date) {
        const std::optional<Day> day = ParseDay(text);
        if (!day) return FitOutcome::Refused;
        return FitDay(column, *day, value);
    }
    if (IsNumberColumn(column.kind)) {
        if (const std::optional<bool> flag = ParseFlag(text)) {
            value = std::int64_t{*flag ? 1 : 0};
            return FitOutcome::Stored;
        }
        if (double number = 0; ParseNumber(text, number)) {
            AssignNumber(value, column.kind, number, text);
            return FitOutcome::Stored;
        }
        return FitOutcome::Refused;
    }
    if (column.kind == ColumnKind::Date || column.kind == ColumnKind::DateTime) {
        if (text.size() < 10 || text[4] != '-') return FitOutcome::Refused;
        const std::optional<Day> day = ParseDay(text);
        if (!day) return FitOutcome::Refused;
        // A date and time keeps its time in a column that holds one.
        if (column.kind == ColumnKind::DateTime && text.size() >= 19 && (text[10] == ' ' || text[10] == 'T')) {
            AssignText(value, text.substr(0, 19));
            std::get<std::string>(value)[10] = ' ';
            return FitOutcome::Stored;
        }
        return FitDay(column, *day, value);
    }
    return FitText(column, text, value);
}

std::string MaskCardNumber(std::string_view number) {
    std::string masked(number);
    const std::size_t keep = masked.size() < 4 ? 0 : 4;
    for (std::size_t i = 0; i + keep < masked.size(); ++i) masked[i] = 'x';
    return masked;
}

std::string LoggedValue(std::string_view column, std::string_view value) {
    if (EndsWithNoCase(column, "creditcardnumber")) return MaskCardNumber(value);
    if (EqualsNoCase(column, "ssn") || EndsWithNoCase(column, "_ssn")) return value.empty() ? std::string() : "***";
    return std::string(value);
}

std::string RecordRoutineOf(std::string_view name, bool update_path) {
    return update_path ? std::string("UpdateEntryDB") : "GenMakeDBRecs: " + std::string(name);
}

void LogDbError(std::string_view routine, std::string_view table, std::string_view column, std::string_view value,
                std::string_view key, std::uint32_t number, std::string_view description) {
    std::string line = "ERROR: ";
    line.append(description).append("(").append(routine).append(" ").append(column).append(" in table ");
    line.append(table).append(" ").append(value).append(" ").append(key).append(")");
    DatabaseLog().LogEntry(static_cast<std::int32_t>(number), line);
}

MirrorDatabase::MirrorDatabase(std::shared_ptr<platform::Database> database) : database_(std::move(database)) {}

const TableColumns* MirrorDatabase::Table(std::string_view name) {
    auto it = tables_.find(name);
    if (it != tables_.end()) return it->second.get();
    std::unique_ptr<TableColumns> table;
    if (std::optional<std::string> found = database_->FindTable(name)) {
        table = std::make_unique<TableColumns>();
        table->index = free_rows_.size();
        free_rows_.emplace_back();
        table->name = std::move(*found);
        table->quoted = database_->QuoteIdentifier(table->name);
        table->columns = database_->Columns(table->name);
        for (std::size_t i = 0; i < table->columns.size(); ++i) {
            table->quoted_columns.push_back(database_->QuoteIdentifier(table->columns[i].name));
            table->by_name.emplace(table->columns[i].name, i);
            if (table->columns[i].kind == ColumnKind::LongText) table->has_long_text = true;
            table->card_numbers.push_back(EndsWithNoCase(table->columns[i].name, "CreditCardNumber") ? 1 : 0);
        }
    }
    return tables_.emplace(std::string(name), std::move(table)).first->second.get();
}

platform::Statement& MirrorDatabase::Statement(const std::string& sql) {
    WriteGathered();  // every other statement sees the rows that came before it
    std::unique_ptr<platform::Statement>& statement = statements_[sql];
    if (!statement) statement = database_->Prepare(sql);
    return *statement;
}

// The key of an insert shape: the table, how many of the columns the rows
// set (the others take an empty text) and the column positions in their order.
InsertShape& MirrorDatabase::ShapeOf(const TableColumns& table, const std::vector<std::size_t>& positions,
                                     std::size_t set_count) {
    insert_key_.assign(table.name).push_back('\x01');
    insert_key_.push_back(static_cast<char>(set_count & 0xFF));
    insert_key_.push_back(static_cast<char>(set_count >> 8));
    for (std::size_t position : positions) {
        insert_key_.push_back(static_cast<char>(position & 0xFF));
        insert_key_.push_back(static_cast<char>(position >> 8));
    }
    auto found = inserts_.find(std::string_view(insert_key_));
    if (found != inserts_.end()) return *found->second;
    auto shape = std::make_unique<InsertShape>();
    shape->table = &table;
    shape->positions = positions;
    shape->set_count = set_count;
    // Several rows to a statement within the database's limit of
    // parameters; the rows of MySQL's rules go one at a time.
    if (database_->Dialect() == platform::SqlDialect::SQLite && set_count == positions.size()) {
        shape->rows_per_statement =
            std::clamp<std::size_t>(database_->ParameterLimit() / positions.size(), 1, kRowsPerInsert);
    }
    shape->one = database_->Prepare(InsertText(*shape, 1));
    return *inserts_.emplace(insert_key_, std::move(shape)).first->second;
}

std::string MirrorDatabase::InsertText(const InsertShape& shape, std::size_t rows) const {
    const TableColumns& table = *shape.table;
    // A statement of several rows stores none of them when one is refused
    // (whatever conflict rule the table declares), so that its rows can go
    // again one at a time under the table's own rules.
    std::string sql = rows > 1 ? "INSERT OR ABORT INTO " : "INSERT INTO ";
    sql.append(table.quoted).append(" (");
    std::string marks = "(";
    for (std::size_t i = 0; i < shape.positions.size(); ++i) {
        if (i > 0) {
            sql.append(", ");
            marks.append(", ");
        }
        sql.append(table.quoted_columns[shape.positions[i]]);
        marks.append("?");
    }
    marks.append(")");
    sql.append(") VALUES ");
    for (std::size_t row = 0; row < rows; ++row) {
        if (row > 0) sql.append(", ");
        sql.append(marks);
    }
    return sql;
}

void MirrorDatabase::Insert(Row& row) {
    const TableColumns& table = row.Table();
    if (row.Empty()) return;  // a row without a value has nothing to store
    // The columns named: those set, in the order they were set, then the
    // unset long-text columns, which take an empty text under MySQL's rules.
    const std::size_t set_count = row.Positions().size();
    const bool adds_long_text = MySqlRules() && table.has_long_text;
    if (adds_long_text) {
        insert_positions_.assign(row.Positions().begin(), row.Positions().end());
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (table.columns[i].kind == ColumnKind::LongText && !row.IsSet(i)) insert_positions_.push_back(i);
        }
    }
    const std::vector<std::size_t>& positions = adds_long_text ? insert_positions_ : row.Positions();
    if (!row.last_insert || row.last_insert->set_count != set_count || row.last_insert->positions != positions) {
        row.last_insert = &ShapeOf(table, positions, set_count);
    }
    InsertShape& shape = *row.last_insert;
    if (gathering_ && shape.rows_per_statement > 1) {
        Gather(shape, row);
        return;
    }
    // The row's values stay in place while the statement runs.
    if (std::optional<Error> failure = InsertAlone(shape, row.Values(), place_, next_order_)) throw std::move(*failure);
}

void MirrorDatabase::RunOne(const InsertShape& shape, const std::vector<platform::DbValue>& values) {
    platform::Statement& statement = *shape.one;
    for (std::size_t i = 0; i < shape.set_count; ++i) statement.BindInPlace(i + 1, values[shape.positions[i]]);
    for (std::size_t i = shape.set_count; i < shape.positions.size(); ++i) statement.Bind(i + 1, std::string());
    statement.Execute();
}

bool MirrorDatabase::LeavesRunGoing(const Error& failure) const noexcept {
    // A refusal that also ended the run's own transaction is not a row's.
    return failure.Number() == platform::database_errors::kValueRefused &&
           (!gathering_ || database_->InTransaction());
}

std::optional<Error> MirrorDatabase::InsertAlone(const InsertShape& shape, const std::vector<platform::DbValue>& values,
                                                 const WritePlace& place, std::uint64_t order) {
    try {
        RunOne(shape, values);
        return std::nullopt;
    } catch (const Error& failure) {
        if (!LeavesRunGoing(failure)) return failure;
        return StoreWithoutRefusedValue(shape, values, place, order, failure);
    }
}

std::optional<Error> MirrorDatabase::StoreWithoutRefusedValue(const InsertShape& shape,
                                                              const std::vector<platform::DbValue>& values,
                                                              const WritePlace& place, std::uint64_t order,
                                                              const Error& refusal) {
    const TableColumns& table = *shape.table;
    for (std::size_t left_out = 0; left_out < shape.set_count; ++left_out) {
        const std::size_t column = shape.positions[left_out];
        without_.clear();
        for (std::size_t i = 0; i < shape.set_count; ++i) {
            if (i != left_out) without_.push_back(shape.positions[i]);
        }
        const std::size_t set_count = without_.size();
        // Under MySQL's rules a long-text column left out takes an empty
        // text, as the unset ones do (in the order of the columns).
        without_.insert(without_.end(), shape.positions.begin() + static_cast<std::ptrdiff_t>(shape.set_count),
                        shape.positions.end());
        if (MySqlRules() && table.columns[column].kind == ColumnKind::LongText) {
            without_.insert(std::upper_bound(without_.begin() + static_cast<std::ptrdiff_t>(set_count), without_.end(),
                                             column),
                            column);
        }
        if (without_.empty()) break;  // nothing would be left to store
        const InsertShape& without = ShapeOf(table, without_, set_count);
        try {
            RunOne(without, values);
        } catch (const Error& failure) {
            if (LeavesRunGoing(failure)) continue;
            return failure;
        }
        const std::string& name = table.columns[column].name;
        LogRefused(place, table, name, LoggedValue(name, platform::DbValueText(values[column])), refusal, order);
        return std::nullopt;
    }
    LogRefused(place, table, "", "", refusal, order);  // refused whatever is left out: the row is not stored
    return std::nullopt;
}

void MirrorDatabase::LogRefused(const WritePlace& place, const TableColumns& table, std::string_view column,
                                std::string_view value, const Error& refusal, std::uint64_t order) {
    RefusalLine line{order,
                     RecordRoutineOf(place.name, place.update),
                     table.name,
                     std::string(column),
                     std::string(value),
                     place.key,
                     refusal.Description(),
                     refusal.Number()};
    if (deferring_log_) {
        refusal_log_.push_back(std::move(line));
        return;
    }
    LogDbError(line.routine, line.table, line.column, line.value, line.key, line.number, line.description);
}

void MirrorDatabase::WriteRefusalLog() {
    std::stable_sort(refusal_log_.begin(), refusal_log_.end(),
                     [](const RefusalLine& a, const RefusalLine& b) { return a.order < b.order; });
    for (const RefusalLine& line : refusal_log_) {
        LogDbError(line.routine, line.table, line.column, line.value, line.key, line.number, line.description);
    }
    refusal_log_.clear();
}

void MirrorDatabase::Gather(InsertShape& shape, Row& row) {
    if (shape.count == 0) {
        // Rows of another set of columns of the same table go first.
        for (const InsertShape* other : gathered_) {
            if (other->table == shape.table) {
                WriteGathered();
                break;
            }
        }
        gathered_.push_back(&shape);
    }
    if (shape.rows.size() == shape.count) {
        shape.rows.emplace_back();
        shape.rows.back().values.resize(shape.table->columns.size());
    }
    InsertShape::Gathered& gathered = shape.rows[shape.count++];
    row.SwapValues(gathered.values);
    gathered.order = next_order_++;
    gathered.place.table.assign(place_.table);
    gathered.place.key.assign(place_.key);
    gathered.place.name.assign(place_.name);
    gathered.place.update = place_.update;
    if (shape.count == shape.rows_per_statement) WriteGathered();
}

// A gathered row whose failure stops the writes: which one, and its failure.
struct MirrorDatabase::Stop {
    const InsertShape::Gathered* row;
    Error failure;
};

std::optional<MirrorDatabase::Stop> MirrorDatabase::WriteRows(InsertShape& shape) {
    const std::vector<std::size_t>& positions = shape.positions;
    const std::size_t width = positions.size();
    if (shape.count == shape.rows_per_statement) {
        if (!shape.many) shape.many = database_->Prepare(InsertText(shape, shape.rows_per_statement));
        try {
            std::size_t parameter = 0;
            for (std::size_t row = 0; row < shape.count; ++row) {
                const std::vector<platform::DbValue>& values = shape.rows[row].values;
                for (std::size_t i = 0; i < width; ++i) shape.many->BindInPlace(++parameter, values[positions[i]]);
            }
            shape.many->Execute();
            return std::nullopt;
        } catch (const Error& failure) {
            // A value or a row refused: the rows go again one at a time. Any
            // other failure, or one that ended the transaction, is the
            // database's own, not a row's: the rows go no further.
            const bool refused = failure.Number() == platform::database_errors::kValueRefused ||
                                 failure.Number() == platform::database_errors::kRowRefused;
            if (!refused || !database_->InTransaction()) return Stop{&shape.rows[0], failure};
        }
    }
    for (std::size_t row = 0; row < shape.count; ++row) {
        const InsertShape::Gathered& gathered = shape.rows[row];
        if (std::optional<Error> failure = InsertAlone(shape, gathered.values, gathered.place, gathered.order)) {
            return Stop{&gathered, std::move(*failure)};
        }
    }
    return std::nullopt;
}

std::optional<MirrorDatabase::Stop> MirrorDatabase::WriteInOrder(std::uint64_t before) {
    std::vector<std::pair<InsertShape*, const InsertShape::Gathered*>> rows;
    for (InsertShape* shape : writing_) {
        for (std::size_t row = 0; row < shape->count; ++row) {
            if (shape->rows[row].order < before) rows.emplace_back(shape, &shape->rows[row]);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
    for (const auto& [shape, gathered] : rows) {
        if (std::optional<Error> failure = InsertAlone(*shape, gathered->values, gathered->place, gathered->order)) {
            return Stop{gathered, std::move(*failure)};
        }
    }
    return std::nullopt;
}

platform::Statement& MirrorDatabase::OwnStatement(std::unique_ptr<platform::Statement>& statement,
                                                  std::string_view sql) {
    if (!statement) statement = database_->Prepare(sql);
    return *statement;
}

void MirrorDatabase::WriteGathered() {
    if (gathered_.empty()) return;
    writing_.swap(gathered_);
    // Whatever happens, the rows gathered are let go and the log lines of
    // the values refused are written.
    struct Done {
        MirrorDatabase& db;
        ~Done() {
            for (InsertShape* shape : db.writing_) shape->count = 0;
            db.writing_.clear();
            db.deferring_log_ = false;
            db.WriteRefusalLog();
        }
    } done{*this};
    deferring_log_ = true;
    // Rows of several shapes are written shape by shape: a row that stops
    // the writes may come before rows of other shapes written already, which
    // the savepoint takes back.
    const bool several = writing_.size() > 1 && database_->InTransaction();
    if (several) OwnStatement(savepoint_, "SAVEPOINT gathered_rows").Execute();
    std::optional<Stop> stop;
    for (InsertShape* shape : writing_) {
        if ((stop = WriteRows(*shape))) break;
    }
    // A row refused whole keeps the rows before it (the run commits them):
    // the rows go again in their order up to it, one before it may stop
    // them first. After any other failure the run keeps nothing, and its
    // rollback takes the savepoint with it.
    const bool row_refused = stop && stop->failure.Number() == platform::database_errors::kRowRefused;
    if (several && database_->InTransaction() && (!stop || row_refused)) {
        if (stop) {
            OwnStatement(back_to_savepoint_, "ROLLBACK TO gathered_rows").Execute();
            refusal_log_.clear();
            if (std::optional<Stop> earlier = WriteInOrder(stop->row->order)) stop = std::move(earlier);
        }
        OwnStatement(release_savepoint_, "RELEASE gathered_rows").Execute();
    }
    if (stop) {
        // The place and failure are copied before the rows are let go.
        place_ = stop->row->place;
        Error failure = std::move(stop->failure);
        throw failure;
    }
}

Error MirrorDatabase::FirstFailure(const Error& failure) {
    if (!database_->InTransaction()) {  // the rows gathered went with their transaction
        DropGathered();
        return failure;
    }
    try {
        WriteGathered();
    } catch (const Error& earlier) {
        return earlier;
    }
    return failure;
}

void MirrorDatabase::DropGathered() noexcept {
    for (InsertShape* shape : gathered_) shape->count = 0;
    gathered_.clear();
}

std::int64_t MirrorDatabase::DeleteAll(const TableColumns& table) {
    platform::Statement& statement = Statement("DELETE FROM " + table.quoted);
    statement.Execute();
    return statement.ChangedRows();
}

std::int64_t MirrorDatabase::DeleteWhere(const TableColumns& table, std::size_t column,
                                         const platform::DbValue& value) {
    platform::Statement& statement =
        Statement("DELETE FROM " + table.quoted + " WHERE " + table.quoted_columns[column] + " = ?");
    statement.Bind(1, value);
    statement.Execute();
    return statement.ChangedRows();
}

std::int64_t MirrorDatabase::DeleteWhere(const TableColumns& table, std::size_t column,
                                         const platform::DbValue& value, std::size_t column2,
                                         const platform::DbValue& value2) {
    platform::Statement& statement = Statement("DELETE FROM " + table.quoted + " WHERE " +
                                               table.quoted_columns[column] + " = ? AND " +
                                               table.quoted_columns[column2] + " = ?");
    statement.Bind(1, value);
    statement.Bind(2, value2);
    statement.Execute();
    return statement.ChangedRows();
}

std::int64_t MirrorDatabase::DeleteOwnedRows(const TableColumns& detail, std::size_t detail_key,
                                             const TableColumns& owner, std::size_t owner_key) {
    platform::Statement& statement =
        Statement("DELETE FROM " + detail.quoted + " WHERE " + detail.quoted_columns[detail_key] + " IN (SELECT " +
                  owner.quoted_columns[owner_key] + " FROM " + owner.quoted + ")");
    statement.Execute();
    return statement.ChangedRows();
}

std::int64_t MirrorDatabase::CountRows(const TableColumns& table) {
    platform::Statement& statement = Statement("SELECT count(*) FROM " + table.quoted);
    statement.Execute();
    if (!statement.Next()) return 0;
    const std::string count = platform::DbValueText(statement.Column(0));
    while (statement.Next()) {
    }
    std::int64_t value = 0;
    std::from_chars(count.data(), count.data() + count.size(), value);
    return value;
}

}  // namespace quadrel

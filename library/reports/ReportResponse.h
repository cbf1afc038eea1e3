// The answer of a report: its column headers, its rows and each row's cells.
//
// QuickBooks answers a report request with a table: one ColDesc per column
// (id, data type, title lines, the column's field), then rows of four kinds
// (text, data, total and subtotal rows), each holding ColData cells tied to
// their column by the column id. Report::FromDom fills these objects from
// the response; the indentation pass of the report then gives each row its
// nesting level and section path. Rows and cells also answer by member name
// (ReportDispatch.h), the way the exporter reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/ListEngineTypes.h"
#include "library/reports/ReportDispatch.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

// The ordered member list behind the three report collections: positions
// from 1, keys only where a caller gives one.
template <class T>
class rptCollection {
public:
    using Member = std::shared_ptr<T>;

    void Clear() noexcept { members_.Clear(); }
    // A new member appended without a key.
    Member Add() { return members_.Add(std::make_shared<T>()); }
    // Files `member` under `key` (none when empty); returns the new Count.
    // A key held already raises the collection's duplicate-key error.
    long AddObject(Member member, std::string_view key = {}) {
        members_.Add(std::move(member), key);
        return Count();
    }
    const Member& Item(long position) const { return members_.Item(position); }
    const Member& Item(std::string_view key) const { return members_.Item(key); }
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view key) const { return members_.Contains(key); }
    long Count() const noexcept { return members_.Count(); }
    void Remove(long position) { members_.Remove(position); }
    void Remove(std::string_view key) { members_.Remove(key); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

protected:
    platform::KeyedCollection<Member> members_;
};

// One cell of a row.
class rptColumn final : public yxDispatch {
public:
    // The cell's colID: the column it stands in.
    std::int32_t ID() const noexcept { return id_; }
    void SetID(std::int32_t id) noexcept { id_ = id; }
    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // The cell's dataType attribute, as sent.
    const std::string& DataType() const noexcept { return data_type_; }
    void SetDataType(std::string data_type) { data_type_ = std::move(data_type); }

    // Reads a ColData element (colID, value, dataType).
    void ParseColData(platform::XmlNode cell);

    DispatchValue Get(std::string_view member, std::optional<long> index = std::nullopt) override;

private:
    std::int32_t id_ = 0;
    std::string text_;
    std::string data_type_;
};

// The cells of a row, in response order (no keys).
class rptColumns final : public rptCollection<rptColumn>, public yxDispatch {
public:
    DispatchValue Get(std::string_view member, std::optional<long> index = std::nullopt) override;
};

// The kinds of report row.
enum qbEnumRptRowType : std::int32_t {
    qbRowTypeText = 1,
    qbRowTypeData = 2,
    qbRowTypeTotal = 3,
    qbRowTypeSubtotal = 4,
};

// One row of the report.
class rptRow final : public yxDispatch {
public:
    // 1 text, 2 data, 3 total, 4 subtotal; 0 for an element of another name.
    std::int32_t RowType() const noexcept { return row_type_; }
    void SetRowType(std::int32_t type) noexcept { row_type_ = type; }
    std::int32_t RowNumber() const noexcept { return row_number_; }
    void SetRowNumber(std::int32_t number) noexcept { row_number_ = number; }
    // The row's value attribute: the caption of a text row.
    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // Kept for the caller; the library never sets it.
    const std::string& Name() const noexcept { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The rowType and value of the row's RowData (a name whose levels are
    // joined by ":").
    const std::string& RowDataType() const noexcept { return row_data_type_; }
    void SetRowDataType(std::string type) { row_data_type_ = std::move(type); }
    const std::string& RowDataValue() const noexcept { return row_data_value_; }
    void SetRowDataValue(std::string value) { row_data_value_ = std::move(value); }
    // The row's position in the report's rows.
    std::int32_t CollectionIndex() const noexcept { return collection_index_; }
    void SetCollectionIndex(std::int32_t index) noexcept { collection_index_ = index; }
    // Nesting level and upper-case section path, set by the indentation pass.
    std::int16_t IndentLevel() const noexcept { return indent_level_; }
    void SetIndentLevel(std::int16_t level) noexcept { indent_level_ = level; }
    const std::string& FullName() const noexcept { return full_name_; }
    void SetFullName(std::string full_name) { full_name_ = std::move(full_name); }
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    // The row's cells, made on first use.
    std::shared_ptr<rptColumns> Columns();

    // Reads one child of ReportData: its kind from the element name, its
    // rowNumber and value, its cells and its RowData.
    void ParseReportRow(platform::XmlNode row);

    DispatchValue Get(std::string_view member, std::optional<long> index = std::nullopt) override;

private:
    std::int32_t row_type_ = 0;
    std::int32_t row_number_ = 0;
    std::string text_;
    std::string name_;
    std::string row_data_type_;
    std::string row_data_value_;
    std::int32_t collection_index_ = 0;
    std::int16_t indent_level_ = 0;
    std::string full_name_;
    UserDataValue user_data_;
    std::shared_ptr<rptColumns> columns_;
};

// The rows of a report.
class rptRows final : public rptCollection<rptRow> {
public:
    // A new row filed under `key`; a key held already raises the
    // collection's duplicate-key error and adds nothing.
    Member AddWithKey(std::string_view key) {
        auto row = std::make_shared<rptRow>();
        members_.Add(row, key);
        return row;
    }
};

// One column of a report: what a request asks for (Field) and what the
// response describes.
class rptColumnHeader {
public:
    std::int32_t ID() const noexcept { return id_; }
    void SetID(std::int32_t id) noexcept { id_ = id; }
    // The variant type of the column's values (8 text, 7 date, 6 amount,
    // 3 integer, 11 flag, 4 single).
    std::int32_t DataType() const noexcept { return data_type_; }
    void SetDataType(std::int32_t type) noexcept { data_type_ = type; }
    std::int32_t TitleRow() const noexcept { return title_row_; }
    void SetTitleRow(std::int32_t row) noexcept { title_row_ = row; }
    // The last title line read.
    const std::string& Title() const noexcept { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    // The column's qbEnumReportFields code; 0 for a column the library
    // does not know.
    std::int32_t Field() const noexcept { return field_; }
    void SetField(std::int32_t field) noexcept { field_ = field; }

    // The title lines, 1..TitleLines. Setting the count empties them.
    std::int16_t TitleLines() const noexcept { return static_cast<std::int16_t>(title_lines_.size()); }
    void SetTitleLines(std::int16_t lines);
    // Line `index`; outside 1..TitleLines the platform's subscript error.
    const std::string& TitleText(long index) const;
    void SetTitleText(long index, std::string text);

    // Reads a ColDesc element: colID, dataType, the ColTitle lines, ColType.
    void ParseColDesc(platform::XmlNode column);

private:
    std::int32_t id_ = 0;
    std::int32_t data_type_ = 0;
    std::int32_t title_row_ = 0;
    std::string title_;
    std::int32_t field_ = 0;
    std::vector<std::string> title_lines_;
};

// The columns a report asks for, and after a refresh those it answered with.
class rptColumnHeaders final : public rptCollection<rptColumnHeader> {
public:
    // True once a caller (or the report's own defaults) added a column: the
    // request then lists its columns.
    bool UserSet() const noexcept { return user_set_; }
    void SetUserSet(bool user_set) noexcept { user_set_ = user_set; }

    void Clear() noexcept {
        user_set_ = false;
        members_.Clear();
    }
    // A new header for `field` (a qbEnumReportFields code); sets UserSet.
    Member Add(std::int32_t field = 0) {
        user_set_ = true;
        return AddParsed(field);
    }

    // The response's own columns replace the members; UserSet stays.
    void ResetParsed() noexcept { members_.Clear(); }
    Member AddParsed(std::int32_t field) {
        auto header = members_.Add(std::make_shared<rptColumnHeader>());
        header->SetField(field);
        return header;
    }

private:
    bool user_set_ = false;
};

namespace detail {
// A whole decimal number of a response attribute or element; the
// platform's type mismatch (or overflow) for any other text.
std::int32_t ReportNumber(std::string_view text);
}  // namespace detail

}  // namespace quadrel

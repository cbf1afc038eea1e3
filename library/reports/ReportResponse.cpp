// Reading the column descriptions, rows and cells of a report response, and
// their answers by member name.
#include "library/reports/ReportResponse.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "library/framework/Catalogue.h"
#include "library/framework/Errors.h"
#include "library/framework/Startup.h"

namespace quadrel {
namespace {

// The variant type a column's dataType text stands for.
struct ColumnDataType {
    // Compared with the attribute exactly, case included.
    std::string_view text;
    std::int32_t variant_type;
};
// AMTTYPE and QUANTYPE share 6, and STRTYPE and ENUMTYPE share 8, so the text cannot be recovered
// from the number. A text absent here leaves the header's data type as it was, 0 on a new header.
constexpr ColumnDataType kColumnDataTypes[] = {
    {"STRTYPE", 8},   {"DATETYPE", 7},    {"AMTTYPE", 6},          {"INTTYPE", 3},  {"BOOLTYPE", 11},
    {"QUANTYPE", 6},  {"PERCENTTYPE", 4}, {"TIMEINTERVALTYPE", 4}, {"ENUMTYPE", 8},
};

// The row kinds by element name.
struct RowKind {
    // Compared with the row's element name exactly, case included.
    std::string_view element;
    std::int32_t row_type;
};
constexpr RowKind kRowKinds[] = {
    {"TextRow", qbRowTypeText},
    {"DataRow", qbRowTypeData},
    {"TotalRow", qbRowTypeTotal},
    {"SubtotalRow", qbRowTypeSubtotal},
};

// Declared noreturn because callers index straight after the range check, with no else branch.
[[noreturn]] void RaiseSubscript(std::string_view source) {
    throw Error(platform_errors::kSubscriptOutOfRange, std::string(source), "Subscript out of range");
}

// The whole number nearest to a decimal text (a title row count).
long RoundedNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must take up the whole text: "2" passes, while "2 " or "2x" leaves characters
    // over and is a type mismatch.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) throw TypeMismatch(text);
    // Written as a negated less-than so that a NaN, which from_chars accepts as text, fails it
    // too. The bound also keeps the result within a 32-bit long.
    if (!(std::fabs(value) < 2147483647.0)) throw Overflow(text);
    // Halves round away from zero: 1.5 gives 2 and 2.5 gives 3.
    return std::lround(value);
}

}  // namespace

// The common end of the Get methods in this file, reached when no member name matched; source is
// the class that was asked.
void RaiseMemberNotSupported(std::string_view source, std::string_view member) {
    throw Error(kMemberNotSupported, std::string(source),
                "Object doesn't support this property or method: " + std::string(member));
}

namespace detail {
std::int32_t ReportNumber(std::string_view text) {
    // Read into 64 bits so that a number just past 32 bits still parses: 3000000000 gets through
    // from_chars and is refused by the range check below as an overflow.
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the general check, which would otherwise report a number too long for 64 bits
    // as a type mismatch.
    if (ec == std::errc::result_out_of_range) throw Overflow(text);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) throw TypeMismatch(text);
    if (value < INT32_MIN || value > INT32_MAX) throw Overflow(text);
    return static_cast<std::int32_t>(value);
}
}  // namespace detail

// --- cells ---------------------------------------------------------------------------

void rptColumn::ParseColData(platform::XmlNode cell) {
    // Attributes may come in any order, and one that is missing leaves its field as it was.
    for (platform::XmlAttribute attribute : cell.Attributes()) {
        const std::string_view name = attribute.BaseName();
        if (name == "colID") {
            id_ = detail::ReportNumber(attribute.Value());
        } else if (name == "value") {
            text_.assign(attribute.Value());
        } else if (name == "dataType") {
            data_type_.assign(attribute.Value());
        }
    }
}

// Names match case-sensitively, and the index is ignored because no member here takes one.
DispatchValue rptColumn::Get(std::string_view member, std::optional<long>) {
    if (member == "ID") return std::int64_t{id_};
    if (member == "Text") return text_;
    if (member == "DataType") return data_type_;
    RaiseMemberNotSupported("rptColumn", member);
}

DispatchValue rptColumns::Get(std::string_view member, std::optional<long> index) {
    if (member == "Count") return std::int64_t{Count()};
    if (member == "Item") {
        // Checked here because the index is dereferenced next; whether the position exists is left
        // to the collection.
        if (!index) throw Error(platform_errors::kInvalidProcedureCall, "rptColumns", "Argument not optional");
        // The cast to the base pointer selects the variant's yxDispatch alternative, which callers
        // ask for by type.
        return std::static_pointer_cast<yxDispatch>(Item(*index));
    }
    RaiseMemberNotSupported("rptColumns", member);
}

// --- rows ----------------------------------------------------------------------------

std::shared_ptr<rptColumns> rptRow::Columns() {
    // A row without cells therefore answers with an empty collection, not a null pointer.
    if (!columns_) columns_ = std::make_shared<rptColumns>();
    return columns_;
}

void rptRow::ParseReportRow(platform::XmlNode row) {
    const std::string_view element = row.BaseName();
    // An element outside the table leaves the row type as it was, so a new row of another name
    // stays 0 and is still read below.
    for (const RowKind& kind : kRowKinds) {
        if (kind.element == element) row_type_ = kind.row_type;
    }
    for (platform::XmlAttribute attribute : row.Attributes()) {
        const std::string_view name = attribute.BaseName();
        if (name == "rowNumber") {
            row_number_ = detail::ReportNumber(attribute.Value());
        } else if (name == "value") {
            text_.assign(attribute.Value());
        }
    }
    for (platform::XmlNode child : row.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "ColData") {
            // Cells are appended in document order, so a cell's position need not equal its colID:
            // a row whose single cell has colID 3 holds it at position 1.
            Columns()->Add()->ParseColData(child);
        } else if (name == "RowData") {
            for (platform::XmlAttribute attribute : child.Attributes()) {
                if (attribute.BaseName() == "rowType") row_data_type_.assign(attribute.Value());
                if (attribute.BaseName() == "value") row_data_value_.assign(attribute.Value());
            }
        }
    }
}

// Name, RowDataType, CollectionIndex and UserData have accessors but no name here, so asking for
// them raises the unsupported member error.
DispatchValue rptRow::Get(std::string_view member, std::optional<long>) {
    if (member == "RowType") return std::int64_t{row_type_};
    if (member == "Text") return text_;
    if (member == "Columns") return std::static_pointer_cast<yxDispatch>(Columns());
    if (member == "RowNumber") return std::int64_t{row_number_};
    if (member == "IndentLevel") return std::int64_t{indent_level_};
    if (member == "FullName") return full_name_;
    if (member == "RowDataValue") return row_data_value_;
    RaiseMemberNotSupported("rptRow", member);
}

// --- column headers ------------------------------------------------------------------

void rptColumnHeader::SetTitleLines(std::int16_t lines) {
    // A negative count would turn into a huge size in the conversion below.
    if (lines < 0) RaiseSubscript("rptColumnHeader");
    title_lines_.assign(static_cast<std::size_t>(lines), std::string());
}

const std::string& rptColumnHeader::TitleText(long index) const {
    // Positions start at 1 for callers and at 0 in the vector, so 0 is refused and the line count
    // itself is the last valid index.
    if (index < 1 || index > static_cast<long>(title_lines_.size())) RaiseSubscript("rptColumnHeader");
    return title_lines_[static_cast<std::size_t>(index - 1)];
}

void rptColumnHeader::SetTitleText(long index, std::string text) {
    if (index < 1 || index > static_cast<long>(title_lines_.size())) RaiseSubscript("rptColumnHeader");
    title_lines_[static_cast<std::size_t>(index - 1)] = std::move(text);
}

void rptColumnHeader::ParseColDesc(platform::XmlNode column) {
    for (platform::XmlAttribute attribute : column.Attributes()) {
        const std::string_view name = attribute.BaseName();
        if (name == "colID") {
            id_ = detail::ReportNumber(attribute.Value());
        } else if (name == "dataType") {
            for (const ColumnDataType& type : kColumnDataTypes) {
                if (type.text == attribute.Value()) data_type_ = type.variant_type;
            }
        }
    }
    // The titleRow attribute sizes title_lines_ and is not stored here, so TitleRow reads 0 after
    // a parse.
    title_row_ = 0;
    for (platform::XmlNode child : column.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "ColTitle") {
            for (platform::XmlAttribute attribute : child.Attributes()) {
                if (attribute.BaseName() == "titleRow") {
                    // Re-sized keeping the lines read so far.
                    const long lines = RoundedNumber(attribute.Value());
                    // The upper bound is what TitleLines can return as a 16-bit number.
                    if (lines < 1 || lines > INT16_MAX) RaiseSubscript("rptColumnHeader");
                    // Lines {"Jan - Dec"} with titleRow 2 become {"Jan - Dec", ""}, and the value
                    // that follows fills the new last one. A lower titleRow later on would cut
                    // lines off the end.
                    title_lines_.resize(static_cast<std::size_t>(lines));
                } else if (attribute.BaseName() == "value") {
                    // The value goes to the last line, so a titleRow must have been read before
                    // it, in this ColTitle or an earlier one.
                    if (title_lines_.empty()) RaiseSubscript("rptColumnHeader");
                    title_.assign(attribute.Value());
                    title_lines_.back() = title_;
                }
            }
        } else if (name == "ColType") {
            // A column of a type the catalogue does not hold (a later qbXML's)
            // is read as an unsupported one: its cells are text all the same.
            const std::string type = child.Text();
            const yxEnumValue* field =
                type.starts_with("Unsupported") ? nullptr : CatalogueEnum(yweReportField).FindKey(type);
            // 0 is the code of an unknown column, which keeps its place among the headers so that
            // positions still follow the response.
            field_ = field ? field->Code() : 0;
        }
    }
}

}  // namespace quadrel

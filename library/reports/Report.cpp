// Running a report: the exchange with QuickBooks and its one retry, reading
// the answer, and the indentation pass over its rows.
#include "library/reports/Report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "library/framework/CatalogueCodes.h"
#include "library/framework/Errors.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/requestprocessor/StatusCodes.h"

namespace quadrel {
namespace {

constexpr std::string_view kReportsSource = "Quadrel:Reports";

// The reports whose rows carry their names in RowData. Every other report
// is indented by its titles.
constexpr std::array<std::int32_t, 6> kIndentedByRowData = {
    qbRptCheckDetail,           qbRptJournal,                 qbRptTransactionListByCustomer,
    qbRptTransactionListByDate, qbRptTransactionListByVendor, qbRptPayrollTransactionDetail,
};

// The section stack of the title pass: 31 names, levels 0 to 30.
constexpr std::size_t kSectionDepth = 31;

// Changes only the letters a to z, whatever the locale; other bytes, such as those of accented
// letters in UTF-8, stay as they are.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The upper-case text of a row's first cell; none for a row without cells.
std::optional<std::string> FirstCell(rptRow& row) {
    // Callers skip a row without cells, so the count is tested before Item, whose positions start
    // at 1.
    const auto cells = row.Columns();
    if (cells->Count() == 0) return std::nullopt;
    return Upper(cells->Item(1)->Text());
}

// Joins the parts with colons: INCOME and SALES give INCOME:SALES.
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.push_back(':');
        out.append(parts[i]);
    }
    return out;
}

}  // namespace

// Constructor and destructor are defined here because the header only declares xmlBldr, and
// unique_ptr needs the complete type to destroy the builder.
Report::Report() = default;
Report::~Report() = default;

// The collection is made on first use, and again if a caller has set a null one, so the result is
// not null. The two getters below work the same way.
std::shared_ptr<rptColumnHeaders> Report::ColumnHeaders() {
    if (!column_headers_) column_headers_ = std::make_shared<rptColumnHeaders>();
    return column_headers_;
}

std::shared_ptr<rptRows> Report::ReportRows() {
    if (!report_rows_) report_rows_ = std::make_shared<rptRows>();
    return report_rows_;
}

std::shared_ptr<rptFilters> Report::Filters() {
    if (!filters_) filters_ = std::make_shared<rptFilters>();
    return filters_;
}

// One builder serves all refreshes of this report, so RunReportQuery has to clear it before each
// request.
xmlBldr& Report::Builder() {
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    return *builder_;
}

// --- refresh ---------------------------------------------------------------------------

std::int32_t Report::Refresh() {
    // Failures leave as exceptions; the return value carries no information.
    RunReportQuery();
    return 0;
}

std::int32_t Report::Refresh2(std::string& xml_ret) {
    // The query comes first, so when it throws, the caller's string is untouched.
    const XmlDom document = RunReportQuery();
    xml_ret = document ? document->Markup() : std::string();
    return 0;
}

// Runs the loop at most twice. A pass ends in a returned document, an exception, or a single retry
// after one option has been dropped.
XmlDom Report::RunReportQuery() {
    bool retried = false;
    for (;;) {
        xmlBldr& builder = Builder();
        builder.NewClear();
        // The request is written anew on each pass, so the option dropped for the retry is missing
        // from the second one. SaveToXml also empties the rows, which matters because FromDom
        // appends.
        builder.InsertRawXML(SaveToXml());
        XmlDom document = builder.NewSendRequest();
        // On this path no status is checked and no title, column or row is filled in.
        if (display_report_) return document;

        const platform::XmlNode response = FirstResponse(*document);
        const platform::XmlAttribute code = response.Attribute("statusCode");
        if (!code) {
            // No report response at all: the builder says what went wrong.
            throw Error(static_cast<std::uint32_t>(builder.ErrNumber()), std::string(kReportsSource),
                        builder.ErrMsg());
        }
        const std::string message(response.Attribute("statusMessage").Value());
        if (code.Value() == "0") {
            // The rows must be read before the indentation pass, which works on the row types and
            // texts they were given.
            FromDom(response);
            PostProcessReportRows();
            return document;
        }
        std::int64_t status = 0;
        const std::string_view text = code.Value();
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), status);
        // Text that is not wholly a number cannot serve as an error code, so it is quoted in the
        // message instead.
        if (ec != std::errc() || end != text.data() + text.size()) {
            throw Error(kResponseUnreadable, std::string(kReportsSource),
                        "The report response carries the status \"" + std::string(text) + "\". " + message);
        }
        // The flag lets the same status through to the throw below on the second pass; without it
        // a lasting refusal would loop forever.
        if (status == platform::qb_status::kBasisOrRowsRefused && !retried) {
            // QuickBooks refused the row choice or the basis: once more
            // without it.
            if (message.find("ReturnRows") != std::string::npos) {
                // The message decides which option goes: if it mentions ReturnRows the row choice
                // is dropped, otherwise the basis. The property itself is cleared, so later
                // refreshes also go without it until the caller sets it again.
                return_rows_ = 0;
            } else {
                basis_.clear();
            }
            retried = true;
            continue;
        }
        throw Error(static_cast<std::uint32_t>(status), std::string(kReportsSource), message);
    }
}

// --- the response ----------------------------------------------------------------------

void Report::FromDom(platform::XmlNode response) {
    const std::shared_ptr<rptColumnHeaders> headers = ColumnHeaders();
    // Done before the test for children, so a response without a report still resets the parsed
    // headers.
    headers->ResetParsed();
    if (!response.HasChildren()) return;
    const std::shared_ptr<rptRows> rows = ReportRows();
    // The report is the first child of the response. Elements with names not listed below are
    // passed over.
    for (platform::XmlNode child : response.Child(0).ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "ReportTitle") {
            title_ = child.Text();
        } else if (name == "ReportSubtitle") {
            subtitle_ = child.Text();
        } else if (name == "ReportBasis") {
            SetBasis(child.Text());
            // Set after SetBasis, which raises on a word it does not know; the flag is then left
            // as it was.
            basis_answered_ = true;
        } else if (name == "NumRows") {
            max_rows_ = detail::ReportNumber(child.Text());
        } else if (name == "NumColumns") {
            max_columns_ = detail::ReportNumber(child.Text());
        } else if (name == "NumColTitleRows") {
            column_title_rows_ = detail::ReportNumber(child.Text());
        } else if (name == "ColDesc") {
            headers->AddParsed(0)->ParseColDesc(child);
        } else if (name == "ReportData") {
            for (platform::XmlNode element : child.ChildNodes()) {
                const auto row = rows->Add();
                row->ParseReportRow(element);
                // The count is taken after the row is added, so indexes start at 1 and carry on
                // when rows are appended to existing ones.
                row->SetCollectionIndex(static_cast<std::int32_t>(rows->Count()));
            }
        }
    }
}

// --- indentation -----------------------------------------------------------------------

void Report::PostProcessReportRows() {
    // The pass never fails a refresh: whatever stops it keeps the levels
    // set so far.
    try {
        if (std::find(kIndentedByRowData.begin(), kIndentedByRowData.end(), base_report_) !=
            kIndentedByRowData.end()) {
            IndentByRowData();
        } else {
            IndentByTitles();
        }
    } catch (const std::exception&) {
    }
}

// Goes from the last row up, because a heading stands above its data: each heading is looked up in
// the path of the nearest data row below it.
void Report::IndentByRowData() {
    const std::shared_ptr<rptRows> rows = ReportRows();
    std::int16_t level = 0;
    std::vector<std::string_view> parts;
    bool data_seen = false;
    for (long position = rows->Count(); position >= 1; --position) {
        rptRow& row = *rows->Item(position);
        if (row.RowType() == qbRowTypeData) {
            parts.clear();
            const std::string_view value = row.RowDataValue();
            // An empty value means no parts and level 0; splitting it would give one empty part
            // and level 1. "Sales:Retail" gives two parts, so the data row gets level 2, a heading
            // "Retail" above it 1 and a heading "Sales" 0.
            if (!value.empty()) {
                std::size_t from = 0;
                for (;;) {
                    const std::size_t colon = value.find(':', from);
                    parts.push_back(value.substr(from, colon == std::string_view::npos ? colon : colon - from));
                    if (colon == std::string_view::npos) break;
                    from = colon + 1;
                }
            }
            level = static_cast<std::int16_t>(parts.size());
            data_seen = true;
        } else if (row.RowType() == qbRowTypeText) {
            // A heading that is not on the path gets level 0. The comparison is exact, including
            // case, unlike the one by titles.
            level = 0;
            if (data_seen) {
                const auto match = std::find(parts.begin(), parts.end(), std::string_view(row.Text()));
                if (match != parts.end()) level = static_cast<std::int16_t>(match - parts.begin());
            }
        }
        // Rows of other types, such as totals, take the level last set further down, or 0 at the
        // very end of the report.
        row.SetIndentLevel(level);
    }
}

// Matches totals with headings by name. Reading upwards, "Total Income" opens INCOME at level 0, a
// data row "Sales" above it gets level 1, and the heading "Income" closes the section and gets 0
// again.
void Report::IndentByTitles() {
    const std::shared_ptr<rptRows> rows = ReportRows();

    // Walk 1, upwards: a total opens a section, its heading closes it.
    std::array<std::string, kSectionDepth> stack;
    // Both the number of open sections and the level of a row inside them; the innermost open
    // section is stack[level - 1].
    std::size_t level = 0;
    const auto push = [&](rptRow& row, std::string name) {
        // A 32nd open section ends the pass here: the rows above keep the levels they had, and the
        // second walk, which sets the full names, does not run.
        if (level >= kSectionDepth) throw Error(platform_errors::kSubscriptOutOfRange, "Report", "Subscript out of range");
        stack[level] = std::move(name);
        // The total takes the level before the increase, so it lines up with its heading and the
        // rows between them stand one deeper.
        row.SetIndentLevel(static_cast<std::int16_t>(level));
        ++level;
    };
    for (long position = rows->Count(); position >= 1; --position) {
        rptRow& row = *rows->Item(position);
        const std::int32_t type = row.RowType();
        if (type == qbRowTypeSubtotal || type == qbRowTypeTotal) {
            const std::optional<std::string> cell = FirstCell(row);
            if (!cell) continue;
            const std::string& s = *cell;
            if (s.starts_with("TOTAL ")) {
                push(row, s.substr(6));
            } else if (type == qbRowTypeSubtotal && s.starts_with("NET ")) {
                // The prefix is cut for subtotals only; a row of the total type reading "NET
                // INCOME" falls to the last branch and is pushed under its full text.
                push(row, s.substr(4));
            } else if (type == qbRowTypeSubtotal && s.starts_with("GROSS PROFIT")) {
                // This row opens no section and stands one level further out than data at this
                // point: with two sections open it gets 1.
                row.SetIndentLevel(static_cast<std::int16_t>(static_cast<int>(level) - 1));
            } else {
                push(row, s);
            }
        } else if (type == qbRowTypeData) {
            const std::optional<std::string> cell = FirstCell(row);
            if (!cell) continue;
            // A data row named like the innermost open section acts as its heading: it closes the
            // section and takes the level of the total.
            if (level > 0 && *cell == stack[level - 1]) --level;
            row.SetIndentLevel(static_cast<std::int16_t>(level));
        } else if (type == qbRowTypeText) {
            const std::string s = Upper(row.Text());
            // The heading may be longer than the name taken from the total: INCOME is closed by
            // "INCOME AND SALES" too. A heading that matches nothing gets the current level and
            // closes nothing.
            if (level > 0 && s.starts_with(stack[level - 1])) {
                --level;
            } else if (s == "COST OF GOODS SOLD") {
                // Closed by its abbreviated total; any other section keeps
                // the heading as it was read.
                if (level == 0 || stack[level - 1] != "COGS") continue;
                --level;
            }
            row.SetIndentLevel(static_cast<std::int16_t>(level));
        }
    }

    // Walk 2, downwards: the path of upper-case section names.
    std::vector<std::string> slots(1);
    for (long position = 1; position <= rows->Count(); ++position) {
        rptRow& row = *rows->Item(position);
        const std::int32_t type = row.RowType();
        if (type == qbRowTypeText) {
            slots.back() = Upper(row.Text());
            row.SetFullName(Joined(slots));
            slots.emplace_back();
        } else if (type == qbRowTypeData) {
            const std::optional<std::string> cell = FirstCell(row);
            if (!cell) continue;
            // Overwrites the name of the previous data row, so neighbours share the same parent
            // path.
            slots.back() = *cell;
            row.SetFullName(Joined(slots));
        } else if (type == qbRowTypeTotal || type == qbRowTypeSubtotal) {
            // A total without cells closes nothing, as in the first walk.
            if (!FirstCell(row)) continue;
            if (slots.size() > 1) {
                // Dropping the last slot before joining names the total after its section, here
                // INCOME. That slot is then free for the next heading or data row at the same
                // depth.
                slots.pop_back();
                row.SetFullName(Joined(slots));
            } else {
                // With one slot left no heading is open, so a closing total over the whole report
                // gets an empty name.
                row.SetFullName({});
            }
        }
    }
}

}  // namespace quadrel

// Report queries, answered from the report results stored in the company.
//
// The company's Reports section holds StoredReport elements, each naming
// the request it answers (request="GeneralDetailReportQueryRq") and the
// report type (reportType="Journal"), and, for a report QuickBooks ran for
// one customer, job, vendor, employee or other name, that entity's full
// name (entity="Abercrombie, Kristy:Remodel Bathroom"), and holding a
// ReportRet as QuickBooks returns it. A query whose entity filter names
// that entity alone gets the report run for it, any other query the one
// run for no entity. It gets a copy: data rows outside its period (the
// ReportPeriod dates, or its ReportDateMacro) are dropped when the report
// has a date column, then the data rows its account, entity and class
// filters do not name, each filter where the report has its column (a
// report run for the filter's entity keeps its rows), the rows renumbered
// either way; when the request lists IncludeColumn elements the columns
// are QuickBooks' label column (colID 1, untitled) and those, in that
// order, numbered from 2. A report the company has no result for comes
// back empty.
#include <map>
#include <unordered_set>

#include "platform/text/CaseFold.h"

#include "sandbox/Dates.h"
#include "sandbox/Handlers.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

std::string_view ColType(pugi::xml_node column) { return ChildText(column, "ColType"); }

// Keeps the requested columns in their order after QuickBooks' label
// column (colID 1, type "Blank", untitled, holding the stored report's own
// label cells if it has any), numbered from 2; missing ones become empty.
void ProjectColumns(pugi::xml_node report, const std::vector<std::string>& wanted) {
    std::map<std::string, pugi::xml_node> byType;
    std::vector<pugi::xml_node> columns;
    for (pugi::xml_node column : report.children("ColDesc")) {
        columns.push_back(column);
        byType.emplace(std::string(ColType(column)), column);
    }
    std::map<std::string, std::string> newId;  // old colID -> new colID
    pugi::xml_node anchor = columns.empty() ? report.child("ReportData") : columns.front();
    const auto addColumn = [&](std::string_view type, std::string_view title) {
        pugi::xml_node column = anchor ? report.insert_child_before("ColDesc", anchor) : report.append_child("ColDesc");
        column.append_attribute("colID");
        column.append_attribute("dataType").set_value("STRTYPE");
        pugi::xml_node heading = column.append_child("ColTitle");
        heading.append_attribute("titleRow").set_value("1");
        heading.append_attribute("value").set_value(std::string(title).c_str());
        column.append_child("ColType").text().set(std::string(type).c_str());
        return column;
    };
    addColumn("Blank", "").attribute("colID").set_value(1);
    if (auto it = byType.find("Blank"); it != byType.end()) {
        newId.insert_or_assign(it->second.attribute("colID").value(), std::to_string(1));
    }
    int next = 2;
    for (const std::string& type : wanted) {
        pugi::xml_node column;
        if (auto it = byType.find(type); it != byType.end()) {
            column = anchor ? report.insert_copy_before(it->second, anchor) : report.append_copy(it->second);
            newId[it->second.attribute("colID").value()] = std::to_string(next);
        } else {
            column = addColumn(type, type);
        }
        column.attribute("colID").set_value(next++);
    }
    for (pugi::xml_node old : columns) report.remove_child(old);
    SetChildText(report, "NumColumns", std::to_string(wanted.size() + 1));
    for (pugi::xml_node row : report.child("ReportData").children()) {
        std::vector<pugi::xml_node> drop;
        for (pugi::xml_node cell : row.children("ColData")) {
            auto it = newId.find(cell.attribute("colID").value());
            if (it == newId.end()) {
                drop.push_back(cell);
            } else {
                cell.attribute("colID").set_value(it->second.c_str());
            }
        }
        for (pugi::xml_node cell : drop) row.remove_child(cell);
    }
}

// The colID of the report's column of a type; empty when it has none.
std::string ColumnOf(pugi::xml_node report, std::string_view type) {
    for (pugi::xml_node column : report.children("ColDesc")) {
        if (ColType(column) == type) return column.attribute("colID").value();
    }
    return {};
}

// The value of a row's cell in column `colID`; null when the row has none.
const char* CellOf(pugi::xml_node row, std::string_view colID) {
    for (pugi::xml_node cell : row.children("ColData")) {
        if (colID == cell.attribute("colID").value()) return cell.attribute("value").value();
    }
    return nullptr;
}

// Drops the data rows `keep` refuses (text and total rows stay) and numbers
// the rows again.
template <typename Keep>
void KeepDataRows(pugi::xml_node report, Keep keep) {
    pugi::xml_node data = report.child("ReportData");
    std::vector<pugi::xml_node> drop;
    for (pugi::xml_node row : data.children("DataRow")) {
        if (!keep(row)) drop.push_back(row);
    }
    if (drop.empty()) return;
    for (pugi::xml_node row : drop) data.remove_child(row);
    int number = 1;
    for (pugi::xml_node row : data.children()) {
        if (pugi::xml_attribute attribute = row.attribute("rowNumber")) attribute.set_value(number);
        ++number;
    }
    SetChildText(report, "NumRows", std::to_string(number - 1));
}

void FilterByPeriod(pugi::xml_node report, const DateRange& range) {
    const std::string dateColumn = ColumnOf(report, "Date");
    if (dateColumn.empty()) return;
    KeepDataRows(report, [&](pugi::xml_node row) {
        const char* cell = CellOf(row, dateColumn);
        if (cell == nullptr || !ParseDate(cell)) return true;
        const std::string_view date = std::string_view(cell).substr(0, 10);
        return !((!range.from.empty() && date < range.from) || (!range.to.empty() && date > range.to));
    });
}

// The name filters of a report request, the column each one looks at and
// the name space its list ids resolve in.
struct ReportNameFilter {
    const char* element;
    const char* column_type;
    std::string_view name_space;
};
// The entity filter also chooses among the stored results.
constexpr ReportNameFilter kEntityFilter{"ReportEntityFilter", "Name", "Entity"};
constexpr ReportNameFilter kOtherNameFilters[] = {
    {"ReportAccountFilter", "Account", "Account"},
    {"ReportClassFilter", "Class", "Class"},
};

// What a name filter names: folded full names (those of its list ids
// through the company's records; an unknown id names nothing) and, for its
// WithChildren forms, the prefixes of their sub-entries. `named` is false
// for a filter by type alone.
struct FilterEntries {
    std::unordered_set<std::string> names;
    std::vector<std::string> prefixes;
    bool named = false;
};

FilterEntries EntriesOf(pugi::xml_node filter, const ReportNameFilter& kind, const Company& company) {
    FilterEntries entries;
    auto& [names, prefixes, named] = entries;
    for (pugi::xml_node child : filter.children()) {
        const std::string_view element = child.name();
        const bool withChildren = element.ends_with("WithChildren");
        std::string name;
        if (element.starts_with("ListID")) {
            named = true;
            const Record* record = company.FindInList(ListOfNameSpace(kind.name_space), child.text().get());
            if (record == nullptr) continue;
            name = record->name_key;
        } else if (element.starts_with("FullName")) {
            named = true;
            name = platform::FoldCase(child.text().get());
        } else {
            continue;
        }
        if (withChildren) prefixes.push_back(name + ":");
        names.insert(std::move(name));
    }
    return entries;
}

// Keeps the data rows whose cell in the filter's column names one of its
// entries or, WithChildren, one of their sub-entries; a row without the
// cell does not match. A filter by type alone is not applied, nor one
// whose column the report does not have (the report holds what it was run
// for).
void FilterByNames(pugi::xml_node report, const FilterEntries& entries, const ReportNameFilter& kind) {
    if (!entries.named) return;
    const std::string column = ColumnOf(report, kind.column_type);
    if (column.empty()) return;
    KeepDataRows(report, [&](pugi::xml_node row) {
        const char* cell = CellOf(row, column);
        if (cell == nullptr) return false;
        const std::string value = platform::FoldCase(cell);
        if (entries.names.contains(value)) return true;
        for (const std::string& prefix : entries.prefixes) {
            if (value.starts_with(prefix)) return true;
        }
        return false;
    });
}

// The stored result that answers a request: of those of its request and
// report type, the one run for the entity its entity filter names (the
// StoredReport's "entity" attribute, a full name; the filter naming that
// entity alone), else the one run for no entity; none when the company
// holds neither.
pugi::xml_node StoredResult(Company& company, std::string_view requestName, std::string_view type,
                            const FilterEntries& entities) {
    const std::string* entity =
        entities.named && entities.names.size() == 1 ? &*entities.names.begin() : nullptr;
    pugi::xml_node unnamed;
    for (pugi::xml_node stored : company.Section("Reports").children("StoredReport")) {
        if (requestName != stored.attribute("request").value() || type != stored.attribute("reportType").value()) {
            continue;
        }
        const std::string_view runFor = stored.attribute("entity").value();
        if (runFor.empty()) {
            if (!unnamed) unnamed = stored;
        } else if (entity != nullptr && platform::FoldCase(runFor) == *entity) {
            return stored;
        }
    }
    return unnamed;
}

}  // namespace

Response QueryReport(Context& context, std::string_view requestName) {
    Response response;
    const std::string family(requestName.substr(0, requestName.size() - std::string_view("ReportQueryRq").size()));
    const std::string typeElement = family + "ReportType";
    const std::string_view type = ChildText(context.request, typeElement.c_str());

    const FilterEntries entities = EntriesOf(context.request.child(kEntityFilter.element), kEntityFilter,
                                             context.company);
    const pugi::xml_node stored = StoredResult(context.company, requestName, type, entities);
    // A report run for the entity the filter names holds that entity's rows.
    const bool runForEntity = !std::string_view(stored.attribute("entity").value()).empty();

    pugi::xml_document scratch;
    pugi::xml_node report;
    if (stored) report = scratch.append_copy(stored.child("ReportRet"));
    if (!report) {
        // No rows: the report still has its title and a label column.
        report = scratch.append_child("ReportRet");
        SetChildText(report, "ReportTitle", type);
        report.append_child("ReportSubtitle");
        SetChildText(report, "ReportBasis", ChildText(context.request, "ReportBasis").empty()
                                               ? "Accrual" : ChildText(context.request, "ReportBasis"));
        SetChildText(report, "NumRows", "0");
        SetChildText(report, "NumColumns", "1");
        SetChildText(report, "NumColTitleRows", "1");
        pugi::xml_node column = report.append_child("ColDesc");
        column.append_attribute("colID").set_value("1");
        column.append_attribute("dataType").set_value("STRTYPE");
        pugi::xml_node title = column.append_child("ColTitle");
        title.append_attribute("titleRow").set_value("1");
        title.append_attribute("value").set_value("");
        SetChildText(column, "ColType", "Label");
    }

    std::optional<DateRange> period;
    if (pugi::xml_node explicitPeriod = context.request.child("ReportPeriod")) {
        period = DateRange{std::string(ChildText(explicitPeriod, "FromReportDate")).substr(0, 10),
                           std::string(ChildText(explicitPeriod, "ToReportDate")).substr(0, 10)};
        for (std::string* bound : {&period->from, &period->to}) {
            if (!ParseDate(*bound)) bound->clear();  // "None" or empty: open
        }
    } else if (pugi::xml_node macro = context.request.child("ReportDateMacro")) {
        period = DateMacroRange(macro.text().get(), context.company.FirstFiscalMonth());
        if (!period) {
            response.status = status::InvalidValue("ReportDateMacro", macro.text().get());
            return response;
        }
    }
    if (period) FilterByPeriod(report, *period);
    if (!runForEntity) FilterByNames(report, entities, kEntityFilter);
    for (const ReportNameFilter& filter : kOtherNameFilters) {
        if (pugi::xml_node element = context.request.child(filter.element)) {
            FilterByNames(report, EntriesOf(element, filter, context.company), filter);
        }
    }

    std::vector<std::string> columns;
    for (pugi::xml_node column : context.request.children("IncludeColumn")) columns.emplace_back(column.text().get());
    if (!columns.empty()) ProjectColumns(report, columns);

    AppendNode(response.body, report, 3);
    return response;
}

}  // namespace qbsandbox

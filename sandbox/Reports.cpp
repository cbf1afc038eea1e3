// Report queries, answered from the report results stored in the company.
//
// The company's Reports section holds StoredReport elements, each naming
// the request it answers (request="GeneralDetailReportQueryRq") and the
// report type (reportType="Journal") and holding a ReportRet as QuickBooks
// returns it. A query gets a copy: data rows outside its period (the
// ReportPeriod dates, or its ReportDateMacro) are dropped when the report
// has a date column, and when the request lists IncludeColumn elements the
// columns are those, in that order, numbered from 1. A report the company
// has no result for comes back empty.
#include <map>

#include "sandbox/Dates.h"
#include "sandbox/Handlers.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

std::string_view ColType(pugi::xml_node column) { return ChildText(column, "ColType"); }

// Keeps the requested columns in their order; missing ones become empty.
void ProjectColumns(pugi::xml_node report, const std::vector<std::string>& wanted) {
    std::map<std::string, pugi::xml_node> byType;
    std::vector<pugi::xml_node> columns;
    for (pugi::xml_node column : report.children("ColDesc")) {
        columns.push_back(column);
        byType.emplace(std::string(ColType(column)), column);
    }
    std::map<std::string, std::string> newId;  // old colID -> new colID
    pugi::xml_node anchor = columns.empty() ? report.child("ReportData") : columns.front();
    int next = 1;
    for (const std::string& type : wanted) {
        pugi::xml_node column;
        if (auto it = byType.find(type); it != byType.end()) {
            column = anchor ? report.insert_copy_before(it->second, anchor) : report.append_copy(it->second);
            newId[it->second.attribute("colID").value()] = std::to_string(next);
        } else {
            column = anchor ? report.insert_child_before("ColDesc", anchor) : report.append_child("ColDesc");
            column.append_attribute("colID");
            column.append_attribute("dataType").set_value("STRTYPE");
            pugi::xml_node title = column.append_child("ColTitle");
            title.append_attribute("titleRow").set_value("1");
            title.append_attribute("value").set_value(type.c_str());
            column.append_child("ColType").text().set(type.c_str());
        }
        column.attribute("colID").set_value(next++);
    }
    for (pugi::xml_node old : columns) report.remove_child(old);
    SetChildText(report, "NumColumns", std::to_string(wanted.size()));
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

void FilterByPeriod(pugi::xml_node report, const DateRange& range) {
    std::string dateColumn;
    for (pugi::xml_node column : report.children("ColDesc")) {
        if (ColType(column) == "Date") dateColumn = column.attribute("colID").value();
    }
    if (dateColumn.empty()) return;
    pugi::xml_node data = report.child("ReportData");
    std::vector<pugi::xml_node> drop;
    for (pugi::xml_node row : data.children("DataRow")) {
        for (pugi::xml_node cell : row.children("ColData")) {
            if (dateColumn != cell.attribute("colID").value()) continue;
            const std::string_view date = cell.attribute("value").value();
            if (!ParseDate(date)) break;
            if ((!range.from.empty() && date.substr(0, 10) < range.from) ||
                (!range.to.empty() && date.substr(0, 10) > range.to)) {
                drop.push_back(row);
            }
            break;
        }
    }
    for (pugi::xml_node row : drop) data.remove_child(row);
    int number = 1;
    for (pugi::xml_node row : data.children()) {
        if (pugi::xml_attribute attribute = row.attribute("rowNumber")) attribute.set_value(number);
        ++number;
    }
    SetChildText(report, "NumRows", std::to_string(number - 1));
}

}  // namespace

Response QueryReport(Context& context, std::string_view requestName) {
    Response response;
    const std::string family(requestName.substr(0, requestName.size() - std::string_view("ReportQueryRq").size()));
    const std::string typeElement = family + "ReportType";
    const std::string_view type = ChildText(context.request, typeElement.c_str());

    pugi::xml_document scratch;
    pugi::xml_node report;
    for (pugi::xml_node stored : context.company.Section("Reports").children("StoredReport")) {
        if (requestName == stored.attribute("request").value() && type == stored.attribute("reportType").value()) {
            report = scratch.append_copy(stored.child("ReportRet"));
            break;
        }
    }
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

    std::vector<std::string> columns;
    for (pugi::xml_node column : context.request.children("IncludeColumn")) columns.emplace_back(column.text().get());
    if (!columns.empty()) ProjectColumns(report, columns);

    AppendNode(response.body, report, 3);
    return response;
}

}  // namespace qbsandbox

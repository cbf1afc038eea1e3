// Report descriptors and the building of the report catalogue.
#include "library/framework/ReportDescriptor.h"

#include <array>

namespace quadrel {

std::string_view ReportRequestFamily(std::int32_t report_type) noexcept {
    static constexpr std::array<std::string_view, 10> kFamilies = {
        "Aging", "BudgetSummary", "CustomSummary", "CustomDetail", "GeneralSummary",
        "GeneralDetail", "Job", "Time", "PayrollDetail", "PayrollSummary",
    };
    if (report_type < 1 || report_type > 10) return {};
    return kFamilies[static_cast<std::size_t>(report_type - 1)];
}

std::shared_ptr<rptDescriptor> NewReportDescriptor(std::int32_t code, std::string description,
                                                   std::int32_t report_type, std::int32_t report_group,
                                                   bool need_account, bool need_entity,
                                                   bool no_calendar_allowed, bool no_date_allowed,
                                                   bool has_txns, std::string element_text) {
    auto d = std::make_shared<rptDescriptor>();
    d->SetCode(static_cast<std::int16_t>(code));
    d->SetDescription(std::move(description));
    d->SetXMLTag(std::move(element_text));
    d->report_type_ = report_type;
    d->report_group_ = report_group;
    d->need_account_ = need_account;
    d->need_entity_ = need_entity;
    d->no_calendar_allowed_ = no_calendar_allowed;
    d->no_date_allowed_ = no_date_allowed;
    d->has_txns_ = has_txns;
    return d;
}

void BuildReportCatalogue(YXEnum& reports) {
    using namespace report_flags;
    for (const ReportRow& row : kReportCatalogue) {
        reports.AddObject(NewReportDescriptor(
            row.code, std::string(row.description), row.report_type, row.report_group,
            (row.flags & NeedAccount) != 0, (row.flags & NeedEntity) != 0, (row.flags & NoCalendarAllowed) != 0,
            (row.flags & NoDateAllowed) != 0, (row.flags & HasTxns) != 0, std::string(row.element_text)));
    }
}

}  // namespace quadrel

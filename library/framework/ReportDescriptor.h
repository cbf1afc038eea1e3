// The report catalogue: what the library knows of every report it can ask
// QuickBooks for.
//
// A report descriptor is a value of the catalogue's enumeration
// "ReportTypes" (so the catalogue's lookups and conversions work on it) and a
// record of what the report needs: its request family (ReportType), its
// group, and five flags. The report classes fetch a descriptor by report
// code, which is also its position, and read a saved report definition back
// by element text. The contents are the table ReportCatalogue.def.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/framework/Catalogue.h"

namespace quadrel {

// The request family of a report.
enum qbEnumReportType : std::int32_t {
    ReportTypeAging = 1,
    ReportTypeBudget = 2,
    ReportTypeCustomSummary = 3,
    ReportTypeCustomDetail = 4,
    ReportTypeGeneralSummary = 5,
    ReportTypeGeneralDetail = 6,
    ReportTypeJob = 7,
    ReportTypeTime = 8,
    ReportTypePayrollDetail = 9,
    ReportTypePayrollSummary = 10,
};

// The stem of a family's request ("Aging" gives "AgingReportQueryRq" and the
// element "AgingReportType"); empty for a type outside 1..10.
std::string_view ReportRequestFamily(std::int32_t report_type) noexcept;

std::shared_ptr<class rptDescriptor> NewReportDescriptor(std::int32_t code, std::string description,
                                                         std::int32_t report_type, std::int32_t report_group,
                                                         bool need_account, bool need_entity,
                                                         bool no_calendar_allowed, bool no_date_allowed,
                                                         bool has_txns, std::string element_text);

// One report. A client may create one; it stays empty (code 0, no texts,
// type and group 0, every flag false), since only the library fills it.
class rptDescriptor : public yxEnumValue {
public:
    rptDescriptor() = default;

    bool HasTxns() const noexcept { return has_txns_; }
    bool NeedEntity() const noexcept { return need_entity_; }
    bool NeedAccount() const noexcept { return need_account_; }
    bool NoDateAllowed() const noexcept { return no_date_allowed_; }
    bool NoCalendarAllowed() const noexcept { return no_calendar_allowed_; }
    std::int32_t ReportType() const noexcept { return report_type_; }
    std::int32_t ReportGroup() const noexcept { return report_group_; }

    // The report's element text: XMLTag, else the description without spaces.
    const std::string& ReportTypeXml() const noexcept { return ElementText(); }

private:
    friend std::shared_ptr<rptDescriptor> NewReportDescriptor(std::int32_t, std::string, std::int32_t,
                                                              std::int32_t, bool, bool, bool, bool, bool,
                                                              std::string);
    std::int32_t report_type_ = 0;
    std::int32_t report_group_ = 0;
    bool need_entity_ = false;
    bool need_account_ = false;
    bool no_date_allowed_ = false;
    bool no_calendar_allowed_ = false;
    bool has_txns_ = false;
};

// --- The table ------------------------------------------------------------

namespace report_flags {
inline constexpr unsigned NoFlags = 0;
inline constexpr unsigned HasTxns = 1u << 0;
inline constexpr unsigned NeedEntity = 1u << 1;
inline constexpr unsigned NeedAccount = 1u << 2;
inline constexpr unsigned NoCalendarAllowed = 1u << 3;
inline constexpr unsigned NoDateAllowed = 1u << 4;
}  // namespace report_flags

struct ReportRow {
    std::int16_t code;
    std::string_view description;
    std::int32_t report_type;
    std::int32_t report_group;
    unsigned flags;  // report_flags
    std::string_view element_text;  // empty: the key
};

namespace detail {
using namespace report_flags;
inline constexpr ReportRow kReportCatalogue[] = {
#define QUADREL_REPORT(code, name, description, type, group, flags, element_text) \
    {code, description, type, group, flags, element_text},
#include "library/framework/ReportCatalogue.def"
};
}  // namespace detail

using detail::kReportCatalogue;

// Adds the 89 descriptors, in code order, to `reports` (the enumeration
// "ReportTypes").
void BuildReportCatalogue(YXEnum& reports);

}  // namespace quadrel

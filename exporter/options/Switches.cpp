// The first and second pass over the command line.
#include "exporter/options/Switches.h"

#include <algorithm>

#include "exporter/text/NumericText.h"
#include "platform/text/CaseFold.h"

namespace tessaly {
namespace {

// A first-pass switch that sets one flag.
struct FlagSwitch {
    std::string_view word;
    bool RunOptions::*flag;
};

void ApplyUserFields(const CommandLinePart& part, RunOptions& options) {
    options.UserFieldsOn = true;
    if (auto number = ParseNumber(part.value)) {
        options.UserFieldCount = std::clamp(RoundHalfToEven(*number), 0, kMaxUserFields);
    }
}

void ApplyRangeValue(const std::string& value, ExportChoices& choices, bool from) {
    if (choices.Filter() == FilterOption::RefNo) {
        (from ? choices.refFrom : choices.refTo) = value;
    } else if (auto date = ParseDate(value)) {
        (from ? choices.dateFrom : choices.dateTo) = *date;
    }
}

}  // namespace

void ApplyFirstPass(const CommandLine& commandLine, const SessionInfo& session,
                    RunOptions& options) {
    static constexpr FlagSwitch kBefore[] = {
        {"DEPOSIT ABA", &RunOptions::DepositAbaEnabled},
        {"ORRINTH BILL", &RunOptions::OrrinthBillEnabled},
        {"AUTORUN", &RunOptions::AutoRunMode},
        {"SHOW_GROUP", &RunOptions::ShowGroup},
        {"SHOW_EMAIL", &RunOptions::ShowEmail},
        {"SHOW_TEMPLATE", &RunOptions::ShowTemplate},
        {"SHOW_CUSTOMER_MESSAGE", &RunOptions::ShowCustomerMessage},
    };
    static constexpr FlagSwitch kAfter[] = {
        {"NO_CRLF", &RunOptions::NoCrLf},
        {"INCLUDE_INACTIVE", &RunOptions::IncludeInactive},
        {"BILLPAY_USE_BILLMEMO", &RunOptions::BillPayUseBillMemo},
    };
    const bool earlyForeign = IsEarlyForeignEdition(session);
    for (const CommandLinePart& part : commandLine.Parts()) {
        for (const FlagSwitch& s : kBefore) {
            if (part.Names(s.word)) options.*s.flag = true;
        }
        if (earlyForeign && part.Names("MULTICURRENCY")) options.MultiCurrencyOn = true;
        for (const FlagSwitch& s : kAfter) {
            if (part.Names(s.word)) options.*s.flag = true;
        }
        if (part.hasValue && part.Names("USER_FIELDS")) ApplyUserFields(part, options);
    }
}

void ApplySecondPass(const CommandLine& commandLine, RunOptions& options,
                     ExportChoices& choices) {
    for (const CommandLinePart& part : commandLine.Parts()) {
        const std::string& value = part.value;
        const bool hasValue = !value.empty();

        if (hasValue && part.Names("TXN")) choices.SelectExportTypeNamed(value, true);
        if (hasValue && part.Names("FILTER")) {
            std::optional<FilterOption> option;
            if (platform::EqualsNoCase(value, "REFNO")) option = FilterOption::RefNo;
            if (platform::EqualsNoCase(value, "DATE")) option = FilterOption::Date;
            if (platform::EqualsNoCase(value, "SINCELASTEXPORT")) option = FilterOption::SinceLastExport;
            if (option && choices.FilterEnabled(*option)) choices.ChooseFilter(*option);
        }
        if (hasValue && part.Names("RANGEFROM")) ApplyRangeValue(value, choices, true);
        if (hasValue && part.Names("RANGETO")) ApplyRangeValue(value, choices, false);
        if (part.Names("SUPPRESS")) choices.SetSuppress(true);
        if (part.Names("USEDATEMODIFIED")) choices.useDateModified = true;
        if (hasValue && part.Names("EXPORTFORMAT")) {
            if (platform::EqualsNoCase(value, "CSV")) choices.format = ExportFormat::Csv;
            if (platform::EqualsNoCase(value, "TAB")) choices.format = ExportFormat::Tab;
            if (platform::EqualsNoCase(value, "EXCEL")) choices.format = ExportFormat::Excel;
        }
        if (hasValue && part.Names("FILENAME")) options.OutputFileName = value;
        if (part.Names("NOEXCEL")) {
            options.NoExcel = true;
            choices.openExcel = false;
        }
        if (hasValue && part.Names("PAIDSTATUS")) {
            if (platform::EqualsNoCase(value, "PAID") || platform::EqualsNoCase(value, "UNPAID")) {
                options.PaidStatusFilter = value;
            }
            // The box's entries, upper-cased, are compared with the value as
            // typed: only a value in capitals selects "Paid" or "Unpaid".
            std::string upper;
            for (std::size_t i = 0; i < kPaidStatusEntries.size(); ++i) {
                upper.clear();
                for (char c : kPaidStatusEntries[i]) {
                    upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
                }
                if (upper == options.PaidStatusFilter) {
                    choices.SelectPaidStatus(i);
                    break;
                }
            }
        }
    }
}

}  // namespace tessaly

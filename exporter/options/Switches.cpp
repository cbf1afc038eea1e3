// The first and second pass over the command line, and the switches' help.
#include "exporter/options/Switches.h"

#include <algorithm>
#include <array>

#include "exporter/options/ExportType.h"
#include "exporter/text/NumericText.h"
#include "platform/text/Alternatives.h"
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

// The values of "FILTER", by option.
constexpr std::array<std::string_view, 3> kFilterValues = {"REFNO", "DATE", "SINCELASTEXPORT"};
constexpr std::array<FilterOption, 3> kFilterOptions = {FilterOption::RefNo, FilterOption::Date,
                                                        FilterOption::SinceLastExport};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "TXN=Invoices: " as the opening of a refusal or a note; "TXN: " for a
// part without "=", whose value is the part itself.
std::string Given(std::string_view word, const CommandLinePart& part) {
    return std::string(word) + (part.hasValue ? "=" + part.value : std::string()) + ": ";
}

std::string_view GateSwitch(ExportTypeGate gate) noexcept {
    switch (gate) {
        case ExportTypeGate::OrrinthBill: return "/ORRINTH BILL";
        case ExportTypeGate::DepositAba: return "/DEPOSIT ABA";
        case ExportTypeGate::Always: break;
    }
    return {};
}

// Applies the second pass's switches and notes what it cannot take.
class SecondPass {
public:
    SecondPass(const CommandLine& commandLine, RunOptions& options, ExportChoices& choices)
        : commandLine_(commandLine), options_(options), choices_(choices) {}

    SwitchReport Run();

private:
    // Calls `apply` for every part naming `word`, in order; parts with an
    // empty value are skipped unless `flag` (a switch without a value).
    template <class Apply>
    void Each(std::string_view word, bool flag, Apply apply) {
        for (const CommandLinePart& part : commandLine_.Parts()) {
            if (part.Names(word) && (flag || !part.value.empty())) apply(part);
        }
    }

    void Txn(const CommandLinePart& part);
    void Filter(const CommandLinePart& part);
    void Range(const CommandLinePart& part, bool from);
    void Format(const CommandLinePart& part);
    void PaidStatus(const CommandLinePart& part);

    const CommandLine& commandLine_;
    RunOptions& options_;
    ExportChoices& choices_;
    SwitchReport report_;
};

SwitchReport SecondPass::Run() {
    Each("TXN", false, [this](const CommandLinePart& part) { Txn(part); });
    Each("SUPPRESS", true, [this](const CommandLinePart&) { choices_.SetSuppress(true); });
    Each("FILTER", false, [this](const CommandLinePart& part) { Filter(part); });
    Each("RANGEFROM", false, [this](const CommandLinePart& part) { Range(part, true); });
    Each("RANGETO", false, [this](const CommandLinePart& part) { Range(part, false); });
    Each("USEDATEMODIFIED", true, [this](const CommandLinePart&) { choices_.useDateModified = true; });
    Each("EXPORTFORMAT", false, [this](const CommandLinePart& part) { Format(part); });
    Each("FILENAME", false, [this](const CommandLinePart& part) { options_.OutputFileName = part.value; });
    Each("NOEXCEL", true, [this](const CommandLinePart&) {
        options_.NoExcel = true;
        choices_.openExcel = false;
    });
    Each("PAIDSTATUS", false, [this](const CommandLinePart& part) { PaidStatus(part); });
    return std::move(report_);
}

void SecondPass::Txn(const CommandLinePart& part) {
    if (choices_.SelectExportTypeNamed(part.value, true)) return;
    for (const ExportTypeInfo& type : kExportTypes) {
        if (platform::EqualsNoCase(type.name, part.value) && type.gate != ExportTypeGate::Always) {
            report_.refusals.push_back(Given("TXN", part) + "the export type " + Quoted(type.name) +
                                       " is listed only with the switch " + std::string(GateSwitch(type.gate)) + ".");
            return;
        }
    }
    std::vector<std::string> names;
    for (const std::string& name : choices_.ExportTypes()) names.push_back(Quoted(name));
    report_.refusals.push_back(Given("TXN", part) + "no such export type. TXN takes one of " +
                               platform::Alternatives(names) + ".");
}

void SecondPass::Filter(const CommandLinePart& part) {
    std::optional<FilterOption> option;
    for (std::size_t i = 0; i < kFilterValues.size(); ++i) {
        if (platform::EqualsNoCase(part.value, kFilterValues[i])) option = kFilterOptions[i];
    }
    if (!option) {
        report_.refusals.push_back(Given("FILTER", part) + "not a filter. FILTER takes REFNO, DATE or SINCELASTEXPORT.");
        return;
    }
    report_.filter = option;
    // An option is taken while it is enabled, or when the layout chose it
    // already (some types are read by date and leave "Date" disabled).
    const auto usable = [this](FilterOption o) { return choices_.Filter() == o || choices_.FilterEnabled(o); };
    if (usable(*option)) {
        choices_.ChooseFilter(*option);
        return;
    }
    const std::string type = Quoted(choices_.ExportType());
    if (*option == FilterOption::SinceLastExport) {
        report_.refusals.push_back(Given("FILTER", part) + "no export of " + type +
                                   " records has been written yet, so there is no last export to start from.");
        return;
    }
    std::vector<std::string> values;
    for (std::size_t i = 0; i < kFilterValues.size(); ++i) {
        if (usable(kFilterOptions[i])) values.emplace_back(kFilterValues[i]);
    }
    report_.refusals.push_back(Given("FILTER", part) + type + " records cannot be filtered by " +
                               std::string(FilterSwitchValue(*option)) + ". For them FILTER takes " +
                               platform::Alternatives(values) + ".");
}

void SecondPass::Range(const CommandLinePart& part, bool from) {
    const std::string_view word = from ? "RANGEFROM" : "RANGETO";
    if (choices_.Filter() == FilterOption::RefNo) {
        (from ? choices_.refFrom : choices_.refTo) = part.value;
    } else if (auto date = ParseDate(part.value)) {
        (from ? choices_.dateFrom : choices_.dateTo) = *date;
    } else {
        report_.refusals.push_back(Given(word, part) + "not a date. With the filter " +
                                   std::string(FilterSwitchValue(choices_.Filter())) + " " + std::string(word) +
                                   " takes a date, written as 2012-01-31 (or 1/31/2012).");
    }
}

void SecondPass::Format(const CommandLinePart& part) {
    constexpr std::array<std::pair<std::string_view, ExportFormat>, 3> kFormats = {
        {{"CSV", ExportFormat::Csv}, {"TAB", ExportFormat::Tab}, {"EXCEL", ExportFormat::Excel}}};
    for (const auto& [value, format] : kFormats) {
        if (platform::EqualsNoCase(part.value, value)) {
            choices_.format = format;
            return;
        }
    }
    report_.refusals.push_back(Given("EXPORTFORMAT", part) + "not an export format. EXPORTFORMAT takes CSV, TAB or EXCEL.");
}

void SecondPass::PaidStatus(const CommandLinePart& part) {
    const std::string upper = platform::UpperCase(part.value);
    if (upper != "PAID" && upper != "UNPAID") {
        report_.refusals.push_back(Given("PAIDSTATUS", part) + "not a paid status. PAIDSTATUS takes PAID or UNPAID.");
        return;
    }
    if (!choices_.PaidStatusApplies()) {
        std::vector<std::string> types;
        for (const ExportTypeInfo& type : kExportTypes) {
            if (type.takesPaidStatus) types.push_back(Quoted(type.name));
        }
        report_.notes.push_back("PAIDSTATUS=" + part.value + " is ignored: the query of " + Quoted(choices_.ExportType()) +
                                " records takes no paid status (only " + platform::Alternatives(types) +
                                " records have one).");
        return;
    }
    // The value in any case selects its entry, as the other switches' values do.
    options_.PaidStatusFilter = upper;
    for (std::size_t i = 0; i < kPaidStatusEntries.size(); ++i) {
        if (platform::UpperCase(kPaidStatusEntries[i]) == upper) choices_.SelectPaidStatus(i);
    }
}

constexpr SwitchHelp kSwitchHelp[] = {
    {"/AUTORUN", "run unattended: retrieve, export to FILENAME and close"},
    {"/AUTORUN 1", "run unattended and apply the export type's saved field map first"},
    {"/TXN=<type>", "the export type, as the list names it (Invoice, Bill Payment, ...)"},
    {"/FILTER=REFNO|DATE|SINCELASTEXPORT", "the filter: reference numbers or names, dates, or since the last export"},
    {"/RANGEFROM=<value>", "start of the range: a reference number or name, or a date (2012-01-31)"},
    {"/RANGETO=<value>", "end of the range, as RANGEFROM"},
    {"/USEDATEMODIFIED", "the date range applies to the date modified"},
    {"/SUPPRESS", "one row per transaction, without its lines"},
    {"/PAIDSTATUS=PAID|UNPAID", "paid or unpaid records only (invoices and bills)"},
    {"/EXPORTFORMAT=CSV|TAB|EXCEL", "the export file's format"},
    {"/FILENAME=<path>", "the export file; an unattended run writes to it alone"},
    {"/NOEXCEL", "open nothing once the file is written"},
    {"/MAP_FILE=<path>", "the field map file the field map window loads"},
    {"/DEPOSIT ABA", "list the export type \"Deposit ABA\" (the bank deposit file)"},
    {"/ORRINTH BILL", "list the export type \"Orrinth Bill\""},
    {"/SHOW_GROUP", "a group item's line as one row per member of the group"},
    {"/SHOW_EMAIL", "add the customer's e-mail address"},
    {"/SHOW_TEMPLATE", "add the template's name"},
    {"/SHOW_CUSTOMER_MESSAGE", "add the customer message"},
    {"/MULTICURRENCY", "add the currency columns (early foreign editions)"},
    {"/NO_CRLF", "line feeds inside cells become blanks"},
    {"/INCLUDE_INACTIVE", "list exports include inactive records"},
    {"/BILLPAY_USE_BILLMEMO", "bill payment rows carry the memo of the bill paid"},
    {"/USER_FIELDS=<n>", "add n empty columns titled \"User Defined 1\" and on (at most 100)"},
    {"/LOG_ERROR", "trace every request and response in debuglog.txt"},
    {"--help, -h", "print this help and end"},
    {"--version", "print the program's name and version and end"},
};

// The switch word of a help line's form ("/TXN=<type>": "TXN"); empty for
// the options that are no switch ("--help").
std::string_view FormWord(std::string_view form) noexcept {
    if (!form.starts_with('/')) return {};
    form.remove_prefix(1);
    return form.substr(0, form.find('='));
}

// Notes the parts that name no switch the program reads: they are ignored,
// and a scheduled run's misspelt switch is seen in its log.
void NoteUnknownSwitches(const CommandLine& commandLine, std::vector<std::string>& notes) {
    std::vector<std::string_view> words;
    std::string taken;
    for (const SwitchHelp& help : kSwitchHelp) {
        const std::string_view word = FormWord(help.form);
        if (word.empty()) continue;
        words.push_back(word);
        if (std::none_of(words.begin(), words.end() - 1, [&](std::string_view w) { return word.starts_with(w); })) {
            taken += (taken.empty() ? "/" : ", /") + std::string(word);
        }
    }
    for (const CommandLinePart& part : commandLine.Parts()) {
        if (part.name.empty()) continue;
        if (std::any_of(words.begin(), words.end(), [&](std::string_view w) { return part.Names(w); })) continue;
        notes.push_back((part.slashed ? "/" : "") + part.text + " is ignored: the program has no such switch. It takes " +
                        taken + " (--help says what each does).");
    }
}

}  // namespace

std::string_view FilterSwitchValue(FilterOption option) noexcept {
    return kFilterValues[static_cast<std::size_t>(option)];
}

std::span<const SwitchHelp> SwitchHelpLines() noexcept { return kSwitchHelp; }

void ApplyFirstPass(const CommandLine& commandLine, const SessionInfo& session,
                    RunOptions& options) {
    static constexpr FlagSwitch kBefore[] = {
        {"DEPOSIT ABA", &RunOptions::DepositAbaEnabled},
        {"ORRINTH BILL", &RunOptions::OrrinthBillEnabled},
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
    // The unattended run and its mode are one switch: they always agree.
    if (commandLine.AutoRun()) options.AutoRunMode = true;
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

SwitchReport ApplySecondPass(const CommandLine& commandLine, RunOptions& options,
                             ExportChoices& choices) {
    SwitchReport report = SecondPass(commandLine, options, choices).Run();
    NoteUnknownSwitches(commandLine, report.notes);
    return report;
}

}  // namespace tessaly

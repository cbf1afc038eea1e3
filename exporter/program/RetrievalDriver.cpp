// The retrieval's steps, its lookup loads and its dispatch.
#include "exporter/program/RetrievalDriver.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "exporter/filters/FilterSelectionFile.h"
#include "exporter/filters/GridFilter.h"
#include "exporter/program/RetrievalDispatch.h"
#include "exporter/text/DateText.h"
#include "exporter/userinterface/ErrorBox.h"
#include "platform/error/Error.h"
#include "platform/requestprocessor/ReceiveProgress.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

// The window's user interface for one retrieval: everything goes through,
// and a standard error box ("Error in ...") is noted, with the words of the
// first, so that a failure a reader or a load showed and trapped still
// fails the retrieval and the status can say why.
class WatchedUserInterface : public ForwardingUserInterface {
public:
    explicit WatchedUserInterface(UserInterface& inner) : ForwardingUserInterface(inner) {}

    bool FailureShown() const noexcept { return failureShown_; }
    const std::string& FirstFailure() const noexcept { return firstFailure_; }

protected:
    BoxAnswer ShowBox(const MessageBox& box) override {
        if (box.title.starts_with("Error in ")) {
            if (!failureShown_) firstFailure_ = OnOneLine(box.text);
            failureShown_ = true;
        }
        return ForwardingUserInterface::ShowBox(box);
    }

private:
    bool failureShown_ = false;
    std::string firstFailure_;
};

// "Invoice records" of "InvoiceQueryRq", "Sales Receipt records" of
// "SalesReceiptQueryRq".
std::string RecordsOf(std::string_view request) {
    for (std::string_view end : {"Rq", "Query"}) {
        if (request.ends_with(end)) request.remove_suffix(end.size());
    }
    if (request.empty()) return "records";
    std::string words;
    for (std::size_t i = 0; i < request.size(); ++i) {
        const char c = request[i];
        if (i > 0 && c >= 'A' && c <= 'Z' && request[i - 1] >= 'a' && request[i - 1] <= 'z') words += ' ';
        words += c;
    }
    return words + " records";
}

std::string Megabytes(std::size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(bytes) / (1024.0 * 1024.0));
    return text;
}

// Shows each exchange of a retrieval in the status bar, a text once. A
// query that QuickBooks brings in pages counts its records instead, of the
// total the first page tells, in the status and its progress bar, and an
// unattended run writes the count on standard error as it passes each
// tenth of the total (and at its first and last page).
class ExchangeStatusWatch {
public:
    ExchangeStatusWatch(ProgramSession& session, UserInterface& ui, bool unattended)
        : session_(session), ui_(ui), unattended_(unattended) {
        session_.WatchExchanges([this](const ExchangeProgress& progress) {
            if (!progress.answered) EndCount();
            if (counting_) return;
            Show(ExchangeStatus(progress));
        });
        platform::SetReceiveProgressObserver([this](const platform::ReceiveProgress& progress) {
            counting_ = true;
            Show(ReceiveStatus(progress));
            ui_.SetProgress(progress.received, progress.total);
            const std::uint64_t tenth = progress.total == 0 ? 10 : progress.received * 10 / progress.total;
            if (unattended_ && (tenth != loggedTenth_ || progress.received == progress.total)) {
                loggedTenth_ = tenth;
                if (progress.received != loggedReceived_) ui_.Log(shown_);
                loggedReceived_ = progress.received;
            }
            // The user may give the query up between its pages.
            return progress.received >= progress.total || ui_.GoOnReceiving();
        });
    }
    ~ExchangeStatusWatch() {
        platform::SetReceiveProgressObserver({});
        session_.WatchExchanges({});
        EndCount();
    }
    ExchangeStatusWatch(const ExchangeStatusWatch&) = delete;
    ExchangeStatusWatch& operator=(const ExchangeStatusWatch&) = delete;

private:
    void Show(std::string text) {
        if (text == shown_) return;
        shown_ = std::move(text);
        ui_.SetStatus(shown_);
    }
    void EndCount() {
        if (!counting_) return;
        counting_ = false;
        loggedTenth_ = kNone;
        loggedReceived_ = kNone;
        ui_.SetProgress(0, 0);
    }

    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    ProgramSession& session_;
    UserInterface& ui_;
    const bool unattended_;
    std::string shown_;
    bool counting_ = false;
    std::uint64_t loggedTenth_ = kNone;
    std::uint64_t loggedReceived_ = kNone;
};

// What the dispatch conditions read, once per retrieval.
struct Conditions {
    bool earlyForeign = false;
    bool foreignCompany = false;
    bool multiCurrency = false;
    bool accountNumbers = false;
    bool includeAccountNumber = false;
    bool showEmail = false;
    bool includeInactive = false;
};

bool Holds(LoadWhen when, const Conditions& c) {
    switch (when) {
        case LoadWhen::Never: return false;
        case LoadWhen::Always: return true;
        case LoadWhen::AccountNumbers: return c.accountNumbers;
        case LoadWhen::SalesCustomers:
            return c.includeAccountNumber || (c.earlyForeign && c.multiCurrency) || c.showEmail;
        case LoadWhen::PaymentCustomers: return c.includeAccountNumber || (c.earlyForeign && c.multiCurrency);
        case LoadWhen::ForeignCompanyMultiCurrency: return c.foreignCompany && c.multiCurrency;
        case LoadWhen::EarlyForeign: return c.earlyForeign;
    }
    return false;
}

std::string_view ChosenReader(const DispatchRow& row, const Conditions& c) {
    switch (row.choice) {
        case ReaderChoice::Only: break;
        case ReaderChoice::ForeignCompany: return c.foreignCompany ? row.alternative : row.reader;
        case ReaderChoice::IncludeInactive: return c.includeInactive ? row.alternative : row.reader;
    }
    return row.reader;
}

// The status text, the routine and the records of each table's load.
struct LoadInfo {
    std::string_view status;
    std::string_view routine;
    std::string_view records;
};
constexpr LoadInfo kLoads[] = {
    {"Loading GL Accounts, Please Wait..", "LoadAccounts", "accounts"},
    {"Loading Customers, Please Wait..", "LoadCustomers", "customers"},
    {"Loading Vendors, Please Wait..", "LoadVendors", "vendors"},
    {"Loading Payroll Items, Please Wait..", "LoadPayrollItems", "payroll items"},
};

// "50,000".
std::string WithThousands(long value) {
    std::string digits = std::to_string(value);
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

bool IsNoAccountStepType(std::string_view exportType) {
    return std::find(kNoAccountStepTypes.begin(), kNoAccountStepTypes.end(), exportType) !=
           kNoAccountStepTypes.end();
}

void Tell(UserInterface& ui, std::string text, BoxIcon icon) {
    MessageBox box;
    box.text = std::move(text);
    box.icon = icon;
    ui.Show(std::move(box));
}

// One retrieval: the request, the watched interface and what the steps learn.
class Retrieval {
public:
    Retrieval(RetrievalRequest& request, LookupSource& source, std::span<const ReaderEntry> readers)
        : r_(request), source_(source), readers_(readers), ui_(request.ui) {}

    RetrievalOutcome Run();

private:
    bool AskForEverything();
    void ReadAccountNumbers();
    void SaveOrOfferFilterSelections();
    void Dispatch(const GridLayout& layout);
    void Load(LookupKind table, bool withCurrency);
    // The retrieval fails; the first failure says why.
    void Fail(const std::string& why) {
        if (!failed_) r_.failure = why;
        failed_ = true;
    }

    RetrievalRequest& r_;
    LookupSource& source_;
    std::span<const ReaderEntry> readers_;
    WatchedUserInterface ui_;
    std::string exportType_;
    SessionInfo session_;
    Conditions conditions_;
    bool failed_ = false;
};

RetrievalOutcome Retrieval::Run() {
    const DateTime started = LocalNow();
    r_.options.RetrievalStart.reset();
    r_.failure.clear();
    // 1. The grid laid out afresh.
    const GridLayout& layout = r_.layOut();
    if (!layout.Completed()) Fail(OnOneLine(layout.failure->description));
    exportType_ = r_.choices.ExportType();
    // 2. The filter.
    if (!AskForEverything()) return RetrievalOutcome::Cancelled;
    // 3. The wait pointer, and 4. a fresh session.
    std::optional<BusyCursor> busy(std::in_place, ui_);
    if (!r_.reconnect()) return RetrievalOutcome::Failed;
    // Every request of the retrieval shows how its answer comes along.
    std::optional<ExchangeStatusWatch> exchanges(std::in_place, r_.session, ui_, r_.options.AutoRunMode);

    bool buttonsLocked = false;
    bool drawingOff = false;
    bool driverFailed = false;
    try {
        session_ = r_.session.Info();
        // 5. Account numbers (the tables of an earlier retrieval go first).
        ReadAccountNumbers();
        // 6. Status and filter selections.
        if (r_.options.AutoRunMode) {
            constexpr std::string_view kRetrieving = "AutoRun - Retrieving Records, Please Wait..";
            ui_.SetStatus(kRetrieving);
            ui_.Log(kRetrieving);
        } else {
            ui_.SetStatus("Retrieving Records, Please Wait..");
            SaveOrOfferFilterSelections();
        }
        // 7. The buttons lock.
        r_.enableButtons(false);
        buttonsLocked = true;
        // 8. The paid status, for the types whose query takes one.
        const std::string_view paid = r_.choices.PaidStatusApplies() ? r_.choices.PaidStatus() : "All";
        r_.options.PaidStatusFilter = paid == "Paid" ? "PAID" : paid == "Unpaid" ? "UNPAID" : "";
        // 9. No drawing while the rows come.
        r_.redraw(false);
        drawingOff = true;
        // 10. The tables and the reader of the export type.
        Dispatch(layout);
        // 11. Column keys, and 12. the filter lists.
        r_.grid.KeyColumnsByTitle();
        FilterGrid(r_.grid, r_.lists, exportType_, ui_);
    } catch (...) {
        ShowErrorBox(ui_, "frmMain: Sub cmdRetrieveTxns_Click");
        driverFailed = true;
    }
    // 13. Drawing, pointer and status back; the rows shown, unless the
    // retrieval failed before any came.
    exchanges.reset();
    if (ui_.FailureShown()) Fail(ui_.FirstFailure());
    const bool rowsCame = r_.grid.DataRowCount() > 0;
    if (!failed_ || rowsCame) r_.showRows();
    if (drawingOff) r_.redraw(true);
    busy.reset();
    if (!failed_) ui_.SetStatus(kStatusIdle);
    else if (rowsCame) ui_.SetStatus(kIncompleteRetrievalStatus);
    // 14. Settings, buttons.
    if (!driverFailed) r_.saveSettings();
    if (buttonsLocked) r_.enableButtons(true);
    // 15. Nothing found.
    if (!failed_ && r_.grid.RowCount() < 2 && !r_.options.AutoRunMode) {
        Tell(ui_, "No matching records found. Please check filter criteria and try again", BoxIcon::Exclamation);
    }
    if (failed_) return RetrievalOutcome::Failed;
    r_.options.RetrievalStart = started;
    return RetrievalOutcome::Completed;
}

bool Retrieval::AskForEverything() {
    ExportChoices& choices = r_.choices;
    choices.allRecords = false;
    if (choices.Filter() != FilterOption::RefNo || !platform::TrimBlanks(choices.refFrom).empty()) return true;
    // The range an earlier "get all" left in the boxes (or the settings
    // kept) asks for every record once more, without the question.
    if (choices.refTo == kEveryRecordTo) {
        choices.allRecords = true;
        return true;
    }
    if (!platform::TrimBlanks(choices.refTo).empty()) return true;
    // An unattended run takes the answer Yes without a box.
    if (!r_.options.AutoRunMode) {
        MessageBox question;
        question.text = "No filter criteria was set. Do you want to get all " + exportType_ + "s?";
        question.icon = BoxIcon::Question;
        question.buttons = BoxButtons::YesNo;
        if (ui_.Show(std::move(question)) != BoxAnswer::Yes) return false;
    }
    choices.ChooseFilter(FilterOption::RefNo);
    choices.refTo = std::string(kEveryRecordTo);
    choices.allRecords = true;
    return true;
}

void Retrieval::ReadAccountNumbers() {
    r_.options.UseAccountNumbers = r_.session.IsUsingAccountNumbers();
    r_.lookups.Clear();
    conditions_.earlyForeign = IsEarlyForeignEdition(session_);
    conditions_.foreignCompany = IsNonUsEdition(session_);
    conditions_.multiCurrency = r_.options.MultiCurrencyOn;
    conditions_.accountNumbers = r_.options.UseAccountNumbers;
    conditions_.includeAccountNumber = r_.choices.includeAccountNumber;
    conditions_.showEmail = r_.options.ShowEmail;
    conditions_.includeInactive = r_.options.IncludeInactive;
    if (r_.options.UseAccountNumbers && !IsNoAccountStepType(exportType_)) Load(LookupKind::Accounts, false);
}

void Retrieval::SaveOrOfferFilterSelections() {
    if (r_.saveFilterSelectionsAgreed) {
        SaveFilterSelections(r_.lists, r_.folders, ui_);
        return;
    }
    if (!r_.lists.AnyChecked()) return;
    MessageBox question;
    question.text = std::string(kSaveFilterSelectionsQuestion);
    question.icon = BoxIcon::Question;
    question.buttons = BoxButtons::YesNo;
    if (ui_.Show(std::move(question)) != BoxAnswer::Yes) return;
    SaveFilterSelections(r_.lists, r_.folders, ui_);
    r_.saveFilterSelectionsAgreed = true;
}

void Retrieval::Dispatch(const GridLayout& layout) {
    const DispatchRow* row = FindDispatchRow(exportType_);
    if (row == nullptr) return;  // no reader; the steps after still run
    const ReaderEntry* reader = FindReader(readers_, ChosenReader(*row, conditions_));
    if (reader == nullptr) {
        const std::string refusal = "Retrieving \"" + exportType_ + "\" records is not available in this build.";
        Tell(ui_, refusal, BoxIcon::Exclamation);
        Fail(refusal);
        return;
    }
    for (const TableLoad& load : row->loads) {
        if (!Holds(load.when, conditions_)) continue;
        const bool currency = load.currency == WithCurrency::Yes ||
                              (load.currency == WithCurrency::OnEarlyForeign && conditions_.earlyForeign);
        Load(load.table, currency);
    }
    ReaderContext context{r_.grid,          layout,   r_.choices, r_.options, r_.lookups,
                          r_.customFields, session_, ui_,        &r_.lists};
    reader->read(context);
}

void Retrieval::Load(LookupKind table, bool withCurrency) {
    const LoadInfo& info = kLoads[static_cast<std::size_t>(table)];
    ui_.SetStatus(info.status);
    const LookupTable* loaded = nullptr;
    try {
        switch (table) {
            case LookupKind::Accounts:
                loaded = &r_.lookups.accounts;
                source_.LoadAccounts(r_.lookups.accounts);
                break;
            case LookupKind::Customers:
                loaded = &r_.lookups.customers;
                source_.LoadCustomers(r_.lookups.customers, withCurrency);
                break;
            case LookupKind::Vendors:
                loaded = &r_.lookups.vendors;
                source_.LoadVendors(r_.lookups.vendors);
                break;
            case LookupKind::PayrollItems:
                source_.LoadPayrollItems(r_.lookups.payrollItems);
                break;
        }
    } catch (...) {
        ShowErrorBox(ui_, "frmMain: Function " + std::string(info.routine));
        return;
    }
    if (loaded != nullptr && static_cast<long>(loaded->RowCount()) >= kLookupLoadLimit) {
        const std::string limit = WithThousands(kLookupLoadLimit);
        Tell(ui_,
             "Only the first " + limit + " " + std::string(info.records) + " could be loaded; rows that name other " +
                 std::string(info.records) + " are exported without their lookup values.",
             BoxIcon::Exclamation);
    }
}

}  // namespace

std::string ExchangeStatus(const ExchangeProgress& progress) {
    const std::string records = RecordsOf(progress.request);
    if (!progress.answered) return "Asking QuickBooks for " + records + "..";
    const std::string receiving = "Receiving " + records + " from QuickBooks";
    if (progress.size == 0) {
        // An answer read as QuickBooks writes it: its size is not known yet.
        return progress.received == 0 ? receiving + ".." : receiving + ": " + Megabytes(progress.received) + " MB..";
    }
    if (progress.received == 0) return receiving + ": " + Megabytes(progress.size) + " MB..";
    return receiving + ": " + Megabytes(progress.received) + " of " + Megabytes(progress.size) + " MB..";
}

std::string ReceiveStatus(const platform::ReceiveProgress& progress) {
    return "Receiving " + RecordsOf(progress.request) + " from QuickBooks: " +
           WithThousands(static_cast<long>(progress.received)) + " of " +
           WithThousands(static_cast<long>(progress.total)) + "..";
}

RetrievalOutcome RetrievalDriver::Retrieve(RetrievalRequest& request) {
    return Retrieval(request, lookupSource_, readers_).Run();
}

}  // namespace tessaly

// The table of what the editions of QuickBooks leave out of qbXML, and the
// refusals of what the session's edition lacks.
#include "library/qbxml/Editions.h"

#include <algorithm>
#include <array>
#include <utility>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"

namespace quadrel {
namespace {

constexpr Amount Version(std::int64_t major) { return Amount::FromWhole(major); }

// QuickBooks 2007 Australian Edition at qbXML 6.0 takes these requests
// alone: the host, company, accounts, customers and their jobs, vendors,
// employees, classes, terms, payment methods, service items and the item
// and name lists as a whole, custom-field values and definitions (whose
// query it lacks), and the sales, purchase, time and journal transactions
// it keeps, each added and queried, the names also modified; it deletes
// transactions, never list entries, and voids nothing.
constexpr std::string_view kAustralian6Requests[] = {
    "AccountAddRq",         "AccountQueryRq",          "BillAddRq",
    "BillQueryRq",          "CheckAddRq",              "CheckQueryRq",
    "ClassAddRq",           "ClassQueryRq",            "CompanyQueryRq",
    "CreditCardChargeAddRq", "CreditCardChargeQueryRq", "CreditCardCreditAddRq",
    "CreditCardCreditQueryRq", "CreditMemoAddRq",      "CreditMemoQueryRq",
    "CustomerAddRq",        "CustomerModRq",           "CustomerQueryRq",
    "DataExtAddRq",         "DataExtDefAddRq",         "DataExtDefDelRq",
    "DataExtDefModRq",      "DataExtDelRq",            "DataExtModRq",
    "DateDrivenTermsAddRq", "DateDrivenTermsQueryRq",  "EmployeeAddRq",
    "EmployeeModRq",        "EmployeeQueryRq",         "EntityQueryRq",
    "HostQueryRq",          "InvoiceAddRq",            "InvoiceQueryRq",
    "ItemQueryRq",          "ItemServiceAddRq",        "ItemServiceModRq",
    "ItemServiceQueryRq",   "JournalEntryAddRq",       "JournalEntryQueryRq",
    "PaymentMethodAddRq",   "PaymentMethodQueryRq",    "ReceivePaymentAddRq",
    "ReceivePaymentQueryRq", "SalesReceiptAddRq",      "SalesReceiptQueryRq",
    "StandardTermsAddRq",   "StandardTermsQueryRq",    "TimeTrackingAddRq",
    "TimeTrackingQueryRq",  "TxnDelRq",                "VendorAddRq",
    "VendorCreditAddRq",    "VendorCreditQueryRq",     "VendorModRq",
    "VendorQueryRq",
};

// Its list and transaction queries take none of these: QuickBooks answers
// the active entries, the whole records with their lines, and no custom
// fields.
constexpr std::string_view kAustralian6QueryElements[] = {
    "ActiveStatus", "TotalBalanceFilter", "IncludeRetElement", "OwnerID",
    "AccountFilter", "PaidStatus",        "IncludeLineItems",  "IncludeLinkedTxns",
};

// The British and Canadian editions keep no sales tax payment checks at
// qbXML 8.0 (and 9.0, which speaks it) and from 11.0 on; at 11.0 they have
// no inventory sites either. The Australian edition has none from 12.0 on.
constexpr std::string_view kTaxChecksQuery[] = {"SalesTaxPaymentCheckQueryRq"};
constexpr std::string_view kTaxChecksAndSites[] = {
    "SalesTaxPaymentCheckAddRq", "SalesTaxPaymentCheckModRq", "SalesTaxPaymentCheckQueryRq",
    "InventorySiteAddRq",        "InventorySiteModRq",        "InventorySiteQueryRq",
};
constexpr std::string_view kTaxChecks[] = {
    "SalesTaxPaymentCheckAddRq", "SalesTaxPaymentCheckModRq", "SalesTaxPaymentCheckQueryRq"};
constexpr std::string_view kSites[] = {"InventorySiteAddRq", "InventorySiteModRq", "InventorySiteQueryRq"};

constexpr EditionGap kGaps[] = {
    {QbEdition::Australia, Version(6), Version(7), kAustralian6Requests, {}, kAustralian6QueryElements},
    {QbEdition::UK, Version(8), Version(10), {}, kTaxChecksQuery, {}},
    {QbEdition::UK, Version(11), Version(12), {}, kTaxChecksAndSites, {}},
    {QbEdition::UK, Version(12), {}, {}, kTaxChecks, {}},
    {QbEdition::Canada, Version(8), Version(10), {}, kTaxChecksQuery, {}},
    {QbEdition::Canada, Version(11), Version(12), {}, kTaxChecksAndSites, {}},
    {QbEdition::Canada, Version(12), {}, {}, kTaxChecks, {}},
    {QbEdition::Australia, Version(12), {}, {}, kSites, {}},
};

bool Holds(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The rows of the session's edition that hold at `version`; none for the
// US edition, which lacks nothing.
template <class Visit>
bool AnyGap(Amount version, Visit&& visit) {
    const QbEdition edition = SessionEdition();
    if (edition == QbEdition::US) return false;
    for (const EditionGap& gap : kGaps) {
        if (gap.edition != edition || version < gap.from) continue;
        if (!gap.below.IsZero() && version >= gap.below) continue;
        if (visit(gap)) return true;
    }
    return false;
}

// "Australian edition (qbXML AU6.0)"
std::string EditionAndVersion(Amount version) {
    std::string text = std::string(EditionName(SessionEdition())) + " edition (qbXML ";
    const std::string& spoken = Session().VersionText;
    if (!spoken.empty() && Session().SessionVersion == version) return text + spoken + ")";
    const std::int64_t tenths = version.Units() / (Amount::kScale / 10);
    return text + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + ")";
}

}  // namespace

QbEdition SessionEdition() noexcept {
    const SessionState& s = Session();
    const std::string_view prefix = std::string_view(s.VersionText).substr(0, 2);
    if (prefix == "CA") return QbEdition::Canada;
    if (prefix == "UK") return QbEdition::UK;
    if (prefix == "AU" || prefix == "OZ") return QbEdition::Australia;
    if (s.Country == "CA") return QbEdition::Canada;
    if (s.Country == "UK") return QbEdition::UK;
    if (s.Country == "AU") return QbEdition::Australia;
    return QbEdition::US;
}

std::string_view EditionName(QbEdition edition) noexcept {
    switch (edition) {
        case QbEdition::US: return "US";
        case QbEdition::Canada: return "Canadian";
        case QbEdition::UK: return "UK";
        case QbEdition::Australia: return "Australian";
    }
    return "US";
}

std::span<const EditionGap> EditionGaps() { return kGaps; }

bool EditionTakesRequest(std::string_view request, Amount version) {
    return !AnyGap(version, [request](const EditionGap& gap) {
        return Holds(gap.missing_requests, request) ||
               (!gap.only_requests.empty() && !Holds(gap.only_requests, request));
    });
}

bool EditionQueriesTake(std::string_view element, Amount version) {
    return !AnyGap(version, [element](const EditionGap& gap) { return Holds(gap.missing_query_elements, element); });
}

bool EditionTakesCustomFields(Amount version) {
    return EditionTakesRequest("DataExtDefQueryRq", version) && EditionQueriesTake("OwnerID", version);
}

void RequireEditionRequest(std::string_view request, Amount version, std::string source) {
    if (EditionTakesRequest(request, version)) return;
    std::string text = ErrorText(ErrorId::VersionNotSupported);
    text.append(" QuickBooks' ").append(EditionAndVersion(version)).append(" has no ").append(request);
    text.append("; nothing was sent.");
    Raise(ErrorId::VersionNotSupported, std::move(source), std::move(text));
}

void RequireQueryElement(std::string_view element, std::string_view request, std::string source, Amount version,
                         std::string_view what) {
    if (EditionQueriesTake(element, version)) return;
    // A request the edition lacks whole is refused as such.
    if (!request.empty()) RequireEditionRequest(request, version, source);
    std::string text(what.empty() ? element : what);
    text.append(" cannot be sent: the ").append(request).append(" of QuickBooks' ");
    text.append(EditionAndVersion(version)).append(" takes no ").append(element).append("; nothing was sent");
    Raise(ErrorId::OptionNotTaken, std::move(source), std::move(text));
}

bool WritesActiveStatus(std::string_view status, std::string_view request, std::string source, Amount version) {
    if (EditionQueriesTake("ActiveStatus", version)) return true;
    if (status == "ActiveOnly") return false;
    const std::string what = status == "All" ? "A query for active and inactive entries"
                                             : "A query for inactive entries";
    RequireQueryElement("ActiveStatus", request, std::move(source), version, what);
    return false;
}

}  // namespace quadrel

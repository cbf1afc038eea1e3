// The table of what the editions of QuickBooks leave out of qbXML, and the
// refusals of what the session's edition lacks.
#include "library/qbxml/Editions.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "platform/xml/Markup.h"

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

// What its adds and modifies have no place for, below each request's body
// ("BillAddress/Addr5": the element in that aggregate; an aggregate stands
// for all it holds).
constexpr std::string_view kAccountAdd[] = {"IsActive", "BankNumber"};
constexpr std::string_view kBillAdd[] = {
    "LinkToTxnID", "SalesTaxCodeRef", "IsTaxIncluded", "ExpenseLineAdd/BillableStatus", "ItemLineAdd",
    "ItemGroupLineAdd"
};
constexpr std::string_view kCheckAdd[] = {
    "Address", "SalesTaxCodeRef", "IsTaxIncluded", "ExpenseLineAdd/BillableStatus", "ItemLineAdd",
    "ItemGroupLineAdd"
};
constexpr std::string_view kClassAdd[] = {"IsActive"};
constexpr std::string_view kCreditCardChargeAdd[] = {
    "SalesTaxCodeRef", "IsTaxIncluded", "ExpenseLineAdd/BillableStatus", "ItemLineAdd", "ItemGroupLineAdd"
};
constexpr std::string_view kCreditCardCreditAdd[] = {
    "ExpenseLineAdd/BillableStatus", "ItemLineAdd", "ItemGroupLineAdd"
};
constexpr std::string_view kCreditMemoAdd[] = {
    "TemplateRef", "BillAddress/Addr5", "BillAddress/Note", "ShipAddress/Addr5", "ShipAddress/Note", "IsPending",
    "PONumber", "TermsRef", "DueDate", "SalesRepRef", "FOB", "ShipMethodRef", "ItemSalesTaxRef", "CustomerMsgRef",
    "IsToBeEmailed", "IsTaxIncluded", "CustomerSalesTaxCodeRef", "Other", "CreditMemoLineAdd/PriceLevelRef",
    "CreditMemoLineAdd/SalesTaxCodeRef", "CreditMemoLineAdd/Other1", "CreditMemoLineAdd/Other2",
    "CreditMemoLineAdd/DataExt", "CreditMemoLineGroupAdd"
};
constexpr std::string_view kCustomerAdd[] = {
    "IsActive", "BillAddress/Addr5", "BillAddress/Note", "ShipAddress/Addr5", "ShipAddress/Note", "Contact",
    "AltContact", "CustomerTypeRef", "SalesRepRef", "SalesTaxCodeRef", "ItemSalesTaxRef", "AccountNumber",
    "CreditLimit", "PreferredPaymentMethodRef", "CreditCardInfo", "JobStatus", "JobStartDate", "JobProjectedEndDate",
    "JobEndDate", "JobDesc", "JobTypeRef", "Notes", "PriceLevelRef"
};
constexpr std::string_view kCustomerMod[] = {
    "IsActive", "ParentRef", "BillAddress/Addr5", "BillAddress/Note", "ShipAddress/Addr5", "ShipAddress/Note",
    "Contact", "AltContact", "CustomerTypeRef", "SalesRepRef", "SalesTaxCodeRef", "ItemSalesTaxRef", "AccountNumber",
    "CreditLimit", "PreferredPaymentMethodRef", "CreditCardInfo", "JobStatus", "JobStartDate", "JobProjectedEndDate",
    "JobEndDate", "JobDesc", "JobTypeRef", "Notes", "PriceLevelRef"
};
constexpr std::string_view kDataExtAdd[] = {"ListDataExtType", "ListObjRef", "TxnDataExtType", "TxnID", "TxnLineID"};
constexpr std::string_view kDataExtDefAdd[] = {"AssignToObject"};
constexpr std::string_view kDataExtDefMod[] = {"AssignToObject", "RemoveFromObject"};
constexpr std::string_view kDataExtMod[] = {"ListDataExtType", "ListObjRef", "TxnDataExtType", "TxnID", "TxnLineID"};
constexpr std::string_view kDateDrivenTermsAdd[] = {"IsActive"};
constexpr std::string_view kEmployeeAdd[] = {
    "IsActive", "Pager", "PagerPIN", "Fax", "EmployeeType", "Gender", "BirthDate", "AccountNumber", "Notes",
    "BillingRateRef", "EmployeePayrollInfo"
};
constexpr std::string_view kEmployeeMod[] = {
    "IsActive", "Pager", "PagerPIN", "Fax", "BirthDate", "AccountNumber", "Notes", "BillingRateRef",
    "EmployeePayrollInfoMod"
};
constexpr std::string_view kInvoiceAdd[] = {
    "TemplateRef", "BillAddress/Addr5", "BillAddress/Note", "ShipAddress/Addr5", "ShipAddress/Note", "IsPending",
    "PONumber", "SalesRepRef", "FOB", "ShipMethodRef", "ItemSalesTaxRef", "CustomerMsgRef", "IsToBeEmailed",
    "IsTaxIncluded", "CustomerSalesTaxCodeRef", "Other", "LinkToTxnID", "InvoiceLineAdd/PriceLevelRef",
    "InvoiceLineAdd/SalesTaxCodeRef", "InvoiceLineAdd/Other1", "InvoiceLineAdd/Other2", "InvoiceLineAdd/LinkToTxn",
    "InvoiceLineAdd/DataExt", "InvoiceLineGroupAdd"
};
constexpr std::string_view kItemServiceAdd[] = {"IsActive", "SalesTaxCodeRef", "SalesAndPurchase"};
constexpr std::string_view kItemServiceMod[] = {"IsActive", "SalesTaxCodeRef", "SalesAndPurchaseMod"};
constexpr std::string_view kJournalEntryAdd[] = {
    "IsAdjustment", "JournalDebitLine/BillableStatus", "JournalCreditLine/BillableStatus"
};
constexpr std::string_view kPaymentMethodAdd[] = {"IsActive"};
constexpr std::string_view kReceivePaymentAdd[] = {"CreditCardTxnInfo", "IsAutoApply"};
constexpr std::string_view kSalesReceiptAdd[] = {
    "TemplateRef", "BillAddress/Addr5", "BillAddress/Note", "ShipAddress/Addr5", "ShipAddress/Note", "IsPending",
    "DueDate", "SalesRepRef", "ShipMethodRef", "FOB", "ItemSalesTaxRef", "CustomerMsgRef", "IsToBeEmailed",
    "IsTaxIncluded", "CustomerSalesTaxCodeRef", "CreditCardTxnInfo", "Other", "SalesReceiptLineAdd/PriceLevelRef",
    "SalesReceiptLineAdd/SalesTaxCodeRef", "SalesReceiptLineAdd/Other1", "SalesReceiptLineAdd/Other2",
    "SalesReceiptLineAdd/DataExt", "SalesReceiptLineGroupAdd"
};
constexpr std::string_view kStandardTermsAdd[] = {"IsActive"};
constexpr std::string_view kTimeTrackingAdd[] = {"PayrollItemWageRef"};
constexpr std::string_view kVendorAdd[] = {
    "IsActive", "VendorAddress/Addr5", "VendorAddress/Note", "Contact", "AltContact", "Notes", "VendorTypeRef",
    "CreditLimit", "BillingRateRef"
};
constexpr std::string_view kVendorCreditAdd[] = {"ExpenseLineAdd/BillableStatus", "ItemLineAdd", "ItemGroupLineAdd"};
constexpr std::string_view kVendorMod[] = {
    "IsActive", "VendorAddress/Addr5", "VendorAddress/Note", "Contact", "AltContact", "Notes", "VendorTypeRef",
    "TermsRef", "CreditLimit", "VendorTaxIdent", "IsVendorEligibleFor1099", "BillingRateRef"
};

constexpr RequestElements kAustralian6RequestElements[] = {
    {"AccountAddRq", kAccountAdd},
    {"BillAddRq", kBillAdd},
    {"CheckAddRq", kCheckAdd},
    {"ClassAddRq", kClassAdd},
    {"CreditCardChargeAddRq", kCreditCardChargeAdd},
    {"CreditCardCreditAddRq", kCreditCardCreditAdd},
    {"CreditMemoAddRq", kCreditMemoAdd},
    {"CustomerAddRq", kCustomerAdd},
    {"CustomerModRq", kCustomerMod},
    {"DataExtAddRq", kDataExtAdd},
    {"DataExtDefAddRq", kDataExtDefAdd},
    {"DataExtDefModRq", kDataExtDefMod},
    {"DataExtModRq", kDataExtMod},
    {"DateDrivenTermsAddRq", kDateDrivenTermsAdd},
    {"EmployeeAddRq", kEmployeeAdd},
    {"EmployeeModRq", kEmployeeMod},
    {"InvoiceAddRq", kInvoiceAdd},
    {"ItemServiceAddRq", kItemServiceAdd},
    {"ItemServiceModRq", kItemServiceMod},
    {"JournalEntryAddRq", kJournalEntryAdd},
    {"PaymentMethodAddRq", kPaymentMethodAdd},
    {"ReceivePaymentAddRq", kReceivePaymentAdd},
    {"SalesReceiptAddRq", kSalesReceiptAdd},
    {"StandardTermsAddRq", kStandardTermsAdd},
    {"TimeTrackingAddRq", kTimeTrackingAdd},
    {"VendorAddRq", kVendorAdd},
    {"VendorCreditAddRq", kVendorCreditAdd},
    {"VendorModRq", kVendorMod},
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

// From qbXML 6.0 no edition's requests hold the elements the non-US
// editions' own qbXML had (the tax totals after a form's lines), nor, in a
// customer's, the tax code flag the company's preferences hold there; the
// currencies and exchange rates come with qbXML 8.0.
constexpr std::string_view kNonUsTotals[] = {"Tax1Total", "Tax2Total"};
constexpr std::string_view kCustomerTaxCodeFlag[] = {"IsUsingCustomerTaxCode"};
constexpr std::string_view kCurrencies[] = {"CurrencyRef", "ExchangeRate"};
constexpr RequestElements kFrom6[] = {
    {kEveryRequest, kNonUsTotals},
    {"CustomerAddRq", kCustomerTaxCodeFlag},
    {"CustomerModRq", kCustomerTaxCodeFlag},
};
constexpr RequestElements kFrom6Below8[] = {{kEveryRequest, kCurrencies}};

// The customer's tax registration number, which the British and Canadian
// editions take from qbXML 10.0, the Australian from 8.0.
constexpr std::string_view kRegistration[] = {"TaxRegistrationNumber"};
constexpr RequestElements kCustomerRegistration[] = {
    {"CustomerAddRq", kRegistration},
    {"CustomerModRq", kRegistration},
};
// The British and Canadian editions' estimates at 6.0 have no ship-to
// address; their vendors no 1099 flag at 8.0, 9.0 and from 12.0; their
// customers no tax item from 12.0; their sites' references (as the
// Australian edition's at every version) none below 12.0.
constexpr std::string_view kShipAddress[] = {"ShipAddress"};
constexpr RequestElements kEstimateShipAddress[] = {{"EstimateAddRq", kShipAddress}, {"EstimateModRq", kShipAddress}};
constexpr std::string_view k1099[] = {"IsVendorEligibleFor1099"};
constexpr RequestElements kVendor1099[] = {{"VendorAddRq", k1099}, {"VendorModRq", k1099}};
constexpr std::string_view kTaxItem[] = {"ItemSalesTaxRef"};
constexpr RequestElements kFrom12[] = {
    {"VendorAddRq", k1099}, {"VendorModRq", k1099}, {"CustomerAddRq", kTaxItem}, {"CustomerModRq", kTaxItem},
};
constexpr std::string_view kSiteRef[] = {"InventorySiteRef"};
constexpr std::string_view kMemo[] = {"Memo"};
constexpr RequestElements kSiteRefs[] = {
    {"InventoryAdjustmentAddRq", kSiteRef}, {"PurchaseOrderAddRq", kSiteRef}, {"PurchaseOrderModRq", kSiteRef},
};
constexpr RequestElements kSiteRefsAndTaxCheckMemo[] = {
    {"InventoryAdjustmentAddRq", kSiteRef}, {"PurchaseOrderAddRq", kSiteRef}, {"PurchaseOrderModRq", kSiteRef},
    {"SalesTaxPaymentCheckAddRq", kMemo},
};

constexpr EditionGap kGaps[] = {
    {QbEdition::Australia, Version(6), Version(7), kAustralian6Requests, {}, kAustralian6QueryElements,
     kAustralian6RequestElements},
    {QbEdition::UK, Version(8), Version(10), {}, kTaxChecksQuery, {}},
    {QbEdition::UK, Version(11), Version(12), {}, kTaxChecksAndSites, {}},
    {QbEdition::UK, Version(12), {}, {}, kTaxChecks, {}},
    {QbEdition::Canada, Version(8), Version(10), {}, kTaxChecksQuery, {}},
    {QbEdition::Canada, Version(11), Version(12), {}, kTaxChecksAndSites, {}},
    {QbEdition::Canada, Version(12), {}, {}, kTaxChecks, {}},
    {QbEdition::Australia, Version(12), {}, {}, kSites, {}},
    // What their adds and modifies lack beside the other editions'.
    {QbEdition::UK, Version(6), {}, {}, {}, {}, kFrom6},
    {QbEdition::Canada, Version(6), {}, {}, {}, {}, kFrom6},
    {QbEdition::Australia, Version(6), {}, {}, {}, {}, kFrom6},
    {QbEdition::UK, Version(6), Version(8), {}, {}, {}, kFrom6Below8},
    {QbEdition::Canada, Version(6), Version(8), {}, {}, {}, kFrom6Below8},
    {QbEdition::Australia, Version(6), Version(8), {}, {}, {}, kFrom6Below8},
    {QbEdition::UK, Version(6), Version(10), {}, {}, {}, kCustomerRegistration},
    {QbEdition::Canada, Version(6), Version(10), {}, {}, {}, kCustomerRegistration},
    {QbEdition::Australia, Version(6), Version(8), {}, {}, {}, kCustomerRegistration},
    {QbEdition::UK, Version(6), Version(7), {}, {}, {}, kEstimateShipAddress},
    {QbEdition::Canada, Version(6), Version(7), {}, {}, {}, kEstimateShipAddress},
    {QbEdition::UK, Version(8), Version(10), {}, {}, {}, kVendor1099},
    {QbEdition::Canada, Version(8), Version(10), {}, {}, {}, kVendor1099},
    {QbEdition::UK, Version(12), {}, {}, {}, {}, kFrom12},
    {QbEdition::Canada, Version(12), {}, {}, {}, {}, kFrom12},
    {QbEdition::UK, Version(10), Version(11), {}, {}, {}, kSiteRefsAndTaxCheckMemo},
    {QbEdition::Canada, Version(10), Version(11), {}, {}, {}, kSiteRefsAndTaxCheckMemo},
    {QbEdition::UK, Version(11), Version(12), {}, {}, {}, kSiteRefs},
    {QbEdition::Canada, Version(11), Version(12), {}, {}, {}, kSiteRefs},
    {QbEdition::Australia, Version(10), Version(12), {}, {}, {}, kSiteRefsAndTaxCheckMemo},
    {QbEdition::Australia, Version(12), {}, {}, {}, {}, kSiteRefs},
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

// --- fitting a request's body to the edition -----------------------------------------------
//
// The request builder writes start tags, end tags and escaped text only
// ("<Tag>", "<Tag attribute = \"...\">", "<Tag/>", "</Tag>"), and a caller
// may insert markup of its own: a scan of its tags (platform/xml/Markup.h,
// which takes a quoted '>' for the value's) finds each element's extent.

using platform::TagName;

// Just past the '>' of the tag that begins at `at`.
std::size_t TagEnd(std::string_view text, std::size_t at) {
    const std::size_t close = platform::TagEnd(text, at);
    return close == std::string_view::npos ? text.size() : close + 1;
}

bool SelfClosing(std::string_view text, std::size_t at) {
    const std::size_t end = TagEnd(text, at);
    return end >= 2 && text[end - 2] == '/';
}

// Just past the end tag of the element whose start tag begins at `at`.
std::size_t ElementEnd(std::string_view text, std::size_t at) {
    if (SelfClosing(text, at)) return TagEnd(text, at);
    std::size_t depth = 0;
    for (std::size_t tag = at; tag < text.size(); tag = text.find('<', tag)) {
        const std::size_t end = TagEnd(text, tag);
        if (text[tag + 1] == '/') {
            if (--depth == 0) return end;
        } else if (!SelfClosing(text, tag)) {
            ++depth;
        }
        tag = end;
    }
    return text.size();
}

// The values QuickBooks takes for an element a request leaves out (its
// definitions' defaults), besides a flag's false.
constexpr std::pair<std::string_view, std::string_view> kTakenWithout[] = {
    {"IsActive", "true"}, {"IsActive", "1"}, {"JobStatus", "None"}, {"EmployeeType", "Regular"},
};

// Whether an element a caller may have left as written holds a value: any
// text, but for the value QuickBooks takes without it.
bool HoldsAValue(std::string_view name, std::string_view element) {
    std::string value;
    for (std::size_t at = 0; at < element.size();) {
        const std::size_t tag = std::min(element.find('<', at), element.size());
        value.append(element.substr(at, tag - at));
        at = TagEnd(element, tag);
    }
    if (value.empty()) return false;
    bool defaulted = false;
    for (const auto& [element, taken] : kTakenWithout) {
        if (element == name) {
            if (value == taken) return false;
            defaulted = true;
        }
    }
    if (!defaulted && name.starts_with("Is")) return value != "false" && value != "0";
    return true;
}

class BodyFitter {
public:
    BodyFitter(std::string_view text, std::span<const std::string_view> lacking, std::string_view request,
               Amount version, std::string& source)
        : text_(text), lacking_(lacking), request_(request), version_(version), source_(source) {}

    // Writes to `out` the children of the element whose content runs from
    // `begin` to `end`, at `prefix` below the body, without what the
    // edition lacks.
    void Children(std::size_t begin, std::size_t end, const std::string& prefix, std::string& out) {
        std::size_t at = begin;
        while (at < end) {
            const std::size_t tag = std::min(text_.find('<', at), end);
            out.append(text_.substr(at, tag - at));
            if (tag >= end) break;
            const std::string_view name = TagName(text_, tag);
            const std::size_t stop = std::min(ElementEnd(text_, tag), end);
            const std::string path = prefix.empty() ? std::string(name) : prefix + "/" + std::string(name);
            if (Holds(lacking_, path)) {
                if (HoldsAValue(name, text_.substr(tag, stop - tag))) Refuse(path);
            } else if (!SelfClosing(text_, tag) && Encloses(path)) {
                const std::size_t open_end = TagEnd(text_, tag);
                const std::size_t close = text_.rfind('<', stop - 1);
                out.append(text_.substr(tag, open_end - tag));
                Children(open_end, close, path, out);
                out.append(text_.substr(close, stop - close));
            } else {
                out.append(text_.substr(tag, stop - tag));
            }
            at = stop;
        }
    }

private:
    // Whether something the edition lacks stands below `path`.
    bool Encloses(const std::string& path) const {
        return std::any_of(lacking_.begin(), lacking_.end(), [&](std::string_view element) {
            return element.size() > path.size() && element.starts_with(path) && element[path.size()] == '/';
        });
    }
    [[noreturn]] void Refuse(const std::string& path) const {
        std::string text = path;
        text.append(" cannot be sent: the ").append(request_).append(" of QuickBooks' ");
        text.append(EditionAndVersion(version_)).append(" takes no ").append(path).append("; nothing was sent");
        Raise(ErrorId::OptionNotTaken, std::move(source_), std::move(text));
    }

    std::string_view text_;
    std::span<const std::string_view> lacking_;
    std::string_view request_;
    Amount version_;
    std::string& source_;
};

}  // namespace

QbEdition SessionEdition() noexcept { return EditionOf(Session()); }

bool VersionNamesEdition(std::string_view version_text) noexcept {
    const std::string_view prefix = version_text.substr(0, 2);
    return prefix == "CA" || prefix == "UK" || prefix == "AU" || prefix == "OZ";
}

QbEdition EditionOf(const SessionState& s) noexcept {
    const std::string_view prefix = std::string_view(s.VersionText).substr(0, 2);
    if (prefix == "CA") return QbEdition::Canada;
    if (prefix == "UK") return QbEdition::UK;
    if (prefix == "AU" || prefix == "OZ") return QbEdition::Australia;
    if (s.Country == "CA") return QbEdition::Canada;
    if (s.Country == "UK") return QbEdition::UK;
    if (s.Country == "AU") return QbEdition::Australia;
    return QbEdition::US;
}

void SetEditionFlags(SessionState& session) noexcept {
    const QbEdition edition = EditionOf(session);
    session.IsNonUS = edition != QbEdition::US;
    session.IsUK = edition == QbEdition::UK;
    session.IsAU = edition == QbEdition::Australia;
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

void RequireTaxTotal(std::string_view element, bool to_send) {
    const SessionState& s = Session();
    if (!VersionNamesEdition(s.VersionText)) Raise(ErrorId::NonUSOnly);
    if (!to_send || s.SessionVersion < Version(6)) return;
    Raise(ErrorId::NotInEdition, std::string(ErrorDetails(ErrorId::NotInEdition).where),
          ErrorText(ErrorId::NotInEdition, element));
}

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

std::vector<std::string_view> RequestElementsLacking(std::string_view request, Amount version) {
    std::vector<std::string_view> lacking;
    AnyGap(version, [&](const EditionGap& gap) {
        for (const RequestElements& row : gap.missing_request_elements) {
            if (row.request == request || row.request == kEveryRequest) {
                lacking.insert(lacking.end(), row.elements.begin(), row.elements.end());
            }
        }
        return false;
    });
    return lacking;
}

void FitRequestToEdition(std::string& text, std::size_t start, std::string_view request, Amount version,
                         std::string source) {
    const std::vector<std::string_view> lacking = RequestElementsLacking(request, version);
    if (lacking.empty() || start >= text.size() || text[start] != '<') return;
    const std::string_view all(text);
    const std::size_t open_end = TagEnd(all, start);
    const std::size_t stop = ElementEnd(all, start);
    if (SelfClosing(all, start) || stop > all.size()) return;
    const std::size_t close = all.rfind('<', stop - 1);
    // Only the body is written again: what comes before it stays in place.
    std::string fitted;
    BodyFitter(all, lacking, request, version, source).Children(open_end, close, {}, fitted);
    fitted.append(all.substr(close));
    text.resize(open_end);
    text += fitted;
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

// The connection's database-mirror settings, the mirror's hookup to the
// library, and the display of QuickBooks' own forms.
#include <algorithm>
#include <array>

#include "library/engine/ListCollection.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/mirror/GenMakeDBRecs.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
#include "library/purchases/BillPayments.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "library/session/SessionAccess.h"

namespace quadrel {
namespace {

// Object types with a list form: customer, vendor, other name, employee.
constexpr std::array<std::int32_t, 4> kListForms = {14, 20, 21, 26};
// Object types with a transaction form.
constexpr std::array<std::int32_t, 18> kTxnForms = {
    ywObjectTypeJournalEntry, ywObjectTypeBill, ywObjectTypeCheck, ywObjectTypePurchaseOrder, ywObjectTypeVendorCredit,
    ywObjectTypeCreditCardCharge, ywObjectTypeCreditCardCredit, ywObjectTypeInvoice, ywObjectTypeSalesReceipt,
    ywObjectTypeCreditMemo, ywObjectTypeEstimate, ywObjectTypeReceivePayment, ywObjectTypeDeposit, ywObjectTypeCharge,
    ywObjectTypeInventoryAdjustment, ywObjectTypeSalesTaxPaymentCheck, ywObjectTypeSalesOrder, ywObjectTypeItemReceipt
};

template <std::size_t N>
bool Holds(const std::array<std::int32_t, N>& codes, std::int32_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

constexpr std::string_view kDisplaySource = "quadrel:QBConnection:DisplayQBForm";

// The kind of an existing bill payment, asked of a collection of its own
// (not the master): a payment by check has a bank account, one by card not.
std::string BillPaymentKind(std::string_view txn_id) {
    BillPayments payments;
    payments.GetByTxnID(txn_id, true);
    if (payments.Count() == 0) Raise(ErrorId::InvalidListOrTxnId);
    return payments.Item(1)->BankAccount().empty() ? "BillPaymentCreditCard" : "BillPaymentCheck";
}

// The mirror serves every collection query given a database path, and
// reads the company file and raises its progress on the global connection.
[[maybe_unused]] const bool kMirrorInstalled = [] {
    RegisterQueryMirror(&GenMakeDBRecs);
    SetMirrorHost(MirrorHost{
        [] { return QuadrelGlobals::QBConnection()->CompanyPath(); },
        [](std::int32_t& current, std::int32_t& total, bool& cancel) {
            SessionAccess::RaiseRecordProcessed(*QuadrelGlobals::QBConnection(), current, total, cancel);
        },
    });
    return true;
}();

}  // namespace

std::shared_ptr<LogFile> QBConnection::DBLog() const { return Module().DatabaseLog; }
bool QBConnection::DBLogDetail() const { return Mirror().DBLogDetail; }
void QBConnection::SetDBLogDetail(bool value) { Mirror().DBLogDetail = value; }
bool QBConnection::DBUseTxns() const { return Session().DBUseTxns; }
void QBConnection::SetDBUseTxns(bool value) { Session().DBUseTxns = value; }
bool QBConnection::DBExcludeJobs() const { return Mirror().DBExcludeJobs; }
void QBConnection::SetDBExcludeJobs(bool value) { Mirror().DBExcludeJobs = value; }
std::int32_t QBConnection::DatabaseMode() const { return Mirror().DatabaseMode; }
void QBConnection::SetDatabaseMode(std::int32_t mode) { Mirror().DatabaseMode = mode; }
const std::string& QBConnection::adoConnStr() const { return Mirror().adoConnStr; }
const std::shared_ptr<platform::Database>& QBConnection::adoConnection() const { return Mirror().adoConnection; }
void QBConnection::SetadoConnection(std::shared_ptr<platform::Database> connection) {
    Mirror().adoConnection = std::move(connection);
}

void QBConnection::UpdateDatabase(const platform::XmlDocument& document, std::string_view database_path,
                                  std::string_view table_name) {
    const platform::XmlNode response = FirstResponse(document);
    if (response.Empty()) RaiseObjectNotSet("QBConnection", "the response of the document to write");
    GenMakeDBRecs(response, database_path, table_name);
}
void QBConnection::SetadoConnStr(std::string connection_string) { Mirror().adoConnStr = std::move(connection_string); }

void QBConnection::DisplayQBForm(std::int32_t form_type, std::string_view list_or_txn_id) {
    RequireQbxmlVersion(3);
    const bool with_id = !list_or_txn_id.empty();
    std::string_view family;
    std::string_view id_element;
    std::string kind;
    if (Holds(kListForms, form_type)) {
        family = "List";
        id_element = "ListID";
        kind = EnumCodeToXmlTag(form_type, yweObjectType);
    } else if (Holds(kTxnForms, form_type)) {
        family = "Txn";
        id_element = "TxnID";
        kind = EnumCodeToXmlTag(form_type, yweObjectType);
    } else if (form_type == ywObjectTypeBillPayment) {
        family = "Txn";
        id_element = "TxnID";
        kind = with_id ? BillPaymentKind(list_or_txn_id) : "BillPaymentCheck";
    } else {
        Raise(ErrorId::UnsupportedObjectType);
    }
    const std::string request = std::string(family) + (with_id ? "DisplayModRq" : "DisplayAddRq");
    const std::string type_element = std::string(family) + (with_id ? "DisplayModType" : "DisplayAddType");
    xmlBldr b;
    b.NewClear();
    b.OpenAggregateOnly(request);
    b.CreateElement(type_element, kind);
    if (with_id) b.CreateElement(id_element, list_or_txn_id);
    b.EndAggregate(request);
    b.NewSendRequest();
    // QuickBooks' refusal is raised with its status rather than passed
    // over: the caller would take a form never shown for one shown.
    if (b.ErrNumber() != 0) {
        throw Error(static_cast<std::uint32_t>(b.ErrNumber()), std::string(kDisplaySource), b.ErrMsg());
    }
}

}  // namespace quadrel

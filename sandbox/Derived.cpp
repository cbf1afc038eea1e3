// Queries whose answers QuickBooks works out from the transactions rather
// than stores: the bills and credits open for a vendor (BillToPayQueryRq)
// and the payments waiting in undeposited funds (ReceivePaymentToDepositQueryRq).
#include <cmath>
#include <unordered_set>
#include <utility>

#include "platform/text/CaseFold.h"
#include "sandbox/Handlers.h"
#include "sandbox/QueryFilters.h"
#include "sandbox/Records.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

bool RefNames(pugi::xml_node ref, pugi::xml_node wanted, const Company& company, std::string_view space) {
    if (!wanted) return true;
    std::string_view id = ChildText(wanted, "ListID");
    if (id.empty()) {
        const Record* record = company.FindByName(space, ChildText(wanted, "FullName"));
        if (record == nullptr) return platform::EqualsNoCase(ChildText(ref, "FullName"), ChildText(wanted, "FullName"));
        id = record->id;
    }
    return ChildText(ref, "ListID") == id;
}

void AppendLeaf(std::string& body, int depth, const char* name, std::string_view value) {
    body += '\n';
    body.append(static_cast<std::size_t>(depth), ' ');
    AppendElement(body, name, value);
}

void AppendRef(std::string& body, int depth, pugi::xml_node ref) {
    if (!ref) return;
    AppendRecord(body, ref, RecordView{}, depth);
}

}  // namespace

Response QueryBillsToPay(Context& context) {
    Response response;
    const Company& company = context.company;
    pugi::xml_node payee = context.request.child("PayeeEntityRef");
    pugi::xml_node account = context.request.child("APAccountRef");
    const std::string_view dueBy = ChildText(context.request, "DueDate");
    const auto emit = [&](const Record& record, bool bill) {
        const char* amountElement = bill ? "AmountDue" : "CreditRemaining";
        const Money open = AmountIn(record.node, "OpenAmount");
        if (open <= Money()) return;
        if (bill && !dueBy.empty() && !ChildText(record.node, "DueDate").empty() &&
            ChildText(record.node, "DueDate") > dueBy) {
            return;
        }
        response.body += "\n   <BillToPayRet>";
        response.body += bill ? "\n    <BillToPay>" : "\n    <CreditToApply>";
        AppendLeaf(response.body, 5, "TxnID", record.id);
        AppendLeaf(response.body, 5, "TxnType", record.kind->name);
        AppendRef(response.body, 5, record.node.child("APAccountRef"));
        AppendLeaf(response.body, 5, "TxnDate", ChildText(record.node, "TxnDate"));
        if (record.node.child("RefNumber")) AppendLeaf(response.body, 5, "RefNumber", ChildText(record.node, "RefNumber"));
        if (bill && record.node.child("DueDate")) AppendLeaf(response.body, 5, "DueDate", ChildText(record.node, "DueDate"));
        AppendLeaf(response.body, 5, amountElement, open.Text());
        response.body += bill ? "\n    </BillToPay>" : "\n    </CreditToApply>";
        response.body += "\n   </BillToPayRet>";
    };
    // The bills, then the credits to apply to them.
    for (const auto& [kindName, bill] : {std::pair{"Bill", true}, std::pair{"VendorCredit", false}}) {
        const KindInfo* kind = KindByName(kindName);
        for (const auto& [key, record] : company.TxnOrder(*kind)) {
            if (!RefNames(record->node.child("VendorRef"), payee, company, "Entity")) continue;
            if (!RefNames(record->node.child("APAccountRef"), account, company, "Account")) continue;
            emit(*record, bill);
        }
    }
    if (response.body.empty()) response.status = status::NoMatch();
    return response;
}

Response QueryFundsToDeposit(Context& context) {
    Response response;
    const Company& company = context.company;
    const std::unordered_set<std::string> deposited = DepositedPayments(company);
    // Without a DepositToAccountRef, a received payment waits in
    // Undeposited Funds and a sales receipt does not.
    for (const auto& [kindName, undepositedWithoutAccount] :
         {std::pair{"ReceivePayment", true}, std::pair{"SalesReceipt", false}}) {
        const KindInfo* kind = KindByName(kindName);
        for (const auto& [key, record] : company.TxnOrder(*kind)) {
            pugi::xml_node depositTo = record->node.child("DepositToAccountRef");
            const bool undeposited =
                depositTo ? platform::EqualsNoCase(ChildText(depositTo, "FullName"), "Undeposited Funds")
                          : undepositedWithoutAccount;
            if (!undeposited || deposited.contains(PaymentKey(record->id, {}))) continue;
            response.body += "\n   <ReceivePaymentToDepositRet>";
            AppendLeaf(response.body, 4, "TxnID", record->id);
            AppendLeaf(response.body, 4, "TxnType", kind->name);
            AppendRef(response.body, 4, record->node.child("CustomerRef"));
            AppendLeaf(response.body, 4, "TxnDate", ChildText(record->node, "TxnDate"));
            if (record->node.child("RefNumber")) {
                AppendLeaf(response.body, 4, "RefNumber", ChildText(record->node, "RefNumber"));
            }
            AppendLeaf(response.body, 4, "Amount", ChildText(record->node, "TotalAmount"));
            response.body += "\n   </ReceivePaymentToDepositRet>";
        }
    }
    // An invoice's lines of a payment item that deposits into undeposited
    // funds wait there each on its own, named by their TxnLineID.
    for (const auto& [key, record] : company.TxnOrder(*KindByName("Invoice"))) {
        for (pugi::xml_node line : record->node.children("InvoiceLineRet")) {
            const std::string_view lineId = ChildText(line, "TxnLineID");
            if (!UndepositedPaymentItem(company, line) || deposited.contains(PaymentKey(record->id, lineId))) continue;
            response.body += "\n   <ReceivePaymentToDepositRet>";
            AppendLeaf(response.body, 4, "TxnID", record->id);
            AppendLeaf(response.body, 4, "TxnLineID", lineId);
            AppendLeaf(response.body, 4, "TxnType", "Invoice");
            AppendRef(response.body, 4, record->node.child("CustomerRef"));
            AppendLeaf(response.body, 4, "TxnDate", ChildText(record->node, "TxnDate"));
            if (record->node.child("RefNumber")) {
                AppendLeaf(response.body, 4, "RefNumber", ChildText(record->node, "RefNumber"));
            }
            AppendLeaf(response.body, 4, "Amount", AmountIn(line, "Amount").Abs().Text());
            response.body += "\n   </ReceivePaymentToDepositRet>";
        }
    }
    if (response.body.empty()) response.status = status::NoMatch();
    return response;
}

}  // namespace qbsandbox

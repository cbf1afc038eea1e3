// The funds waiting for deposit: the fund's field table, the query of all
// funds and the completion of their reference numbers and payment methods
// from the transactions they came from.
#include "library/ledger/UndepositedFunds.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "library/engine/ListCollection.h"
#include "library/engine/ListEngine.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/items/ItemPayment.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "library/sales/Invoices.h"
#include "library/sales/ReceivePayments.h"
#include "library/sales/SalesReceipts.h"

namespace quadrel {
namespace {

constexpr std::string_view kQuery = "ReceivePaymentToDepositQueryRq";

// The funds of each source transaction, in collection order, and the
// source transactions of one kind, each named once.
struct SourceKind {
    std::vector<std::string> txn_ids;
    std::unordered_map<std::string, std::vector<UndepositedFund*>> funds;

    void Add(UndepositedFund& fund) {
        auto [at, added] = funds.try_emplace(fund.TxnId());
        if (added) txn_ids.push_back(fund.TxnId());
        at->second.push_back(&fund);
    }
    const std::vector<UndepositedFund*>* Of(const std::string& txn_id) const {
        const auto at = funds.find(txn_id);
        return at == funds.end() ? nullptr : &at->second;
    }
};

// The entries a private source collection recorded (a refused query).
void CopyErrors(const yxErrors& from, yxErrors& to) {
    for (const auto& entry : from) to.Add(entry->Number(), entry->Field(), entry->Description());
}

}  // namespace

std::span<const Field<UndepositedFund>> UndepositedFund::Fields() {
    using U = UndepositedFund;
    static constexpr FieldCodec<U> kTxnType{&U::ReadTxnType, [](const U&, xmlBldr&, std::string_view, Body) {},
                                            [](U& fund) { fund.txn_type_ = 0; }};
    static constexpr Field<U> kRows[] = {
        TxnIdRow<U>(),
        {"TxnLineID", &U::txn_line_id_, kParse},
        {"TxnType", &kTxnType, kParse},
        {"CustomerRef", &U::customer_, kParse},
        {"TxnDate", &U::txn_date_, kParse},
        {"RefNumber", &U::ref_number_, kParse},
        {"Amount", &U::amount_, kParse},
        {"UserData", &U::user_data_, kParse},
    };
    return kRows;
}

void UndepositedFund::ReadTxnType(UndepositedFund& fund, platform::XmlNode node) {
    fund.txn_type_ = EnumStringToCode(node.Text(), yweTxnType);
}

UndepositedFunds::UndepositedFunds() = default;
UndepositedFunds::~UndepositedFunds() = default;

long UndepositedFunds::GetAll(bool include_txns, std::string_view mdb_path) {
    errors_->Clear();
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    xmlBldr& b = *builder_;
    b.NewClear();
    b.OpenAggregateOnly(kQuery);
    b.EndAggregate(kQuery);
    const auto response = b.NewSendRequest();
    if (b.ErrNumber() != 0) {
        // A refusal is no "no funds": it is recorded, and nothing is held.
        errors_->Add(static_cast<std::uint32_t>(b.ErrNumber()), {}, b.ErrMsg());
        members_.Clear();
        return Count();
    }
    if (!mdb_path.empty()) {
        const QueryMirror& mirror = RegisteredQueryMirror();
        if (!mirror) RaiseLibraryError(UndepositedFund::kDescriptor.class_name, "The database mirror is not available");
        mirror(FirstResponse(*response), mdb_path, UndepositedFund::kDescriptor.mirror_table);
    } else {
        LoadFromQueryRs(FirstResponse(*response));
    }
    if (include_txns) FillSourceDetails();
    return Count();
}

void UndepositedFunds::LoadFromQueryRs(platform::XmlNode response) {
    members_.Clear();
    members_.Reserve(response.ChildCount());
    const ScopedLoad shared;
    for (platform::XmlNode record : response.ChildNodes()) {
        auto fund = std::make_shared<UndepositedFund>();
        TxnObjectAccess::ParseRet(*fund, record);
        // The second fund of one transaction (another payment line of an
        // invoice) is kept too, without a key: the key finds the first.
        const std::string key = members_.Contains(fund->TxnId()) ? std::string() : fund->TxnId();
        members_.Add(std::move(fund), key);
    }
}

void UndepositedFunds::FillSourceDetails() {
    SourceKind payments, receipts, invoices;
    // Every fund is sorted before any changes, so that an unknown kind of
    // source leaves all of them as they were.
    for (const Pointer& fund : members_) {
        switch (fund->TxnType()) {
            case qbTxnReceivePayment: payments.Add(*fund); break;
            case qbTxnSalesReceipt: receipts.Add(*fund); break;
            case qbTxnInvoice: invoices.Add(*fund); break;
            case qbTxnCreditMemo:
            case qbTxnJournalEntry:
            case qbTxnLiabilityAdjustment: break;
            default: Raise(ErrorId::UnknownTransactionType);
        }
    }
    const auto fill_from_header = [this](TxnCollectionBase& sources, const SourceKind& kind) {
        if (kind.txn_ids.empty()) return;
        sources.GetMultiple(kind.txn_ids, false);
        CopyErrors(*sources.Errors(), *errors_);
        for (const auto& source : sources.MemberStore()) {
            const auto* funds = kind.Of(source->TxnId());
            if (!funds) continue;
            for (UndepositedFund* fund : *funds) {
                fund->payment_method_ = source->HeaderReferenceName("PaymentMethodRef");
                fund->SetRefNumberValue(source->RefNumber());
            }
        }
    };
    ReceivePayments received;
    fill_from_header(received, payments);
    SalesReceipts sold;
    fill_from_header(sold, receipts);

    if (invoices.txn_ids.empty()) return;
    Invoices invoiced;
    invoiced.GetMultiple(invoices.txn_ids, true);
    CopyErrors(*invoiced.Errors(), *errors_);
    for (const auto& invoice : invoiced) {
        const auto* funds = invoices.Of(invoice->TxnId());
        if (!funds) continue;
        const auto lines = invoice->ItemLines();
        for (UndepositedFund* fund : *funds) {
            fund->SetRefNumberValue(invoice->RefNumber());
            for (const auto& line : *lines) {
                if (line->TxnLineId() != fund->TxnLineId()) continue;
                // A line of another item names no payment method: the fund
                // keeps an empty one and the fill goes on, where a type
                // error would stop it with the funds after it unfilled.
                if (const auto item = std::dynamic_pointer_cast<ItemPayment>(line->ItemObject())) {
                    fund->payment_method_ = item->PaymentMethod();
                }
                break;
            }
        }
    }
}

}  // namespace quadrel

// ItemReceipts: the items the company received from its vendors.
//
// An ItemReceipt is one QuickBooks item receipt: a purchase form
// (PurchaseForm.h) with no total of its own and no line events, usually
// linked to the purchase orders it receives against. Its transaction date
// and exchange rate are settable only while it is New; the vendor, the
// payables account, the reference number and the memo only mark it Dirty.
// It keeps an item line with an item or a linked line and an expense line
// with an account, and linked transactions stand in for lines. Clients may
// make one themselves (it then belongs to no collection). It is read from
// ItemReceiptRet records and written as ItemReceiptAdd and ItemReceiptMod
// bodies.
//
// ItemReceipts is its collection: the template's queries (no paid status
// in qbXML: one other than all is refused), each asking for linked
// transactions while IncludeLinkedTxns is on; commit, delete and
// void; and Add, from qbXML 4.0.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "library/engine/TxnCollection.h"
#include "library/purchases/PurchaseForm.h"

namespace quadrel {

class ItemReceipt final : public PurchaseForm<ItemReceipt> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "ItemReceipt",
        .class_name = "ItemReceipt",
        .mirror_table = "ItemReceipt",
        .object_type = ywObjectTypeItemReceipt,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::CollectionKey,
        .master_getter = "ItemReceipts",
        .guard = TxnGuard::NewOnly,
        .line_keep = TxnLineKeep::ItemOrLinkedTxn,
        .linked_txns_excuse_no_lines = true,
        .links_in_add = true,
        .queries_take_paid_status = false,
        .failure_field = TxnFailureField::CollectionKey,
        .links_min_version = Amount::FromWhole(4),
        .no_lines_field_set = 0,
    };
    static std::span<const Field<ItemReceipt>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    ItemReceipt() : PurchaseForm<ItemReceipt>() { vendor_flagged_ = false; }

    void SetTxnDate(OleDate date) { Change(&ItemReceipt::txn_date_, date); }

protected:
    // No header total: line changes go unheard.
    void RecalculateTotals() override {}
};

// The values of a new item receipt: only those given are set.
struct NewItemReceipt {
    std::optional<std::string> Vendor{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> RefNumber{}, Memo{}, APAccount{};
};

class ItemReceipts final : public TxnCollection<ItemReceipt> {
public:
    // From qbXML 4.0 (0x800403ED below, before any other check); master
    // collection only (0x800403FD). A new receipt with the values given;
    // New and unkeyed; a refused value raises and nothing is added.
    Pointer Add(const NewItemReceipt& values = {});
};

}  // namespace quadrel

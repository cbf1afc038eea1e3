// Purchase orders: the items the company orders from its vendors.
//
// A PurchaseOrder is one QuickBooks purchase order: a purchase form
// (PurchaseForm.h) of item lines only, not posted, with the vendor's address
// and a ship-to address, a ship-to entity, terms (which give its due date
// when they are set), an expected date, class, ship method, form template
// and inventory site, two free texts, public and application custom fields
// and the transactions linked to it (read only: no request names them). A
// vendor brings its terms and its address; a ship-to entity (a customer, a
// vendor or an other name) brings its address into the ship-to address.
// Its ObjectState reads Dirty while it is Clean but an address or a loaded
// line changed. Validate keeps an item line with an item; linked
// transactions do not stand in for lines. It is read from PurchaseOrderRet
// records and written as PurchaseOrderAdd and PurchaseOrderMod bodies.
//
// PurchaseOrders is its collection: the template's queries (no paid status
// in qbXML: one other than all is refused), commit and delete
// (QuickBooks voids no purchase order), never keyed; Add, which gives a new
// order the company's address to ship to and the values given; and the
// numbering of an order's add by QuickBooks through its older processor
// (AutoGeneratePONumbers, TxnAutoNumber.h), which sends an order QuickBooks
// holds already as a modify of the session alone.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/purchases/PurchaseForm.h"
#include "library/records/Address.h"

namespace quadrel {

class PurchaseOrder final : public PurchaseForm<PurchaseOrder> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "PurchaseOrder",
        .class_name = "PurchaseOrder",
        .mirror_table = "PurchaseOrder",
        .object_type = ywObjectTypePurchaseOrder,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::CollectionKey,
        .master_getter = "PurchaseOrders",
        .guard = TxnGuard::Flagged,
        .line_keep = TxnLineKeep::Item,
        .queries_take_paid_status = false,
        .failure_field = TxnFailureField::CollectionKey,
        .auto_numbering = true,
        // qbXML asks for a purchase order's linked transactions from 3.0.
        .linked_txns_from = Amount::FromWhole(3),
        .links_in_record = false,
    };
    static std::span<const Field<PurchaseOrder>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    PurchaseOrder();

    // --- the header ------------------------------------------------------------------------
    // A due date the terms gave follows from the new date.
    void SetTxnDate(OleDate date) {
        Change(&PurchaseOrder::txn_date_, date);
        if (due_date_origin_ == DueDateOrigin::TheTerms) OnTermsChanged();
    }
    OleDate DueDate() const noexcept { return due_date_; }
    // Kept as set: a later transaction date leaves it (terms set later
    // give theirs).
    void SetDueDate(OleDate date) {
        Change(&PurchaseOrder::due_date_, date);
        due_date_origin_ = DueDateOrigin::Kept;
    }
    OleDate ExpectedDate() const noexcept { return expected_date_; }
    void SetExpectedDate(OleDate date) { Change(&PurchaseOrder::expected_date_, date); }
    // Terms of the company (0x800407D4 when unknown; an empty name changes
    // nothing): the due date follows from them and the transaction date,
    // also one set later.
    using PurchaseFormBase::Terms;
    using PurchaseFormBase::SetTerms;
    // A customer, vendor or other name of the company: the flagged rule
    // first, then its address (a customer's ship-to address) is copied into
    // ShipTo. An unknown name raises 0x800407DA, another kind of name
    // (an employee) 0x800403EB "Unknown entity type", each keeping the
    // entity; an empty name clears it and keeps ShipTo.
    const std::string& ShipToEntity() const noexcept { return ship_to_entity_->FullName(); }
    void SetShipToEntity(std::string_view name);
    // The plain references: the FullName, not looked up.
    const std::string& Class() const noexcept { return class_->FullName(); }
    void SetClass(std::string name) { ChangeRef(&PurchaseOrder::class_, std::move(name)); }
    const std::string& ShipMethod() const noexcept { return ship_method_->FullName(); }
    void SetShipMethod(std::string name) { ChangeRef(&PurchaseOrder::ship_method_, std::move(name)); }
    const std::string& Template() const noexcept { return template_->FullName(); }
    void SetTemplate(std::string name) { ChangeRef(&PurchaseOrder::template_, std::move(name)); }
    // The site the order is received at. Set from qbXML 10.0 while the
    // company keeps multi-location inventory; otherwise it changes nothing
    // and raises nothing.
    const std::string& InventorySiteRef() const noexcept { return inventory_site_->FullName(); }
    void SetInventorySiteRef(std::string name);
    // Hosts outside the US send it (PurchaseForm.h).
    using PurchaseFormBase::SetSalesTaxCode;
    using PurchaseFormBase::IsTaxIncluded;
    void SetIsTaxIncluded(bool included) { Change(&PurchaseOrder::is_tax_included_, included); }

    const std::string& FOB() const noexcept { return fob_; }
    void SetFOB(std::string fob) { Change(&PurchaseOrder::fob_, std::move(fob)); }
    const std::string& VendorMessage() const noexcept { return vendor_message_; }
    void SetVendorMessage(std::string message) { Change(&PurchaseOrder::vendor_message_, std::move(message)); }
    bool IsToBePrinted() const noexcept { return is_to_be_printed_; }
    void SetIsToBePrinted(bool printed) { Change(&PurchaseOrder::is_to_be_printed_, printed); }
    // From qbXML 6.0 (0x800403ED below).
    bool IsToBeEmailed() const noexcept { return is_to_be_emailed_; }
    void SetIsToBeEmailed(bool emailed);
    const std::string& Other1() const noexcept { return other1_; }
    void SetOther1(std::string other);
    const std::string& Other2() const noexcept { return other2_; }
    void SetOther2(std::string other);
    // A modify carries it once set since the order was last read.
    bool IsManuallyClosed() const noexcept { return is_manually_closed_; }
    void SetIsManuallyClosed(bool closed);
    // QuickBooks' word; no request carries it.
    bool IsFullyReceived() const noexcept { return is_fully_received_; }
    void SetIsFullyReceived(bool received) { Change(&PurchaseOrder::is_fully_received_, received); }

    // The total of the item lines (QuickBooks' after a parse, until a line
    // amount changes).
    Amount TotalAmount() const noexcept { return total_; }
    Amount TotalAmountInHomeCurrency() const noexcept { return total_in_home_currency_; }

    // The order's own addresses; changes made through them count for
    // ObjectState.
    const std::shared_ptr<Address>& VendorAddress() const noexcept { return vendor_address_; }
    const std::shared_ptr<Address>& ShipTo() const noexcept { return ship_to_; }

    // Owner id "0" and the order's type at every read.
    std::shared_ptr<DataExtensions> CustomFields() { return custom_fields_.CustomFields(); }
    // Stores the changed public values of the header and of every line.
    void CommitCustomFields();

    // The stored state; Clean reads Dirty while an address or a loaded line
    // changed.
    ywEnumObjectState ObjectState() const override;

    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return custom_fields_.CustomFields(); }

protected:
    // A vendor brings its terms (when it has some) and its address.
    void OnVendorChanged(quadrel::Vendor& vendor) override;
    // Terms set give the due date.
    void OnTermsChanged() override;
    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    // The addresses of a parsed order are stored ones, also when the record
    // had none; IsManuallyClosed travels again only once set anew.
    void AfterParse() override;
    void SetAsideLineValues() override { set_aside_.Edit() = item_lines_.SetAsideCustomFields(); }
    void RestoreLineValues() override { item_lines_.RestoreCustomFields(set_aside_.Get()); }

private:
    // Purchase orders have no expense lines.
    using PurchaseFormBase::ExpenseLines;
    // Nor a payables account or an open amount.
    using PurchaseFormBase::APAccount;
    using PurchaseFormBase::SetAPAccount;
    using PurchaseFormBase::OpenAmount;

    static bool ManuallyClosedSet(const PurchaseOrder& order, Body) { return order.is_manually_closed_set_; }
    static bool MultiLocationOn(const PurchaseOrder&, Body);

    std::shared_ptr<yxListObjectRef> class_ = yxListObjectRef::Make(ywListClasses);
    std::shared_ptr<yxListObjectRef> ship_to_entity_ = yxListObjectRef::Make(ywListEntity);
    std::shared_ptr<yxListObjectRef> ship_method_ = yxListObjectRef::Make(ywListShipMethods);
    std::shared_ptr<yxListObjectRef> template_ = yxListObjectRef::Make(ywListTemplates);
    std::shared_ptr<yxListObjectRef> inventory_site_ = yxListObjectRef::Make(ywListInventorySites);
    OleDate due_date_, expected_date_;
    std::string fob_, vendor_message_, other1_, other2_;
    Amount total_in_home_currency_;
    bool is_to_be_printed_ = false;
    bool is_to_be_emailed_ = false;
    bool is_manually_closed_ = false;
    bool is_manually_closed_set_ = false;
    bool is_fully_received_ = false;
    std::shared_ptr<Address> vendor_address_ = std::make_shared<Address>();
    std::shared_ptr<Address> ship_to_ = std::make_shared<Address>();

    TxnLineSet* sets_[1];
    Boxed<ItemLineSet::SetAside> set_aside_;  // made by the first commit of the form alone
};

// The values of a new purchase order: only those given are set, so a due
// date not given leaves the one the vendor's terms gave. An address
// any of whose seven parts is given (and not empty) takes all seven, the
// others empty.
struct NewPurchaseOrder {
    std::optional<std::string> Vendor{}, Class{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> RefNumber{}, ShipToEntity{}, ShipMethod{};
    std::optional<OleDate> DueDate{}, ExpectedDate{};
    std::optional<std::string> VendorMessage{}, Memo{}, Terms{}, FOB{};
    std::optional<bool> IsToBePrinted{};
    std::optional<std::string> VendorAddressLine1{}, VendorAddressLine2{}, VendorAddressLine3{},
        VendorAddressCity{}, VendorAddressState{}, VendorAddressPostalCode{}, VendorAddressCountry{};
    std::optional<std::string> ShippingAddressLine1{}, ShippingAddressLine2{}, ShippingAddressLine3{},
        ShippingAddressCity{}, ShippingAddressState{}, ShippingAddressPostalCode{}, ShippingAddressCountry{};
    std::optional<std::string> InventorySite{};
};

class PurchaseOrders final : public TxnCollection<PurchaseOrder> {
public:
    // A new order (master collection only: 0x800403FD) that ships to a copy
    // of the company's address, then, in this order: the vendor (when not
    // empty: its terms and address come along), class, transaction date
    // (today when none is given), reference number (when not empty), ship-to
    // entity (its address comes along), ship method, due and expected dates,
    // vendor message, memo, terms (the due date follows), FOB, printing, the
    // two addresses and the inventory site. New and unkeyed; a refused value
    // raises and nothing is added.
    Pointer Add(const NewPurchaseOrder& values = {});

    // From qbXML 3.0 (0x800403ED below, the flag unchanged).
    void SetIncludeLinkedTxns(bool include);

    // Whether a commit of one order has QuickBooks number it, through its
    // older processor (opened once for the session when this is set on,
    // above qbXML 2.1; at 2.1 or below it stays off). A first pass that
    // QuickBooks refuses is followed by no second.
    bool AutoGeneratePONumbers() const noexcept { return AutoNumbering(); }
    void SetAutoGeneratePONumbers(bool on) { SetAutoNumbering(on); }

private:
    // QuickBooks voids no purchase order.
    using TxnCollectionBase::Void;
};

}  // namespace quadrel

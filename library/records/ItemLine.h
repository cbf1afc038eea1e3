// One item line of a transaction: an item with its quantity, rate, amount
// and description and the references that qualify it (class, customer or
// job, sales tax code, tax code, unit of measure, inventory site).
//
// What a line allows, how its item fills it and how its amount is reckoned
// depend on the object type of the transaction that owns it (its owner
// type). A line whose item is a group item owns a second line list, its
// GroupLines, with one member line per component of the group. Lines are
// made only by their txnItemLines; they tell the owner of their changes
// through the owner's event relay. ItemLineFormats.cpp holds the parser
// and the request forms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "library/engine/ListEngineTypes.h"
#include "library/engine/ListRefs.h"
#include "library/engine/TxnEventSink.h"
#include "library/framework/Amount.h"
#include "library/framework/Boxed.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "library/framework/SharedText.h"
#include "library/framework/ShortText.h"
#include "library/framework/OleDate.h"
#include "library/records/LineSupport.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;
class yxItem;
class yxListObjectRef;
class txnItemLines;
class DataExtensions;

// The ten grid columns of an item line.
enum ywEnumFldTxn : std::int32_t {
    ywFldTxnItem = 1,
    ywFldTxnQuantity = 2,
    ywFldTxnDescription = 3,
    ywFldTxnCost = 4,
    ywFldTxnServiceDate = 5,
    ywFldTxnClass = 6,
    ywFldTxnAmount = 7,
    ywFldTxnTax = 8,
    ywFldTxnMarkup = 9,
    ywFldTxnCustomer = 10,
};

class txnItemLine {
public:
    static constexpr std::string_view kClassName = "txnItemLine";

    txnItemLine();
    ~txnItemLine();
    // A line is reached through its shared pointer only: it knows its
    // place in the block its list made it in.
    txnItemLine(const txnItemLine&) = delete;
    txnItemLine& operator=(const txnItemLine&) = delete;

    // Invoices and sales receipts only; the account must exist and post.
    void SetOverrideAccount(std::string full_name);
    const std::string& OverrideAccount() const;
    const std::string& TaxCode() const;
    // Non-US editions only.
    void SetTaxCode(std::string full_name);
    std::shared_ptr<DataExtensions> CustomFields();
    const std::string& LinkedTxnId() const noexcept { return extras_.Get().link.txn_id; }
    void SetLinkedTxnId(std::string id);
    const std::string& LinkedTxnLineId() const noexcept { return extras_.Get().link.txn_line_id; }
    void SetLinkedTxnLineId(std::string id);
    // From qbXML 6.0.
    const std::string& Other1() const noexcept { return extras_.Get().rare.other1; }
    void SetOther1(std::string text);
    const std::string& Other2() const noexcept { return extras_.Get().rare.other2; }
    void SetOther2(std::string text);
    // From qbXML 2.0; purchase lines only.
    std::int32_t BillableStatus() const;
    void SetBillableStatus(std::int32_t status);
    std::string_view TxnLineId() const noexcept { return txn_line_id_.View(); }
    const UserDataValue& UserData() const noexcept { return extras_.Get().user_data; }
    void SetUserData(UserDataValue value) { extras_.Edit().user_data = std::move(value); }
    ywEnumObjectState ObjectState() const noexcept { return static_cast<ywEnumObjectState>(v_.state); }
    // The item the line's item reference resolves to, or null.
    std::shared_ptr<yxItem> ItemObject() const;
    std::shared_ptr<yxErrors> Errors();
    bool IsGroup() const noexcept { return v_.is_group; }
    bool CostIsPercent() const noexcept { return v_.cost_is_percent; }
    void SetCostIsPercent(bool percent);
    Amount GetAmount() const noexcept { return v_.amount; }
    void SetAmount(Amount amount);
    const std::string& Description() const noexcept { return v_.description.Text(); }
    void SetDescription(std::string text);
    double Quantity() const noexcept { return v_.quantity; }
    void SetQuantity(double quantity);
    double Cost() const noexcept { return v_.cost; }
    void SetCost(double cost);
    // False for a line read from QuickBooks' answer without a quantity (a
    // discount, subtotal or description-only line; Quantity reads 1) or
    // without a rate or cost (a group, subtotal or description-only line;
    // Cost reads 0), until a setter gives it one.
    bool HasQuantity() const noexcept { return v_.quantity_held; }
    bool HasCost() const noexcept { return v_.cost_held; }
    const std::string& Class() const;
    void SetClass(std::string full_name);
    const std::string& UnitOfMeasure() const noexcept { return extras_.Get().rare.unit_of_measure; }
    void SetUnitOfMeasure(std::string unit);
    // From qbXML 7.0.
    const std::string& ManufacturerPartNumber() const noexcept { return extras_.Get().rare.manufacturer_part_number; }
    void SetManufacturerPartNumber(std::string number);
    // Purchase lines only; the customer or job must exist.
    void SetCustomer(std::string full_name);
    const std::string& Customer() const;
    // Fills the line from the item (a group item expands into GroupLines).
    // A refused item leaves the line as it was.
    void SetItem(std::string full_name);
    const std::string& Item() const;
    OleDate ServiceDate() const noexcept { return extras_.Get().rare.service_date; }
    void SetServiceDate(OleDate date);
    // 0, and Has... false, when the answer carried none.
    double ReceivedQuantity() const noexcept { return extras_.Get().rare.received_quantity.value_or(0); }
    bool HasReceivedQuantity() const noexcept { return extras_.Get().rare.received_quantity.has_value(); }
    const std::string& SalesTaxCode() const;
    void SetSalesTaxCode(std::string full_name);
    // Estimates only.
    bool MarkupIsPercent() const noexcept { return v_.markup_is_percent; }
    void SetMarkupIsPercent(bool percent);
    double Markup() const noexcept { return extras_.Get().rare.markup; }
    void SetMarkup(double markup);
    bool PrintItemsInGroup() const noexcept { return v_.print_items_in_group; }
    const std::shared_ptr<txnItemLines>& GroupLines() const {
        Members();
        return extras_.Get().group_lines;
    }
    bool IsTaxable() const noexcept { return v_.is_taxable; }
    // Sales orders only: the quantity invoiced, as QuickBooks holds it (0,
    // and HasInvoiced false, when the answer carried none).
    double Invoiced() const noexcept { return extras_.Get().rare.invoiced.value_or(0); }
    bool HasInvoiced() const noexcept { return extras_.Get().rare.invoiced.has_value(); }
    void SetInvoiced(Amount invoiced);
    // -1 when set, 0 when not; any non-zero value sets it.
    Amount IsManuallyClosed() const noexcept { return v_.is_manually_closed ? -Amount::FromWhole(1) : Amount{}; }
    void SetIsManuallyClosed(Amount value);
    // True for a member line of a group: a line of the group that is not
    // the group line itself (IsGroupHead).
    bool IsGroupMemberLine() const;
    // Grid editing (ItemLineGrid.cpp): whether a column may be edited, its
    // text, and the update of the line from an edited text through the
    // setters (true when the text differed from the column's text). A rate
    // text ending in "%" comes back without it.
    bool FieldCanBeUpdated(std::int32_t field) const;
    std::string FieldDisplayString(std::int32_t field) const;
    bool FieldUpdate(std::int32_t field, std::string& data);
    // Nothing to fetch again: a line holds only what its owner parsed.
    void Refresh() {}
    const std::string& InventorySiteRef() const;
    // Only with multi-location inventory from qbXML 10.0; ignored otherwise.
    void SetInventorySiteRef(std::string full_name);
    // The stock check's own event: the inventory item whose free stock is
    // short of the line's quantity.
    void SetInsufficientQuantityHandler(std::function<void(const std::shared_ptr<yxItem>&)> handler) {
        extras_.Edit().on_insufficient_quantity = std::move(handler);
    }

private:
    friend class txnItemLines;
    friend class ItemLineSet;
    friend class LineAccess;
    void SetOwnerType(std::int32_t object_type);
    std::int32_t OwnerType() const noexcept { return v_.owner_type; }
    // The relay of a line made alone, not by its list; a list's lines
    // report through the relay of the block the list made them in.
    void SetEventSink(std::shared_ptr<yxEventSink> sink) {
        extras_.Edit().sink = std::move(sink);
        v_.own_sink = true;
    }
    // The relay the line reports through; null for none.
    const std::shared_ptr<yxEventSink>& Sink() const noexcept;
    // The list's block maker gives each line its 1-based place in the
    // block (at most kMaxBlockPlace); 0 is a line made alone.
    static constexpr std::uint8_t kMaxBlockPlace = 16;
    void SetBlockPlace(std::uint8_t place) noexcept { v_.block_place = place; }
    void SetHeaderTaxCode(std::shared_ptr<yxListObjectRef> ref);
    void SetGroupFlag(bool flag);
    void SetAddingAsMember(bool flag) noexcept { v_.adding_as_member = flag; }
    void SetComputedAmount(Amount amount) noexcept { v_.amount = amount; }
    void SetGroupBaseQuantity(double quantity) { extras_.Edit().rare.group_base_quantity = quantity; }
    void ScaleToGroupQuantity(double quantity) noexcept {
        v_.quantity = extras_.Get().rare.group_base_quantity * quantity;
    }
    void ReadItemLine(platform::XmlNode node);
    // The company settings the request forms follow, read once per body
    // (the unit-of-measure answer asks QuickBooks), and the version the
    // body is gated at (the builder's).
    struct WriteContext {
        Amount version;
        bool units_on = false;               // qbXML 7.0 and units of measure in use
        bool sites_on = false;               // qbXML 10.0 and multi-location inventory
        bool default_item_sales_tax = false;  // the company names a default tax item
        static WriteContext Current(const xmlBldr& builder);
    };
    void WriteItemLine(xmlBldr& builder, bool as_ret, bool as_mod) {
        WriteItemLine(builder, as_ret, as_mod, WriteContext::Current(builder));
    }
    void WriteItemLine(xmlBldr& builder, bool as_ret, bool as_mod, const WriteContext& context);
    bool ValidateLine();

    // The FullName of a line reference; none reads as empty.
    static const std::string& NameOf(const std::shared_ptr<yxListObjectRef>& ref) noexcept;
    static const std::string& NameOf(const HeldRef& ref) noexcept;
    // What owns the load's references the line holds by address: the pool
    // its block keeps (RefPool); none for a line made alone.
    const std::shared_ptr<const void>& RefPool() const noexcept;

    // What few lines carry: the service date, units, the Other texts, the
    // values of purchase orders, groups, estimates and sales orders, and the
    // rare references.
    struct RareValues {
        OleDate service_date;
        std::optional<double> received_quantity;
        double group_base_quantity = 0;
        double markup = 0;
        std::optional<double> invoiced;
        std::string unit_of_measure, manufacturer_part_number, other1, other2;
        std::shared_ptr<yxListObjectRef> customer_ref;      // purchase lines
        std::shared_ptr<yxListObjectRef> tax_code_ref;      // non-US editions
        std::shared_ptr<yxListObjectRef> override_account;  // none until its setter runs
        std::shared_ptr<yxListObjectRef> inventory_site;    // none without multi-location inventory
    };
    // The transaction line a line is linked to.
    struct LinkToTxn {
        std::string txn_id, txn_line_id;
    };
    // What a line holds only once it is asked for, linked or given: the
    // rare values, the link, the stock check's handler, a group's member
    // lines, the custom-field values, the errors of its check, the caller's
    // UserData and the header's sales tax code (handed down by the owner's
    // setter; a parsed line has none). A query loads thousands of lines that
    // have none of them, so they take one pointer until one is made.
    struct Extras {
        RareValues rare;  // a refused item leaves them as they were, as it does the Values
        LinkToTxn link;
        UserDataValue user_data;
        std::shared_ptr<yxListObjectRef> header_tax_code;
        std::function<void(const std::shared_ptr<yxItem>&)> on_insufficient_quantity;
        std::shared_ptr<txnItemLines> group_lines;
        std::shared_ptr<DataExtensions> custom_fields;
        std::shared_ptr<yxErrors> errors;
        std::shared_ptr<yxEventSink> sink;  // SetEventSink's
    };

    // Everything a refused item must leave as it was (with the extras' rare
    // values), and the owner's type, which no item changes. A loaded query holds one line object per line,
    // so the fields are laid out without gaps and the flags take a bit each.
    struct Values {
        double quantity = 1;
        double cost = 0;
        Amount amount;
        SharedText description;  // an item's description, repeated on every line of the item
        // None until a parse or a setter gives one a value; a parse holds
        // the load's shared ones by address, the block keeping their pool.
        HeldRef class_ref, item_ref, sales_tax_code_ref;
        std::int32_t billable_status = 0;
        std::uint8_t owner_type = 0;  // a ywEnumListObjectType (all below 256)
        std::uint8_t block_place = 0;  // SetBlockPlace's; the same for every value a line takes
        std::uint16_t state : 2 = ywObjectStateNew;  // a ywEnumObjectState
        bool quantity_set : 1 = false;
        bool quantity_held : 1 = true;  // HasQuantity
        bool cost_held : 1 = true;      // HasCost
        bool cost_is_percent : 1 = false;
        bool print_items_in_group : 1 = false;
        bool is_taxable : 1 = false;
        bool sales_tax_code_set : 1 = false;  // the SalesTaxCode setter ran
        bool adding_as_member : 1 = false;
        bool markup_is_percent : 1 = false;
        bool is_manually_closed : 1 = false;
        bool is_group : 1 = false;
        bool own_sink : 1 = false;  // SetEventSink ran: the relay is the extras'
    };

    void MarkDirty(bool restricted);
    // The owner's row of the line owners; a setter whose field the owner's
    // forms lack refuses the value (an owner never given raises first).
    LineOwner Owner() const noexcept { return LineOwnerOf(v_.owner_type); }
    void CheckOwnerKnown() const;
    void CheckOwnerRule(bool LineOwner::*rule) const;
    bool IsPurchaseSide() const;
    bool QueryHeaderTaxItem(const std::string& name);
    void FillFromItem(const std::shared_ptr<yxItem>& item, std::shared_ptr<yxListObjectRef> ref);
    void ExpandGroup(const std::shared_ptr<yxItem>& item, std::shared_ptr<yxListObjectRef> ref);
    void RecalculateAmount();
    void ApplyDefaultSalesTaxCode();
    void CheckInventoryQuantity();
    std::int32_t ResolvedItemType() const;
    // The group line itself, not one of its members: a line of a group
    // whose item is a group item, or, when its item cannot be looked up
    // (not in the company's item list), the one that holds member lines.
    bool IsGroupHead() const;
    void WriteGroupContent(xmlBldr& b, bool as_ret, const WriteContext& context);
    void WriteLineContent(xmlBldr& b, bool as_ret, const WriteContext& context);

    txnItemLines& Members() const;
    // True when the line holds member lines (it makes no list to ask).
    bool HasMembers() const noexcept;

    // The header's sales tax code the owner handed down; null for none.
    const std::shared_ptr<yxListObjectRef>& HeaderTaxCode() const noexcept { return extras_.Get().header_tax_code; }

    Values v_;
    ShortText txn_line_id_;  // in place: a line's id is seldom longer than a dozen characters
    mutable Boxed<Extras> extras_;
};

}  // namespace quadrel

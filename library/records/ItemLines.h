// The ordered item lines of one transaction, or the member lines of one
// group line: the list makes lines with its owner's settings, takes the
// owner's parsed line elements, writes every line into the owner's request
// body, reports its state over its lines and computes the transaction's
// line total and taxable total by item type (subtotals, percentage charges,
// discounts, payments, sales-tax items and groups), writing the computed
// amounts back into those lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library/engine/TxnEventSink.h"
#include "library/framework/Amount.h"
#include "library/framework/Boxed.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "library/framework/OleDate.h"
#include "library/records/ItemLine.h"
#include "library/records/LineList.h"
#include "library/records/LineSupport.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class txnItemLines {
public:
    static constexpr std::string_view kClassName = "txnItemLines";
    using Entry = std::shared_ptr<txnItemLine>;

    // The stored state; a Clean list with a line that is not Clean reads Dirty.
    ywEnumObjectState ObjectState() const noexcept;
    std::shared_ptr<yxErrors> Errors();
    // The line total; keeps the taxable total and writes the computed
    // amounts of subtotal, percentage, discount, tax and group lines. A
    // group line totals its members by the same rules, each member of a
    // priced kind (service, inventory, non-inventory, other charge,
    // assembly, fixed asset) at its quantity times its cost.
    Amount Total();
    Amount TaxableTotal() const noexcept { return taxable_total_; }
    // A new line filled through its own setters (only the values given);
    // inserted before `before_index` (0 appends). A refused value adds
    // nothing. A group's member list refuses it (0x800407D0).
    Entry Add(std::string item = {}, double quantity = 0, std::string description = {}, std::string class_name = {},
              std::string customer = {}, std::string unit_of_measure = {}, OleDate service_date = {},
              std::string inventory_site = {}, std::int16_t before_index = 0);
    bool ItemExists(long position) const noexcept { return lines_.Exists(position); }
    const Entry& Item(long position) const { return lines_.Item(position); }
    long Count() const noexcept { return lines_.Count(); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    void Clear();
    void Remove(long position);

private:
    friend class ItemLineSet;
    friend class LineAccess;
    void SetOwnerType(std::int32_t object_type) noexcept { owner_type_ = object_type; }
    std::int32_t OwnerType() const noexcept { return owner_type_; }
    void SetEventSink(std::shared_ptr<yxEventSink> sink) { sink_ = std::move(sink); }
    void SetHeaderTaxCode(std::shared_ptr<yxListObjectRef> ref);
    void SetIsGroupMembers(bool flag) noexcept { is_group_members_ = flag; }
    void SetExpanding(bool flag) noexcept { expanding_ = flag; }
    // Owners call it with Clean after a parse; the state stays as the parse
    // left it (Clean with parsed lines, else as it was).
    void SetObjectState(ywEnumObjectState) noexcept {}
    void AddParsedLine(platform::XmlNode node, bool is_group = false);
    // Empties the list for the owner's parse: no guard, no event, the
    // state as it was.
    void ClearForParse() noexcept {
        lines_.Clear();
        parsed_block_.reset();
        parsed_taken_ = parsed_room_ = 0;
    }
    void WriteLines(xmlBldr& builder, bool as_ret, bool as_mod) const {
        WriteLines(builder, as_ret, as_mod, txnItemLine::WriteContext::Current(builder));
    }
    void WriteLines(xmlBldr& builder, bool as_ret, bool as_mod, const txnItemLine::WriteContext& context) const;

    friend class txnItemLine;  // a refused item puts its members back
    struct Snapshot {
        LineList<txnItemLine> lines;
        ywEnumObjectState state;
    };
    Snapshot Save() const { return {lines_, state_}; }
    void Restore(Snapshot s) {
        lines_ = std::move(s.lines);
        state_ = s.state;
    }
    // The walk behind Total: the running total, the taxable total, the
    // amount of the line counted last and the base of a following tax line.
    // What the lines reckoned so far come to: in all and taxable, the line
    // right above (a subtotal line too) in all and taxable, what a sales
    // tax line taxes, and the lines since the last subtotal line.
    struct Reckoning {
        Amount running, taxable, last, last_taxable, base, since, since_taxable;
    };
    Reckoning Reckon();
    void MarkDirty(bool restricted);
    void CheckGroupLock() const;
    bool IsPurchaseSide() const;

    // The lines a record brings are made together, in one block as large as
    // the record's count of elements named like its first line, up to
    // txnItemLine::kMaxBlockPlace (a query loads thousands of records of a
    // few lines each); every line keeps the block alive while it is held,
    // and reports through the relay the block holds. Lines added otherwise
    // are made one by one, each in a block of its own. NextParsedLine
    // answers the block's next line, making a block when none is left.
    Entry NextParsedLine(platform::XmlNode node);

    LineList<txnItemLine> lines_;
    Boxed<std::shared_ptr<yxErrors>> errors_;  // made by the first check or Add
    Boxed<std::shared_ptr<yxListObjectRef>> header_tax_code_;  // handed down by a header setter
    std::shared_ptr<yxEventSink> sink_;  // the owner's relay; none until the owner hands it down
    Amount taxable_total_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::int32_t owner_type_ = 0;
    std::shared_ptr<txnItemLine> parsed_block_;  // the block's first line; none once used up
    std::uint8_t parsed_taken_ = 0, parsed_room_ = 0;
    bool is_group_members_ = false;
    bool expanding_ = false;
};

}  // namespace quadrel

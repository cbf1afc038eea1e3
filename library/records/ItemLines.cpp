// The item-line list: adding, removing and parsing lines, the group lock of
// a group's member list, the aggregated state and the line total by item
// type.
#include "library/records/ItemLines.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <utility>

#include "library/engine/ListRefs.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/records/LineAccess.h"

namespace quadrel {
namespace {

std::string LineSource() { return "Quadrel:" + std::string(txnItemLines::kClassName); }

// What the lines of one block share, right ahead of the first: the relay
// of the list that made them and the pool of the load they were made in,
// whose references they hold by address. A line finds them from its place
// in the block, so that a query's thousands of lines hold no relay of
// their own nor an owner per reference.
struct LineBlockHead {
    std::shared_ptr<yxEventSink> sink;
    std::shared_ptr<const void> ref_pool;
};
static_assert(sizeof(LineBlockHead) % alignof(txnItemLine) == 0, "the lines follow the head without a gap");

// A block of N lines with its head, made in one allocation with its count.
// Each answers its first line.
template <std::size_t N>
struct LineBlock {
    explicit LineBlock(std::shared_ptr<yxEventSink> sink) : head{std::move(sink), CurrentRefPool()} {
        for (std::size_t i = 0; i < N; ++i) LineAccess::SetBlockPlace(lines[i], static_cast<std::uint8_t>(i + 1));
    }
    LineBlockHead head;
    std::array<txnItemLine, N> lines;
};
template <std::size_t N>
std::shared_ptr<txnItemLine> MakeBlockOf(std::shared_ptr<yxEventSink> sink) {
    auto block = std::make_shared<LineBlock<N>>(std::move(sink));
    assert(reinterpret_cast<const char*>(block->lines.data()) ==
           reinterpret_cast<const char*>(&block->head) + sizeof(LineBlockHead));
    return std::shared_ptr<txnItemLine>(block, block->lines.data());
}
template <std::size_t... N>
constexpr auto BlockMakers(std::index_sequence<N...>) {
    return std::array{&MakeBlockOf<N + 1>...};
}
constexpr auto kBlockMakers = BlockMakers(std::make_index_sequence<LineAccess::kMaxItemLineBlockPlace>{});

// `count` lines (1 to kMaxBlockPlace) reporting through `sink`.
std::shared_ptr<txnItemLine> MakeLineBlock(std::size_t count, std::shared_ptr<yxEventSink> sink) {
    return kBlockMakers[count - 1](std::move(sink));
}

}  // namespace

namespace {
const LineBlockHead& HeadOf(const txnItemLine& line, std::uint8_t block_place) noexcept {
    const txnItemLine* const first = &line - (block_place - 1);
    return *reinterpret_cast<const LineBlockHead*>(reinterpret_cast<const char*>(first) - sizeof(LineBlockHead));
}
}  // namespace

const std::shared_ptr<yxEventSink>& txnItemLine::Sink() const noexcept {
    if (v_.own_sink || v_.block_place == 0) return extras_.Get().sink;
    return HeadOf(*this, v_.block_place).sink;
}

const std::shared_ptr<const void>& txnItemLine::RefPool() const noexcept {
    static const std::shared_ptr<const void> kNone;
    return v_.block_place == 0 ? kNone : HeadOf(*this, v_.block_place).ref_pool;
}

ywEnumObjectState txnItemLines::ObjectState() const noexcept {
    if (state_ != ywObjectStateClean) return state_;
    for (const Entry& line : lines_) {
        if (line->ObjectState() != ywObjectStateClean) return ywObjectStateDirty;
    }
    return ywObjectStateClean;
}

std::shared_ptr<yxErrors> txnItemLines::Errors() {
    if (!errors_.Get()) errors_.Edit() = std::make_shared<yxErrors>();
    return errors_.Get();
}

void txnItemLines::MarkDirty(bool restricted) {
    if (state_ == ywObjectStateNew) return;
    if (restricted && Session().SessionVersion <= Amount::FromWhole(2)) {
        Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
    }
    state_ = ywObjectStateDirty;
}

void txnItemLines::CheckGroupLock() const {
    if (is_group_members_ && !expanding_) Raise(ErrorId::GroupLineLocked, LineSource());
}

bool txnItemLines::IsPurchaseSide() const {
    if (IsPurchaseOwnerType(owner_type_)) return true;
    if (IsSalesOwnerType(owner_type_)) return false;
    RaiseLibraryError(kClassName, "Unknown Transaction Type");
}

void txnItemLines::SetHeaderTaxCode(std::shared_ptr<yxListObjectRef> ref) {
    if (ref || header_tax_code_.Get()) header_tax_code_.Edit() = std::move(ref);
    for (const Entry& line : lines_) line->SetHeaderTaxCode(header_tax_code_.Get());
}

txnItemLines::Entry txnItemLines::Add(std::string item, double quantity, std::string description,
                                      std::string class_name, std::string customer, std::string unit_of_measure,
                                      OleDate service_date, std::string inventory_site, std::int16_t before_index) {
    CheckGroupLock();
    Errors()->Clear();
    Entry line = MakeLineBlock(1, sink_);
    line->SetOwnerType(owner_type_);
    line->SetGroupFlag(is_group_members_);
    line->SetHeaderTaxCode(header_tax_code_.Get());
    line->SetAddingAsMember(expanding_);
    {
        // The owner hears of the new line once, below, when it is in.
        AmountChangeHold hold(sink_);
        if (!class_name.empty()) line->SetClass(std::move(class_name));
        if (!unit_of_measure.empty()) line->SetUnitOfMeasure(std::move(unit_of_measure));
        if (!inventory_site.empty()) line->SetInventorySiteRef(std::move(inventory_site));
        if (!customer.empty()) line->SetCustomer(std::move(customer));
        if (quantity != 0.0) line->SetQuantity(quantity);
        if (!item.empty()) {
            line->SetItem(std::move(item));
            // A group item starts the group at quantity 1; the quantity
            // given then scales its members.
            if (quantity != 0.0 && line->IsGroup() && !expanding_) line->SetQuantity(quantity);
        }
        if (!service_date.IsNone()) line->SetServiceDate(service_date);
        if (!description.empty()) line->SetDescription(std::move(description));
    }
    line->SetAddingAsMember(false);
    // A line a setter refused was never added, and left the list as it was.
    lines_.Insert(line, before_index);
    MarkDirty(false);
    if (!expanding_) RaiseTxnEvent(sink_, ywEventAmountChange);
    return line;
}

void txnItemLines::Remove(long position) {
    MarkDirty(true);
    CheckGroupLock();
    lines_.Remove(position);
    RaiseTxnEvent(sink_, ywEventAmountChange);
}

void txnItemLines::Clear() {
    MarkDirty(true);
    lines_.Clear();
}

// A parsed line, a group's too, tells the owner of its changes as a new one
// does; a group's member list has no relay, so its members tell nobody.
txnItemLines::Entry txnItemLines::NextParsedLine(platform::XmlNode node) {
    if (parsed_taken_ == parsed_room_) {
        const std::string_view name = node.BaseName();
        std::size_t count = 0;
        for (platform::XmlNode n = node; n && count < txnItemLine::kMaxBlockPlace; n = n.NextSibling()) {
            if (n.BaseName() == name) ++count;
        }
        parsed_block_ = MakeLineBlock(count, sink_);
        parsed_taken_ = 0;
        parsed_room_ = static_cast<std::uint8_t>(count);
        lines_.Reserve(static_cast<std::size_t>(lines_.Count()) + count);
    }
    Entry line(parsed_block_, parsed_block_.get() + parsed_taken_++);
    if (parsed_taken_ == parsed_room_) {
        parsed_block_.reset();
        parsed_taken_ = parsed_room_ = 0;
    }
    return line;
}

void txnItemLines::AddParsedLine(platform::XmlNode node, bool is_group) {
    Entry line = NextParsedLine(node);
    line->SetOwnerType(owner_type_);
    line->SetGroupFlag(is_group);
    line->ReadItemLine(node);
    state_ = ywObjectStateClean;
    lines_.Insert(std::move(line), 0);
}

void txnItemLines::WriteLines(xmlBldr& builder, bool as_ret, bool as_mod,
                              const txnItemLine::WriteContext& context) const {
    for (const Entry& line : lines_) line->WriteItemLine(builder, as_ret, as_mod, context);
}

Amount txnItemLines::Total() {
    const Reckoning totals = Reckon();
    taxable_total_ = totals.taxable;
    return totals.running;
}

txnItemLines::Reckoning txnItemLines::Reckon() {
    Reckoning r;
    for (const Entry& line : lines_) {
        const std::shared_ptr<yxItem> item = line->ItemObject();
        if (!item) continue;
        const std::int32_t item_type = item->ItemType();
        if (!IsCatalogueItemType(item_type)) RaiseLibraryError(kClassName, "Unknown item type");
        // A group's member of a priced kind follows the group's quantity.
        const bool priced = item_type == qbItemService || item_type == qbItemInventory ||
                            item_type == qbItemNonInventory || item_type == qbItemOtherCharge ||
                            item_type == qbItemAssembly || item_type == qbItemFixedAsset;
        if (is_group_members_ && priced) {
            line->SetComputedAmount(Amount::FromDouble(static_cast<double>(line->Quantity()) * line->Cost()));
        }
        switch (item_type) {
            case qbItemService: case qbItemNonInventory: case qbItemOtherCharge:
                if (!IsPurchaseSide() && item->SalesCostIsPercent()) {
                    line->SetComputedAmount(Amount::FromDouble(r.last.ToDouble() * line->Cost() / 100.0));
                }
                [[fallthrough]];
            case qbItemInventory: case qbItemAssembly: case qbItemFixedAsset:
                r.last = line->GetAmount();
                r.running += r.last;
                if (line->IsTaxable()) {
                    r.taxable += r.last;
                    r.base = r.last;
                    r.last_taxable = r.last;
                } else {
                    r.base = Amount{};
                    r.last_taxable = Amount{};
                }
                r.since += r.last;
                r.since_taxable += r.last_taxable;
                break;
            case qbItemSubtotal:
                // The lines since the last subtotal line, as QuickBooks
                // reckons it, not every line above; itself adds nothing.
                line->SetComputedAmount(r.since);
                r.base = r.since;
                r.last = r.since;
                r.last_taxable = r.since_taxable;
                r.since = Amount{};
                r.since_taxable = Amount{};
                break;
            case qbItemGroup: {
                // Every member counts by the rules of its own kind; the
                // group adds up to what its members do.
                const Reckoning group = line->GroupLines()->Reckon();
                line->SetComputedAmount(group.running);
                r.running += group.running;
                r.taxable += group.taxable;
                // A group without members leaves the base as it was.
                if (line->GroupLines()->Count() > 0) r.base = group.base;
                r.last = group.running;
                r.last_taxable = group.taxable;
                r.since += group.running;
                r.since_taxable += group.taxable;
                break;
            }
            case qbItemDiscount: {
                // A percentage is off the line right above, a flat amount off
                // every line above; a taxable discount takes off the taxable
                // part of what it applies to, in proportion.
                const bool percent = line->CostIsPercent();
                const Amount discount = percent ? Amount::FromDouble(-(r.last.ToDouble() * line->Cost() / 100.0))
                                                : -Amount::FromDouble(line->Cost());
                line->SetComputedAmount(discount);
                const Amount whole = percent ? r.last : r.running;
                const Amount taxed = percent ? r.last_taxable : r.taxable;
                Amount taxable;
                if (line->IsTaxable() && !whole.IsZero()) {
                    taxable = Amount::FromDouble(discount.ToDouble() * taxed.ToDouble() / whole.ToDouble());
                }
                r.taxable += taxable;
                r.base += taxable;
                r.running += discount;
                r.since += discount;
                r.since_taxable += taxable;
                r.last = discount;
                r.last_taxable = taxable;
                break;
            }
            case qbItemPayment:
                r.last = -line->GetAmount();
                r.last_taxable = Amount{};
                r.running += r.last;
                r.since += r.last;
                break;
            case qbItemSalesTax:
                if (line->CostIsPercent()) {
                    const auto tax = std::dynamic_pointer_cast<yxItemTax>(item);
                    const double rate = tax ? tax->TaxRate().ToDouble() : 0;
                    line->SetComputedAmount(Amount::FromDouble(r.base.ToDouble() * rate / 100.0));
                }
                r.last = line->GetAmount();
                r.last_taxable = Amount{};
                r.running += r.last;
                r.since += r.last;
                break;
            case qbItemSalesTaxGroup: {
                const auto tax = std::dynamic_pointer_cast<yxItemTax>(item);
                line->SetComputedAmount(tax ? tax->CalculateTax(r.base) : Amount{});
                r.last = line->GetAmount();
                r.last_taxable = Amount{};
                r.running += r.last;
                r.since += r.last;
                break;
            }
            default:
                break;
        }
    }
    return r;
}

}  // namespace quadrel

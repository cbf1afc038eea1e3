// The sales-tax group item: its field table, rates and checks.
#include "library/items/ItemSalesTaxGroup.h"

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/items/ItemAccess.h"
#include "library/items/ItemSalesTax.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

// The member item of a line, as `T`; a member that cannot be found or is of
// another kind stops the computation.
template <class T>
std::shared_ptr<T> MemberAs(const itemGroupLine& line, std::string_view wanted) {
    auto member = std::dynamic_pointer_cast<T>(line.ItemRef()->Object());
    if (!member) {
        RaiseLibraryError("ItemSalesTaxGroup", "The member " + line.Item() + " is not a " + std::string(wanted));
    }
    return member;
}

}  // namespace

// "ItemSalesTaxRef": one member per element, by FullName, quantity 1.
struct SalesTaxGroupRows {
    static void Read(ItemSalesTaxGroup& group, platform::XmlNode child) {
        auto line = std::make_shared<itemGroupLine>();
        ItemAccess::StoreQuantity(*line, 1);
        ListRefAccess::SetFullName(*line->ItemRef(), child.Child("FullName").Text());
        ItemAccess::AppendLine(*group.lines_, std::move(line));
    }
    static void Write(const ItemSalesTaxGroup& group, xmlBldr& builder, std::string_view element, Body) {
        for (const auto& line : *group.lines_) {
            builder.OpenAggregateOnly(element);
            builder.CreateElement("FullName", line->Item());
            builder.EndAggregate(element);
        }
    }
    static constexpr FieldCodec<ItemSalesTaxGroup> kMembers{&Read, &Write};
};

ItemSalesTaxGroup::ItemSalesTaxGroup() { lines_->SetOwnerGuard(GuardOnThis(FieldGuard::NewOnly())); }

ItemSalesTaxGroup::~ItemSalesTaxGroup() { lines_->SetOwnerGuard(nullptr); }

std::span<const Field<ItemSalesTaxGroup>> ItemSalesTaxGroup::Fields() {
    using I = ItemSalesTaxGroup;
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        NameRow<I>(),
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kRecord | kAdd, .ret_flag = FlagText::TrueFalse},
        {.element = "ItemDesc", .slot = &I::description_, .bodies = kRecord | kAdd, .setter = FieldGuard::NewOnly()},
        {.element = "ItemSalesTaxRef", .slot = &SalesTaxGroupRows::kMembers, .bodies = kRecord | kAdd},
        UserDataRow<I>(),
        DataExtRow<I>(),
    };
    return kRows;
}

void ItemSalesTaxGroup::SetGroupLines(std::shared_ptr<itemGroupLines> lines) {
    GuardField(FieldGuard::NewOnly());
    if (!lines) lines = std::make_shared<itemGroupLines>();
    lines_->SetOwnerGuard(nullptr);
    lines_ = std::move(lines);
    lines_->SetOwnerGuard(GuardOnThis(FieldGuard::NewOnly()));
}

Amount ItemSalesTaxGroup::TaxRate() const {
    // Groups within groups are summed through; a group that comes back to
    // itself has no rate.
    thread_local int depth = 0;
    if (depth > 16) RaiseLibraryError("ItemSalesTaxGroup", "The sales tax group " + name_ + " contains itself");
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    Amount rate;
    for (const auto& line : *lines_) rate += MemberAs<yxItemTax>(*line, "sales tax item or group")->TaxRate();
    return rate;
}

Amount ItemSalesTaxGroup::CalculateTax(Amount amount) { return TaxAtRate(amount, TaxRate()); }

Amount ItemSalesTaxGroup::CalculateTaxByMember(Amount amount) {
    Amount tax;
    for (const auto& line : *lines_) {
        tax += HundredthOf(MultiplyAmounts(amount, MemberAs<ItemSalesTax>(*line, "sales tax item")->TaxRate()));
    }
    return tax;
}

bool ItemSalesTaxGroup::ContainsTax(std::string_view tax_code) {
    for (const auto& line : *lines_) {
        if (line->Item() == tax_code) return true;
    }
    return tax_code == name_;
}

// Every member at quantity 1, and at least one member: QuickBooks takes no
// group without one.
void ItemSalesTaxGroup::ValidateFields() {
    const auto errors = Errors();
    if (lines_->Count() == 0) errors->Add(ErrorId::SalesTaxGroupWithoutItems);
    for (const auto& line : *lines_) {
        if (line->Quantity() != 1) errors->Add(ErrorId::SalesTaxGroupQuantity, line->Item());
    }
}

}  // namespace quadrel

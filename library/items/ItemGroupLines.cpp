// The lines of group, assembly and sales-tax group items.
#include "library/items/ItemGroupLines.h"

#include <utility>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Convert.h"
#include "library/items/ItemKinds.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// --- itemGroupLine ----------------------------------------------------------------

itemGroupLine::itemGroupLine() : item_ref_(yxListObjectRef::Make(ywListItems)) {}

std::shared_ptr<yxErrors> itemGroupLine::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void itemGroupLine::MarkDirty() {
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, "itemGroupLine");
    if (owner_) owner_->BeforeChange();
}

void itemGroupLine::SetQuantity(double quantity) {
    MarkDirty();
    quantity_ = quantity;
}

const std::string& itemGroupLine::Item() const { return item_ref_->FullName(); }

void itemGroupLine::SetItem(std::string full_name) {
    MarkDirty();
    RenameRef(*item_ref_, std::move(full_name));
}

// --- itemGroupLines ----------------------------------------------------------------

itemGroupLines::itemGroupLines() : owner_(std::make_shared<GroupLinesOwner>()) {}

itemGroupLines::Line itemGroupLines::Add(double quantity, std::string item) {
    owner_->BeforeChange();
    auto line = std::make_shared<itemGroupLine>();
    line->SetQuantity(quantity);
    line->SetItem(std::move(item));
    line->SetOwner(owner_);
    lines_.push_back(line);
    return line;
}

const itemGroupLines::Line& itemGroupLines::Item(long position) const {
    if (!ItemExists(position)) {
        throw Error(platform_errors::kSubscriptOutOfRange, "itemGroupLines", "Subscript out of range");
    }
    return lines_[static_cast<std::size_t>(position - 1)];
}

void itemGroupLines::Remove(long position) {
    Item(position);
    owner_->BeforeChange();
    lines_.erase(lines_.begin() + (position - 1));
}

bool itemGroupLines::Validate(itemGroupLine& line) {
    line.Errors()->Clear();
    return true;
}

void itemGroupLines::WriteLine(const itemGroupLine& line, xmlBldr& builder, std::int32_t owner_item_type) {
    const bool assembly = owner_item_type == qbItemAssembly;
    const std::string_view aggregate = assembly ? "ItemInventoryAssemblyLine" : "ItemGroupLine";
    const std::string_view reference = assembly ? "ItemInventoryRef" : "ItemRef";
    builder.OpenAggregateOnly(aggregate);
    if (!line.Item().empty()) {
        builder.OpenAggregateOnly(reference);
        builder.CreateElement("FullName", line.Item());
        builder.EndAggregate(reference);
    }
    if (line.Quantity() != 0) builder.CreateElement("Quantity", FormatQbFixed5(line.Quantity()));
    builder.EndAggregate(aggregate);
}

itemGroupLines::Line itemGroupLines::ParseLine(platform::XmlNode node) {
    auto line = std::make_shared<itemGroupLine>();
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "Quantity") {
            line->StoreQuantity(ParseQbPercent(child.Text()));
        } else if (name == "ItemRef" || name == "ItemInventoryRef") {
            ListRefAccess::FromRefNode(*line->ItemRef(), child);
        } else {
            IgnoreUnknownField("itemGroupLines", std::string("Unknown Field: ").append(name));
        }
    }
    return line;
}

long itemGroupLines::AppendLine(Line line) {
    line->SetOwner(owner_);
    lines_.push_back(std::move(line));
    return Count();
}

void WriteClearLines(xmlBldr& builder) { builder.CreateElement("ClearItemsInGroup", "1"); }

void itemGroupLines::ClearLines() noexcept {
    lines_.clear();
    owner_->changed = false;
}

}  // namespace quadrel

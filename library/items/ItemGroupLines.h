// The lines of a composite item: which item, and how many of it.
//
// A group item (ItemGroupLine), an inventory assembly (its components,
// ItemInventoryAssemblyLine) and a sales-tax group (its member tax items,
// ItemSalesTaxRef) hold one itemGroupLines each: lines in the order they
// were added or read, reached by position from 1. Lines never hold their
// item; the item gives its collection a guard that the collection and its
// lines call before any change, so that a change to the lines of a stored
// item makes that item Dirty (or is refused where the item refuses changes).
// A parse of the item empties its lines first; the lines it reads are the
// item's as QuickBooks holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/ListEngine.h"
#include "library/engine/ListEngineTypes.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;
class yxListObjectRef;

// What the lines of one collection share with their item: the item's guard
// (empty once the item is gone) and whether anything changed since the
// item was read.
struct GroupLinesOwner {
    std::function<void()> guard;
    bool changed = false;

    void BeforeChange() {
        if (guard) guard();
        changed = true;
    }
};

class itemGroupLine {
public:
    itemGroupLine();

    // A line is New from its construction to its end.
    ywEnumObjectState ObjectState() const noexcept { return state_; }
    std::shared_ptr<yxErrors> Errors();
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }

    double Quantity() const noexcept { return quantity_; }
    void SetQuantity(double quantity);
    // The item's reference (list type 4) and its FullName.
    const std::shared_ptr<yxListObjectRef>& ItemRef() const noexcept { return item_ref_; }
    const std::string& Item() const;
    void SetItem(std::string full_name);

private:
    friend class itemGroupLines;
    friend class ItemAccess;
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    void SetOwner(std::shared_ptr<GroupLinesOwner> owner) { owner_ = std::move(owner); }
    void StoreQuantity(double quantity) noexcept { quantity_ = quantity; }

    void MarkDirty();

    double quantity_ = 0;
    std::shared_ptr<yxListObjectRef> item_ref_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
    UserDataValue user_data_;
    std::shared_ptr<GroupLinesOwner> owner_;
};

class itemGroupLines {
public:
    using Line = std::shared_ptr<itemGroupLine>;

    itemGroupLines();

    // A new line of `quantity` of the item `item` (its FullName), at the end.
    Line Add(double quantity, std::string item);
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    // The line at a 1-based position; the collection's error outside 1..Count.
    const Line& Item(long position) const;
    long Count() const noexcept { return static_cast<long>(lines_.size()); }
    void Remove(long position);
    // Empties the line's errors; lines have no checks of their own.
    bool Validate(itemGroupLine& line);

    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    template <class T, std::shared_ptr<itemGroupLines> T::*Lines, std::int32_t OwnerType>
    friend struct GroupLinesCodec;
    friend class ItemAssembly;
    friend class ItemGroup;
    friend class ItemSalesTaxGroup;
    friend class ItemAccess;
    // The line aggregate of an assembly owner (11): ItemInventoryAssemblyLine
    // with ItemInventoryRef; of any other owner: ItemGroupLine with ItemRef.
    // The item by FullName when it has one, the quantity when not 0.
    static void WriteLine(const itemGroupLine& line, xmlBldr& builder, std::int32_t owner_item_type);
    // A new line from a line aggregate of a response.
    static Line ParseLine(platform::XmlNode node);
    // Appends a line read from a response (no guard, no change); the Count.
    long AppendLine(Line line);
    // Empties the collection for a parse of its item.
    void ClearLines() noexcept;
    // The item's guard; none detaches the collection from its item.
    void SetOwnerGuard(std::function<void()> guard) { owner_->guard = std::move(guard); }
    // Whether lines were added, removed or changed since the item was read.
    bool Changed() const noexcept { return owner_->changed; }

    std::vector<Line> lines_;
    std::shared_ptr<GroupLinesOwner> owner_;
};

// <ClearItemsInGroup>1</ClearItemsInGroup>
void WriteClearLines(xmlBldr& builder);

// The field-table row codec of the lines an item class T keeps in `Lines`,
// written as the lines of an owner of item type `OwnerType`: read one line
// per element; write every line, or, in a modify that removed them all,
// "ClearItemsInGroup".
template <class T, std::shared_ptr<itemGroupLines> T::*Lines, std::int32_t OwnerType>
struct GroupLinesCodec {
    static void Read(T& item, platform::XmlNode child) { (item.*Lines)->AppendLine(itemGroupLines::ParseLine(child)); }
    static void Write(const T& item, xmlBldr& builder, std::string_view, Body body) {
        const itemGroupLines& lines = *(item.*Lines);
        if (body == kMod && lines.Count() == 0 && lines.Changed()) {
            WriteClearLines(builder);
            return;
        }
        for (const auto& line : lines) itemGroupLines::WriteLine(*line, builder, OwnerType);
    }
    static constexpr FieldCodec<T> kCodec{&Read, &Write};
};

}  // namespace quadrel

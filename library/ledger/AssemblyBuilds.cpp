// Assembly builds: the build's field table and item setter, and
// AssemblyBuilds.Add.
#include "library/ledger/AssemblyBuilds.h"

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefs.h"

namespace quadrel {
namespace {


}  // namespace

std::span<const Field<AssemblyBuild>> AssemblyBuild::Fields() {
    using B = AssemblyBuild;
    static constexpr FieldGuard kFlagged = FieldGuard::Flagged();
    static constexpr Field<B> kRows[] = {
        TxnIdRow<B>(),
        TimeCreatedRow<B>(),
        TimeModifiedRow<B>(),
        EditSequenceRow<B>(),
        // A build read from QuickBooks names its item by ListID.
        {.element = "ItemInventoryAssemblyRef", .slot = &B::item_, .bodies = kParse | kAdd, .ref_form = RefForm::ListID},
        {.element = "TxnDate", .slot = &B::txn_date_, .bodies = kParse | kAdd, .setter = kFlagged},
        {.element = "RefNumber", .slot = &B::ref_number_, .bodies = kParse | kAdd, .setter = kFlagged},
        {.element = "Memo", .slot = &B::memo_, .bodies = kParse | kAdd, .setter = kFlagged},
        {.element = "IsPending", .slot = &B::is_pending_, .bodies = kParse},
        {.element = "QuantityToBuild",
         .slot = &B::quantity_to_build_,
         .bodies = kParse | kAdd,
         .number_form = NumberForm::Fixed5,
         .setter = kFlagged},
        {"QuantityCanBuild", &B::quantity_can_build_, kParse},
        {"QuantityOnHand", &B::quantity_on_hand_, kParse},
        {"QuantityOnSalesOrder", &B::quantity_on_sales_order_, kParse},
        {"UserData", &B::user_data_, kParse},
    };
    return kRows;
}

AssemblyBuild::AssemblyBuild() : TxnObject(false) {
    // Requests always carry the number, an empty one too.
    MarkRefNumberSet();
}

void AssemblyBuild::SetItem(std::string_view full_name) {
    auto ref = yxListObjectRef::Make(ywListItems);
    RenameRef(*ref, std::string(full_name));
    const auto item = full_name.empty() ? nullptr : std::dynamic_pointer_cast<yxItem>(ResolveListRef(*ref));
    if (!item || item->ItemType() != qbItemAssembly) RaiseObjectError(ErrorId::ItemMissing);
    MarkDirty(true);
    // Named by FullName alone: the add body sends the name set.
    auto named = yxListObjectRef::Make(ywListItems);
    RenameRef(*named, std::string(full_name));
    item_ = std::move(named);
}

AssemblyBuilds::Pointer AssemblyBuilds::Add(const NewAssemblyBuild& values) {
    Pointer build = BeginAddTyped();
    if (!values.TxnDate.IsNone()) build->SetTxnDate(values.TxnDate);
    if (!values.Item.empty()) build->SetItem(values.Item);
    build->SetRefNumber(values.RefNumber);
    build->SetMemo(values.Memo);
    build->SetQuantityToBuild(values.QuantityToBuild);
    FinishAdd(build);
    return build;
}

}  // namespace quadrel

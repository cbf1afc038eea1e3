// Writing the report filters into a request and reading them back.
#include "library/reports/ReportFilters.h"

#include <string>

#include "library/framework/Errors.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

// Each filter keeps a pointer to its kind, not a copy, so these constants must outlive the filters
// built from them; namespace-scope constants do.
constexpr ReportListFilterKind kAccountFilter{"ReportAccountFilter", "AccountTypeFilter"};
constexpr ReportListFilterKind kEntityFilter{"ReportEntityFilter", "EntityTypeFilter"};
constexpr ReportListFilterKind kItemFilter{"ReportItemFilter", "ItemTypeFilter"};
// The empty type element is never compared with anything: the class filter derives straight from
// rptListFilter, whose ReadTypeElement answers false.
constexpr ReportListFilterKind kClassFilter{"ReportClassFilter", ""};

// The item types QuickBooks' item type filter has a name for.
struct ItemTypeName {
    std::int32_t item_type;
    std::string_view text;
};
// Searched in both directions, by code when writing and by text when reading back, so codes and
// texts must each stay unique. The codes have gaps: 5, 6 and 10 have no row.
constexpr ItemTypeName kItemTypeNames[] = {
    {1, "Service"}, {2, "Inventory"}, {3, "NonInventory"}, {4, "OtherCharge"}, {7, "Discount"},
    {8, "Payment"}, {9, "SalesTax"},  {11, "Assembly"},    {12, "FixedAsset"},
};

}  // namespace

// --- the list filters ------------------------------------------------------------------

void rptListFilter::Clear() {
    // The list objects are emptied in place rather than replaced, so a caller still holding the
    // pointer from ListIds or FullNames sees the emptied list.
    list_ids_->Clear();
    full_names_->Clear();
    with_children_ = false;
}

void rptListFilter::Write(xmlBldr& builder) const {
    if (list_ids_->Count() == 0 && full_names_->Count() == 0) return;
    // QuickBooks takes one form of a filter: names or ids, and with
    // children a single entry; a request holding more is refused whole.
    if (with_children_ && list_ids_->Count() + full_names_->Count() > 1) {
        // The sum counts both lists, so one name plus one id (1 + 1 = 2) with children ends here
        // and not at the mixed-forms error below.
        Raise(ErrorId::WithChildrenOneName, "Quadrel");
    }
    if (list_ids_->Count() > 0 && full_names_->Count() > 0) {
        RaiseLibraryError("rptFilters", "A report filter names its entries by full name or by ListID, not both");
    }
    // Opened after both checks, so a refused filter leaves the builder untouched. One of the two
    // lists is empty by now, so just one of the loops writes.
    builder.OpenAggregateOnly(kind_->request_element);
    for (const std::string& name : *full_names_) {
        builder.CreateElement(with_children_ ? "FullNameWithChildren" : "FullName", name);
    }
    for (const std::string& id : *list_ids_) {
        builder.CreateElement(with_children_ ? "ListIDWithChildren" : "ListID", id);
    }
    builder.EndAggregate(kind_->request_element);
}

void rptListFilter::FromDom(platform::XmlNode filter) {
    for (platform::XmlNode child : filter.ChildNodes()) {
        const std::string_view name = child.BaseName();
        const std::string text = child.Text();
        // The type element is offered first to the virtual hook; a filter without a type answers
        // false and the child is tried as an id or a name. Other elements are skipped.
        if (ReadTypeElement(name, text)) continue;
        if (name == "ListID") {
            list_ids_->Add(text);
        } else if (name == "FullName") {
            full_names_->Add(text);
        } else if (name == "ListIDWithChildren") {
            // The flag belongs to the whole filter, not to this entry: plain ids and names read
            // before or after it are also written with children from then on.
            with_children_ = true;
            list_ids_->Add(text);
        } else if (name == "FullNameWithChildren") {
            with_children_ = true;
            full_names_->Add(text);
        }
    }
}

void rptTypedListFilter::Clear() {
    rptListFilter::Clear();
    // Without this reset Selects would stay true and Write would still send the old type after the
    // lists were emptied.
    type_filter_ = 0;
}

void rptTypedListFilter::Write(xmlBldr& builder) const {
    // A type wins over ids and names: those stay in the lists unsent, and the base checks on them
    // are not run. Setting the type back to 0 brings them into the request again.
    if (type_filter_ == 0) {
        rptListFilter::Write(builder);
        return;
    }
    // Looked up before the aggregate is opened, so a code that raises leaves no half-written
    // element.
    const std::string text = TypeText(type_filter_);
    builder.OpenAggregateOnly(kind_->request_element);
    builder.CreateElement(kind_->type_element, text);
    builder.EndAggregate(kind_->request_element);
}

bool rptTypedListFilter::ReadTypeElement(std::string_view element, std::string_view text) {
    if (element != kind_->type_element) return false;
    type_filter_ = TypeCode(text);
    return true;
}

rptAccountFilter::rptAccountFilter() : rptTypedListFilter(kAccountFilter) {}
std::string rptAccountFilter::TypeText(std::int32_t code) const {
    return EnumCodeToXmlTag(code, yweReportAccountFilters);
}
std::int32_t rptAccountFilter::TypeCode(std::string_view text) const {
    return EnumStringToCode(text, yweReportAccountFilters);
}

rptEntityFilter::rptEntityFilter() : rptTypedListFilter(kEntityFilter) {}
std::string rptEntityFilter::TypeText(std::int32_t code) const { return EnumCodeToXmlTag(code, yweEntityType); }
std::int32_t rptEntityFilter::TypeCode(std::string_view text) const { return EnumStringToCode(text, yweEntityType); }

rptItemFilter::rptItemFilter() : rptTypedListFilter(kItemFilter) {}
std::string rptItemFilter::TypeText(std::int32_t code) const {
    for (const ItemTypeName& row : kItemTypeNames) {
        if (row.item_type == code) return std::string(row.text);
    }
    // Reached by a code without a row, such as 5. Code 0 does not get here from Write, which
    // treats it as no type.
    Raise(ErrorId::InvalidEnumValue);
}
std::int32_t rptItemFilter::TypeCode(std::string_view text) const {
    for (const ItemTypeName& row : kItemTypeNames) {
        if (row.text == text) return row.item_type;
    }
    // The comparison is exact, so "inventory" does not match "Inventory" and ends here.
    Raise(ErrorId::InvalidEnumString);
}

rptClassFilter::rptClassFilter() : rptListFilter(kClassFilter) {}

// --- transaction types -----------------------------------------------------------------

std::int32_t rptTxnTypeFilter::Item(long position) const {
    // Positions run from 1 to Count(), so an empty list refuses every position.
    if (position < 1 || position > Count()) {
        throw Error(platform_errors::kSubscriptOutOfRange, "rptTxnTypeFilter", "Subscript out of range");
    }
    return codes_[static_cast<std::size_t>(position - 1)];
}

void rptTxnTypeFilter::Remove(long position) {
    // Called for its range check alone; the code it returns is dropped. Erasing at a position
    // outside the vector would be undefined behaviour.
    Item(position);
    // Later codes move down one place: removing position 2 of three puts the third at position 2,
    // so a loop that removes several should run from the end.
    codes_.erase(codes_.begin() + (position - 1));
}

void rptTxnTypeFilter::FromDom(platform::XmlNode filter) {
    for (platform::XmlNode child : filter.ChildNodes()) {
        if (child.BaseName() == "TxnTypeFilter") codes_.push_back(EnumStringToCode(child.Text(), yweTxnType));
    }
}

void rptTxnTypeFilter::Write(xmlBldr& builder) const {
    if (codes_.empty()) return;
    // Every text first: a code outside the catalogue writes nothing.
    std::vector<std::string> texts;
    texts.reserve(codes_.size());
    for (std::int32_t code : codes_) texts.push_back(EnumCodeToXmlTag(code, yweTxnType));
    builder.OpenAggregateOnly("ReportTxnTypeFilter");
    for (const std::string& text : texts) builder.CreateElement("TxnTypeFilter", text);
    builder.EndAggregate("ReportTxnTypeFilter");
}

// --- the five filters --------------------------------------------------------------------

std::shared_ptr<rptAccountFilter> rptFilters::AccountFilter() {
    // Made on first use, and again after a null was set, so callers need no null check. The filter
    // is shared: changes through the returned pointer reach the report.
    if (!account_) account_ = std::make_shared<rptAccountFilter>();
    return account_;
}
std::shared_ptr<rptEntityFilter> rptFilters::EntityFilter() {
    if (!entity_) entity_ = std::make_shared<rptEntityFilter>();
    return entity_;
}
std::shared_ptr<rptItemFilter> rptFilters::ItemFilter() {
    if (!item_) item_ = std::make_shared<rptItemFilter>();
    return item_;
}
std::shared_ptr<rptTxnTypeFilter> rptFilters::TxnTypes() {
    if (!txn_types_) txn_types_ = std::make_shared<rptTxnTypeFilter>();
    return txn_types_;
}
std::shared_ptr<rptClassFilter> rptFilters::ClassFilter() {
    if (!class_) class_ = std::make_shared<rptClassFilter>();
    return class_;
}

void rptFilters::Clear() {
    // Going through the accessors creates a filter not yet made, so none of the five pointers is
    // null here. Existing filters are emptied in place, which their other holders also see.
    AccountFilter()->Clear();
    EntityFilter()->Clear();
    ItemFilter()->Clear();
    ClassFilter()->Clear();
    TxnTypes()->Clear();
}

}  // namespace quadrel

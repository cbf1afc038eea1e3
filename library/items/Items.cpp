// The item list: members, the kinds' classes, and the queries.
#include "library/items/Items.h"

#include <algorithm>
#include <utility>

#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/DataExtensionDefinition.h"

namespace quadrel {
namespace {

// A new object of the class of the kind `item_type`; none for no kind.
ListCollectionBase::MemberPtr NewItemOfKind(std::int32_t item_type) {
    switch (item_type) {
#define QUADREL_ITEM_KIND(type, cls, object_type, prefix, ret, del) \
    case type:                                                      \
        return std::make_shared<cls>();
#include "library/items/ItemKinds.def"
    }
    return nullptr;
}

// The query prefix of a kind: "Item" for every kind (0).
std::string_view QueryPrefix(std::int32_t item_type) {
    if (item_type == 0) return "Item";
    const ItemKind* kind = ItemKindOf(item_type);
    if (!kind) RaiseLibraryError("Items", "Bad type in GetByType");
    return kind->prefix;
}

std::string Request(std::string_view prefix) { return std::string(prefix) + "QueryRq"; }

}  // namespace

Items::Items() : ListCollectionBase(kDescriptor) {}

Items::~Items() = default;

// --- members ------------------------------------------------------------------------------

std::shared_ptr<yxItem> Items::Member(long position) const {
    return std::static_pointer_cast<ItemBase>(MemberStore().Item(position));
}

std::shared_ptr<yxItem> Items::Member(std::string_view key) const {
    return std::static_pointer_cast<ItemBase>(MemberStore().Item(key));
}

std::shared_ptr<ItemBase> Items::CastObject(const std::shared_ptr<yxItem>& item) const {
    if (!item || !ItemKindOf(item->ItemType())) return nullptr;
    return std::dynamic_pointer_cast<ItemBase>(item);
}

ListCollectionBase::MemberPtr Items::NewMemberObject() const {
    RaiseLibraryError("Items", "An item is made as the class of its kind");
}

ListCollectionBase::MemberPtr Items::NewMemberFor(platform::XmlNode record) {
    const ItemKind* kind = ItemKindOfRecord(record.BaseName());
    if (!kind) RaiseLibraryError("Items", "Unknown Item");
    return NewItemOfKind(kind->item_type);
}

std::int32_t Items::AddObject(std::shared_ptr<yxListObject> object) {
    auto item = std::dynamic_pointer_cast<ItemBase>(object);
    if (!item) Raise(ErrorId::NotAMember, "Item");
    return static_cast<std::int32_t>(AddKeyedMember(std::move(item)));
}

long Items::AddExisting(std::shared_ptr<yxListObject> item) {
    if (IsMasterCollection()) Raise(ErrorId::NotOnMasterCollection, "Item");
    Errors()->Clear();
    return AddObject(std::move(item));
}

std::vector<std::string> Items::CustomFieldNames() {
    if (!custom_field_names_read_) {
        const auto& root = Session().CompanyRoot;
        const auto definitions = root ? std::static_pointer_cast<DataExtensionDefinitions>(
                                            root->CollectionNamed("CustomFields"))
                                      : nullptr;
        if (definitions) {
            for (long position = 1; position <= definitions->Count(); ++position) {
                const auto assigned = definitions->AssignedObjectTypes(position);
                if (std::find(assigned.begin(), assigned.end(), kObjectTypeItem) != assigned.end()) {
                    custom_field_names_.push_back(definitions->Item(position)->Name());
                }
            }
        }
        custom_field_names_read_ = true;
    }
    return custom_field_names_;
}

// --- queries --------------------------------------------------------------------------------

long Items::QueryByActiveStatus(std::string_view status, std::int32_t item_type, long max_returned,
                                std::string_view mdb_path) {
    const std::string request = Request(QueryPrefix(item_type));
    Clear();
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregate(request, "requestID", "1");
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    if (WritesActiveStatus(status, request, std::string(kDescriptor.class_name), b.GateVersion())) {
        b.CreateElement("ActiveStatus", status);
    }
    b.AddDataExtTag(IncludeDataExtensions(), kObjectTypeItem);
    return SendFilterQuery({std::string(request), kDescriptor.mirror_table}, mdb_path);
}

long Items::GetAll(std::int32_t item_type, long max_returned, std::string_view mdb_path) {
    return QueryByActiveStatus("All", item_type, max_returned, mdb_path);
}

long Items::GetActive(std::int32_t item_type, long max_returned, std::string_view mdb_path) {
    return QueryByActiveStatus("ActiveOnly", item_type, max_returned, mdb_path);
}

std::shared_ptr<yxItem> Items::FetchItem(MemberPtr member) const {
    return std::static_pointer_cast<ItemBase>(std::move(member));
}

std::shared_ptr<yxItem> Items::GetByFullName(std::string_view full_name, std::string_view mdb_path) {
    return FetchItem(FetchByFullName(full_name, mdb_path));
}

std::shared_ptr<yxItem> Items::GetByListID(std::string_view list_id, std::string_view mdb_path) {
    return FetchItem(FetchByListID(list_id, mdb_path));
}

long Items::GetByListIDs(std::span<const std::string> list_ids, std::string_view mdb_path) {
    Errors()->Clear();
    if (list_ids.empty()) return 0;
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly("ItemQueryRq");
    for (const std::string& id : list_ids) b.CreateElement("ListID", id);
    b.AddDataExtTag(IncludeDataExtensions(), kObjectTypeItem);
    return SendFilterQuery({std::string("ItemQueryRq"), kDescriptor.mirror_table}, mdb_path);
}

long Items::GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned,
                           std::string_view mdb_path, std::int32_t item_type) {
    const std::string_view prefix = QueryPrefix(item_type);
    const std::string request = Request(prefix);
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly(request);
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    b.OpenAggregateOnly("NameRangeFilter");
    b.CreateElement("FromName", from_name);
    b.CreateElement("ToName", to_name);
    b.EndAggregate("NameRangeFilter");
    b.AddDataExtTag(IncludeDataExtensions(), kObjectTypeItem);
    return SendFilterQuery({std::string(request), prefix}, mdb_path);
}

long Items::GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned,
                           std::string_view mdb_path, std::int32_t item_type) {
    const std::string_view prefix = QueryPrefix(item_type);
    const std::string request = Request(prefix);
    const std::string criterion = EnumCodeToXmlTag(match_type, yweMatchType);
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly(request);
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    b.OpenAggregateOnly("NameFilter");
    b.CreateElement("MatchCriterion", criterion);
    b.CreateElement("Name", match);
    b.EndAggregate("NameFilter");
    b.AddDataExtTag(IncludeDataExtensions(), kObjectTypeItem);
    return SendFilterQuery({std::string(request), prefix}, mdb_path);
}

long Items::GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned, std::string_view mdb_path,
                          std::int32_t item_type) {
    const std::string request = Request(QueryPrefix(item_type));
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly(request);
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    if (WritesActiveStatus("All", request, std::string(kDescriptor.class_name), b.GateVersion())) {
        b.CreateElement("ActiveStatus", "All");
    }
    if (!from_date.IsNone()) b.CreateElement("FromModifiedDate", FormatQbDateTime(from_date));
    if (!to_date.IsNone()) b.CreateElement("ToModifiedDate", FormatQbDateTime(to_date));
    b.AddDataExtTag(IncludeDataExtensions(), kObjectTypeItem);
    return SendFilterQuery({std::string(request), kDescriptor.mirror_table}, mdb_path);
}

}  // namespace quadrel

// The field table of the Template record and the whole-list loading and
// lookups of the collection.
#include "library/lists/Templates.h"

#include <array>

#include "library/engine/EnumText.h"
#include "library/framework/LocaleDateText.h"

namespace quadrel {

// --- Template --------------------------------------------------------------------------

std::span<const Field<Template>> Template::Fields() {
    using T = Template;
    // The table has static storage because the caller gets a span into it; a local array would
    // leave that span dangling. The TemplateType row is marked for parsing alone, since a template
    // is read and never written.
    static constexpr std::array<Field<T>, 8> kRows = {{
        ListIDRow<T>(),
        TimeCreatedRow<T>(),
        TimeModifiedRow<T>(),
        EditSequenceRow<T>(),
        NameRow<T>(),
        IsActiveRow<T>(),
        {"TemplateType", &kEnumText<T, &T::applies_to_, yweTxnType, EnumForm{.unknown_reads_zero = true}>, kParse},
        UserDataRow<T>(),
    }};
    return kRows;
}

std::string Template::TimeCreated() const { return LocaleDateTimeText(time_created_); }
std::string Template::TimeModified() const { return LocaleDateTimeText(time_modified_); }

bool Template::Validate() {
    Errors()->Clear();
    return true;
}

// --- Templates -------------------------------------------------------------------------

long Templates::GetAll(std::string_view mdb_path) { return QueryWholeList(mdb_path); }

void Templates::LoadFromQueryRs(platform::XmlNode response) {
    // Dropping the old members first makes a second load replace the list instead of mixing with
    // it.
    Clear();
    for (platform::XmlNode record : response.ChildNodes()) {
        MemberPtr member = NewMemberFor(record);
        // The record is parsed before CollectionKey is asked for: a fresh member has no name yet
        // to be filed under.
        ListObjectAccess::ParseRet(*member, record);
        // QuickBooks keeps template names unique; should two come back, the
        // first one stays.
        if (!MemberStore().Contains(member->CollectionKey())) AddKeyedMember(std::move(member));
    }
}

// All four public lookups end here, each filling one argument. If both were filled, the name would
// decide and the ListID would be ignored.
ListCollectionBase::MemberPtr Templates::FindLoaded(std::string_view full_name, std::string_view list_id) {
    // This test stands before the load, so a lookup with nothing to look for never sends a query.
    if (full_name.empty() && list_id.empty()) return nullptr;
    // The count is the only mark of a loaded list. A load that brings nothing leaves it at 0, so
    // the next lookup asks QuickBooks again.
    if (Count() == 0) GetAll(std::string_view{});
    if (!full_name.empty()) {
        // The nothrow form reports a miss as a null pointer, which becomes an empty result below.
        const MemberPtr* held = MemberStore().Find(full_name, std::nothrow);
        return held ? *held : nullptr;
    }
    // The store is keyed by name, so a ListID has to be searched for member by member.
    for (const MemberPtr& member : MemberStore()) {
        if (member->ListID() == list_id) return member;
    }
    return nullptr;
}

std::shared_ptr<yxListObject> Templates::GetByFullName(std::string_view full_name) {
    return FindLoaded(full_name, {});
}

std::shared_ptr<yxListObject> Templates::GetByListID(std::string_view list_id) { return FindLoaded({}, list_id); }

Templates::Pointer Templates::GetByFullName(std::string_view full_name, std::string_view) {
    return std::static_pointer_cast<Template>(FindLoaded(full_name, {}));
}

Templates::Pointer Templates::GetByListID(std::string_view list_id, std::string_view) {
    return std::static_pointer_cast<Template>(FindLoaded({}, list_id));
}

// There is no return statement: the function relies on RefuseDelete raising, whatever the
// arguments are.
std::int32_t Templates::Delete(std::string_view, bool) {
    // No qbXML version names form templates among the lists a ListDelRq
    // deletes: QuickBooks would refuse the whole message.
    RefuseDelete("form templates");
}

}  // namespace quadrel

// The field table of the ToDo record, its check, and the collection's add,
// keys and done-status query.
#include "library/lists/ToDoList.h"

#include <array>
#include <limits>

#include "library/engine/ListEngine.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Errors.h"
#include "library/framework/Startup.h"

namespace quadrel {

// --- ToDo ------------------------------------------------------------------------------

std::span<const Field<ToDo>> ToDo::Fields() {
    using T = ToDo;
    constexpr FieldGuard kNewOnly = FieldGuard::NewOnly();
    static constexpr std::array<Field<T>, 10> kRows = {{
        {"ListID", &T::list_id_, kRecord},
        {"TimeCreated", &T::time_created_, kRecord},
        {"TimeModified", &T::time_modified_, kRecord},
        {"EditSequence", &T::edit_sequence_, kRecord},
        {"Name", &T::name_, kParse},
        {.element = "Notes", .slot = &T::notes_, .bodies = kRecord | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kNewOnly},
        {"IsActive", &T::is_active_, kRecord | kAdd},
        {.element = "IsDone", .slot = &T::is_done_, .bodies = kRecord | kAdd, .setter = kNewOnly},
        {.element = "ReminderDate", .slot = &T::reminder_date_, .bodies = kRecord | kAdd,
         .when = WriteWhen::NotEmpty, .setter = kNewOnly},
        {"UserData", &T::user_data_, kRecord},
    }};
    return kRows;
}

bool ToDo::Validate() {
    yxErrors& errors = *Errors();
    errors.Clear();
    if (ObjectState() == ywObjectStateClean) return true;
    if (notes_.empty()) {
        errors.Add(ErrorId::ToDoNotesRequired, "Notes");
    } else if (TextLength(notes_) > kDescriptor.name_limit) {
        errors.Add(kDescriptor.name_too_long, "Notes");
    }
    return errors.Count() == 0;
}

// --- ToDoList --------------------------------------------------------------------------

ToDoList::Pointer ToDoList::Add(std::string notes, bool is_active, bool is_done, OleDate reminder_date) {
    auto todo = std::make_shared<ToDo>();
    todo->SetNotes(std::move(notes));
    todo->SetIsDone(is_done);
    todo->SetReminderDate(reminder_date);
    AddMember(todo, {}, is_active, {});
    return todo;
}

void ToDoList::LoadFromQueryRs(platform::XmlNode response) {
    Clear();
    long position = 0;
    for (platform::XmlNode record : response.ChildNodes()) {
        auto todo = std::make_shared<ToDo>();
        ListObjectAccess::ParseRet(*todo, record);
        todo->key_ = std::to_string(++position) + "~";
        AddKeyedMember(std::move(todo));
    }
}

long ToDoList::GetByDoneStatus(std::int32_t done_status, long max_returned, std::string_view mdb_path) {
    Errors()->Clear();
    if (done_status < std::numeric_limits<std::int16_t>::min() ||
        done_status > std::numeric_limits<std::int16_t>::max()) {
        RaiseLibraryError("TypeCodes", "Unknown Code");
    }
    // The texts live beside the catalogue, not in it.
    const std::string text = DoneStatusEnum().ItemByCode(static_cast<std::int16_t>(done_status))->Description();
    const QueryTarget target = OwnQuery();
    BeginQuery(target, max_returned).CreateElement("DoneStatus", text);
    return SendFilterQuery(target, mdb_path);
}

std::shared_ptr<yxListObject> ToDoList::GetByFullName(std::string_view key) { return GetByFullName(key, {}); }

ToDoList::Pointer ToDoList::GetByFullName(std::string_view key, std::string_view) {
    if (key.empty()) return nullptr;
    Errors()->Clear();
    const MemberPtr* held = MemberStore().Find(key, std::nothrow);
    return held ? std::static_pointer_cast<ToDo>(*held) : nullptr;
}

}  // namespace quadrel

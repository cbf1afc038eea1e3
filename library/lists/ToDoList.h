// The to-do list: notes with a done flag and a reminder date. A to-do has
// no name of its own: its Name is its Notes, and its FullName is the Name
// element of its record, which QuickBooks does not send. Its key in the
// collection is given by the collection: a query loads the i-th record
// under "i~" ("1~", "2~", ...), while a to-do made by Add, or fetched by
// GetByListID, is filed without a key and is reached by position (and by
// its ListID through GetByListID). To-dos are added and deleted, never
// modified: their fields can be set only while they are New. Besides the
// list queries, GetByDoneStatus asks for the done, the open or all
// to-dos. References of list type 21 find the master under "ToDo".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/framework/OleDate.h"

namespace quadrel {

// qbEnumDoneStatus: the to-dos GetByDoneStatus asks for.
enum qbEnumDoneStatus : std::int32_t {
    qbDoneStatusAll = 1,
    qbDoneStatusDoneOnly = 2,
    qbDoneStatusNotDoneOnly = 3,
};

class ToDo final : public ListObject<ToDo> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "ToDo",
        .class_name = "ToDo",
        .collection_context = "ToDo",
        .object_context = "ToDo",
        .mirror_table = "ToDo",
        .registry_key = "ToDo",
        .object_type = ywObjectTypeToDo,
        .list_type = ywListToDo,
        .shape = ListShape::Flat,
        .name_limit = 4095,
        .name_too_long = ErrorId::ToDoNotesTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
        .add_clears_errors = true,
        .list_object_modify_writes_nothing = true,
    };
    static std::span<const Field<ToDo>> Fields();

    // The Notes.
    std::string Name() const override { return notes_; }
    // The Name element of the record; "" when it had none.
    std::string FullName() const override { return name_; }
    // The key the collection gave it ("" when it is filed without one).
    std::string CollectionKey() const override { return key_; }

    // Set only while the to-do is New (0x800403EA, source "ToDo", after).
    const std::string& Notes() const noexcept { return notes_; }
    void SetNotes(std::string notes) { Change(&ToDo::notes_, std::move(notes)); }
    bool IsDone() const noexcept { return is_done_; }
    void SetIsDone(bool done) { Change(&ToDo::is_done_, done); }
    // No date (0) is no reminder.
    OleDate ReminderDate() const noexcept { return reminder_date_; }
    void SetReminderDate(OleDate date) { Change(&ToDo::reminder_date_, date); }

    // Empties the errors; a Clean to-do passes; otherwise its Notes must
    // hold 1 to 4095 characters (0x800409C4, 0x800409C5 on field "Notes").
    bool Validate() override;

    // A to-do is never modified: the modify body is empty.
    std::int32_t XMLModify(xmlBldr&) override { return 0; }

private:
    friend class ToDoList;  // the loaders give the keys

    std::string key_;
    std::string notes_;
    bool is_done_ = false;
    OleDate reminder_date_;
};

class ToDoList final : public ListCollection<ToDo> {
public:
    // A new to-do filed without a key (master collection only:
    // 0x800403FD, source "ToDo"); the collection's errors are emptied
    // first. Nothing is checked or sent before Commit.
    Pointer Add(std::string notes = {}, bool is_active = true, bool is_done = false, OleDate reminder_date = {});

    // The to-dos of a done status (qbEnumDoneStatus); any other code raises
    // 0x800403EB "Unknown Code" (source "Quadrel: TypeCodes") before
    // anything is sent. The answer replaces the members (or goes to the
    // mirror); a refusal is recorded in Errors. Returns Count.
    long GetByDoneStatus(std::int32_t done_status, long max_returned = 0, std::string_view mdb_path = {});

    // The member held under that key ("2~"); QuickBooks looks to-dos up by
    // ListID only, so nothing is asked of it. None for an empty key.
    std::shared_ptr<yxListObject> GetByFullName(std::string_view key) override;
    Pointer GetByFullName(std::string_view key, std::string_view mdb_path);
    using ListCollection<ToDo>::GetByListID;

private:
    // Files the i-th record of an answer under "i~".
    void LoadFromQueryRs(platform::XmlNode response) override;
};

}  // namespace quadrel

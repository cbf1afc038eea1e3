// The collections a client registers, lists and removes its event
// subscriptions with: company-file events (UISubscriptions), menu
// extensions (UIExtensionSubscriptions) and data events
// (DataEventSubcriptions).
//
// The three are one collection told apart by a row of differences (the
// request names, the subscription type of a delete, the error texts,
// whether Add and Commit need the master collection, whether members are
// keyed, what a refused add leaves). Every request goes in the
// subscription envelope, which the transport hands to the request
// processor's subscription call: no QuickBooks session is needed. The
// subscriber is the id registered with QBConnection.RegisterEventGUID.
// Commit sends one add per New member, numbered by position, and matches
// each answer back; GetAll replaces the members by what QuickBooks holds
// for the subscriber; Delete removes the subscriber's subscriptions of the
// kind in QuickBooks. The connection object hands out one of each; only
// its data-event collection is the master collection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/reports/DataEventSubscription.h"
#include "library/reports/UIExtensionSubscription.h"
#include "library/reports/UISubscription.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// What a refused add leaves beyond 0x800403FA.
enum class SubscriptionRefusal {
    RaiseStatus,    // the status itself is raised once every answer is read (not for 3100)
    RecordOnly,     // nothing more
    RecordDetail,   // 0x800403F9 "Name" for 3100, else 0x800403E9 with the message
};

// The row of differences of one kind of subscription collection.
struct SubscriptionKind {
    std::string_view name;               // error source and field text: "UISubscription"
    std::string_view query_request;      // "UIEventSubscriptionQueryRq"
    std::string_view subscription_type;  // SubscriptionType of a delete: "UI"
    bool master_only;                    // Add and Commit only on the master collection
    bool keyed;                          // members filed under a key
    bool query_needs_subscriber;         // GetAll raises 0x80040B36 without a registered id
    bool refusal_field_is_key;           // 0x800403FA names the member's CollectionKey
    SubscriptionRefusal refusal;
};

class SubscriptionCollectionBase : public yxCollection {
public:
    using Record = std::shared_ptr<SubscriptionRecord>;

    ~SubscriptionCollectionBase() override;

    std::shared_ptr<yxErrors> Errors();
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view key) const { return members_.Contains(key); }
    long Count() const noexcept { return members_.Count(); }
    // Local only; nothing is sent.
    void Remove(long position) { members_.Remove(position); }
    void Remove(std::string_view key) { members_.Remove(key); }
    void Clear() noexcept { members_.Clear(); }

    // Removes every subscription of this kind the subscriber holds in
    // QuickBooks (the members stay). A refusal is filed in Errors and,
    // while ErrorMode is on, raised with its status. Returns the number of
    // errors.
    std::int32_t Delete();
    // Replaces the members by the subscriber's subscriptions of this kind in
    // QuickBooks; a refusal leaves its status in Errors. Returns Count.
    std::int32_t GetAll();
    // Sends an add for every New member; returns the number of errors.
    std::int32_t Commit2() { return CommitMembers(nullptr); }
    // Clears Errors and asks every member; true when none refused.
    bool Validate();

    bool IsMasterCollection() const override { return master_; }

protected:
    explicit SubscriptionCollectionBase(const SubscriptionKind& kind);
    void SetMasterCollection(bool master) override { master_ = master; }

    virtual Record MakeRecord() const = 0;
    // Adds a record made by Add (its fields set): the master check, the
    // key, the append.
    Record AddRecord(Record record);
    const Record& RecordAt(long position) const { return members_.Item(position); }
    const Record& RecordAt(std::string_view key) const { return members_.Item(key); }
    // Commit of every member (null) or of one.
    std::int32_t CommitMembers(const Record* member);

    // 0x800403FD from a collection that must be, and is not, the master.
    void RequireMaster() const;

private:
    void LoadFromQueryRs(platform::XmlNode response);
    long MemberIndex(const Record& member) const;
    bool AppendObjectRequest(SubscriptionRecord& member, long position);
    void ProcessCommitResponse(platform::XmlNode response, std::optional<Error>& raise_after);
    xmlBldr& Builder();

    const SubscriptionKind& kind_;
    platform::KeyedCollection<Record> members_;
    std::shared_ptr<yxErrors> errors_;
    std::unique_ptr<xmlBldr> builder_;
    bool master_ = false;
    std::int32_t key_counter_ = 0;
};

// The typed members of one kind.
template <class R>
class SubscriptionCollection : public SubscriptionCollectionBase {
public:
    // By 1-based position or by key; the collection's errors when absent.
    std::shared_ptr<R> Item(long position) const { return std::static_pointer_cast<R>(RecordAt(position)); }
    std::shared_ptr<R> Item(std::string_view key) const { return std::static_pointer_cast<R>(RecordAt(key)); }
    // The members in order.
    std::vector<std::shared_ptr<R>> Members() const {
        std::vector<std::shared_ptr<R>> out;
        for (long position = 1; position <= Count(); ++position) out.push_back(Item(position));
        return out;
    }
    std::int32_t Commit() { return Commit2(); }
    // Commits `member` alone; one that is not a member is filed as
    // 0x800403FE and nothing is sent.
    std::int32_t Commit(const std::shared_ptr<R>& member) {
        const Record record = member;
        return CommitMembers(&record);
    }

protected:
    using SubscriptionCollectionBase::SubscriptionCollectionBase;
    Record MakeRecord() const override { return std::make_shared<R>(); }
};

class UISubscriptions final : public SubscriptionCollection<UISubscription> {
public:
    UISubscriptions();
    // A new record for the application, with the subscriber id registered
    // now.
    std::shared_ptr<UISubscription> Add(std::string app_name, std::string prog_id = {});
};

class UIExtensionSubscriptions final : public SubscriptionCollection<UIExtensionSubscription> {
public:
    UIExtensionSubscriptions();
    // A new record for the application's entries in `menu` (qbMnuNames).
    std::shared_ptr<UIExtensionSubscription> Add(std::string app_name, std::int32_t menu, std::string prog_id = {});
    using SubscriptionCollectionBase::Delete;
    // The index is not used: every menu subscription of the subscriber goes.
    std::int32_t Delete(std::int16_t) { return Delete(); }
};

class DataEventSubcriptions final : public SubscriptionCollection<DataEventSubcription> {
public:
    DataEventSubcriptions();
    // A new record delivered always, keyed " 1", " 2", ... ; only on the
    // master collection (0x800403FD otherwise).
    std::shared_ptr<DataEventSubcription> Add(std::string app_name, std::string prog_id = {});
};

}  // namespace quadrel

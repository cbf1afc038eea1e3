// List references, child references, the registry and the reference
// routines.
#include "library/engine/ListRefs.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "library/engine/ListRefAccess.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Errors.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

// The catalogue key of a list type ("Customer" for 5).
const std::string& ListTypeKey(std::int32_t list_type) {
    if (list_type < INT16_MIN || list_type > INT16_MAX) RaiseLibraryError("TypeCodes", "Unknown Code");
    return CatalogueEnum(yweListType).ItemByCode(static_cast<std::int16_t>(list_type))->CollectionKey();
}

void WriteRefAggregate(xmlBldr& builder, std::string_view tag, std::string_view element, std::string_view value) {
    builder.OpenAggregateOnly(tag);
    builder.CreateElement(element, value);
    builder.EndAggregate(tag);
}

}  // namespace

// --- Lists ---------------------------------------------------------------------

void Lists::AddObject(std::shared_ptr<yxList> collection, std::string_view key) {
    items_.Add(std::move(collection), key);
}

std::shared_ptr<yxList> ListOfType(std::int32_t list_type) {
    const std::string& key = ListTypeKey(list_type);
    const std::shared_ptr<yxCompanyServices>& root = Session().CompanyRoot;
    if (!root) RaiseObjectNotSet("Quadrel", "the company root (QBConnect has not been called)");
    return root->FiledList(key);
}

// --- yxListObjectRef ------------------------------------------------------------

std::shared_ptr<yxListObjectRef> yxListObjectRef::Make(std::int32_t list_type) {
    auto ref = std::make_shared<yxListObjectRef>();
    ref->list_type_ = list_type;
    return ref;
}

void yxListObjectRef::MakeTogether(std::initializer_list<FreshSlot> slots) {
    const std::shared_ptr<yxListObjectRef[]> block = std::make_shared<yxListObjectRef[]>(slots.size());
    std::size_t i = 0;
    for (const FreshSlot& fresh : slots) {
        yxListObjectRef& ref = block[i++];
        ref.list_type_ = fresh.list_type;
        *fresh.slot = std::shared_ptr<yxListObjectRef>(block, &ref);
    }
}

void yxListObjectRef::SetListID(std::string list_id) {
    list_id_ = SharedText(std::move(list_id));
    resolved_.reset();
}

void yxListObjectRef::SetFullName(std::string full_name) {
    full_name_ = SharedText(std::move(full_name));
    resolved_.reset();
}

std::shared_ptr<yxListObject> yxListObjectRef::Object() {
    const std::string& full_name = FullName();
    if (full_name.empty()) return nullptr;
    if (auto held = resolved_.lock()) return held;
    const std::shared_ptr<yxList> list = ListOfType(list_type_);
    auto found = list->ItemExists(full_name) ? list->Item(full_name) : list->GetByFullName(full_name);
    resolved_ = found;
    return found;
}

void yxListObjectRef::FromRefNode(platform::XmlNode node) {
    std::string buffer;
    SharedText list_id, full_name;
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "ListID") {
            list_id = InternText(child.TextView(buffer));
        } else if (name == "FullName") {
            full_name = InternText(child.TextView(buffer));
        }
    }
    // A new reference has resolved nothing yet; one read again may now
    // name another entry.
    if (!resolved_.expired() && (list_id.Text() != ListID() || full_name.Text() != FullName())) resolved_.reset();
    list_id_ = std::move(list_id);
    full_name_ = std::move(full_name);
}

void yxListObjectRef::WriteRef(xmlBldr& builder, std::string& tag) {
    if (tag.empty()) {
        if (is_parent_) {
            tag = "ParentRef";
            if (const auto parent = Object()) list_id_ = SharedText(parent->ListID());
        } else {
            tag = ListTypeKey(list_type_);
            tag.append("Ref");
        }
    }
    if (!list_id_.IsEmpty()) {
        WriteRefAggregate(builder, tag, "ListID", ListID());
    } else if (!full_name_.IsEmpty()) {
        WriteRefAggregate(builder, tag, "FullName", FullName());
    }
}

const std::string& ReferencedName(const yxListObjectRef& ref) noexcept { return ref.FullName(); }

const std::string& ReferencedName(const std::shared_ptr<yxListObjectRef>& ref) noexcept {
    static const std::string kNone;
    return ref ? ref->FullName() : kNone;
}

// --- ScopedLoad ------------------------------------------------------------------

// The references one load shares, at addresses that stay while the pool
// lives.
struct SharedRefPool {
    std::deque<yxListObjectRef> refs;
};

// An open-addressed table of the shared references, by the hash of their
// list type, ListID and FullName. A record's lines mostly name the entry
// the line before named (the same item, the same tax code): the slot found
// last for each list type is compared first, before any hashing. The table
// goes with the load; the pool stays with what holds it.
class ScopedLoad::References {
public:
    const std::shared_ptr<SharedRefPool>& Pool() const noexcept { return pool_; }

    std::shared_ptr<yxListObjectRef> Find(std::int32_t list_type, std::string_view list_id,
                                          std::string_view full_name) {
        return std::shared_ptr<yxListObjectRef>(pool_, FindHeld(list_type, list_id, full_name));
    }

private:
    struct Slot {
        std::size_t hash = 0;
        yxListObjectRef* ref = nullptr;  // none: a free slot
    };
    yxListObjectRef* FindHeld(std::int32_t list_type, std::string_view list_id, std::string_view full_name) {
        std::size_t* const last = LastOf(list_type);
        if (last && *last < slots_.size() && Holds(slots_[*last], list_type, list_id, full_name)) {
            return slots_[*last].ref;
        }
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        const std::size_t hash = HashOf(list_type, list_id, full_name);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.ref) {
                yxListObjectRef& ref = pool_->refs.emplace_back();
                ref.SetList(list_type);
                ref.SetTexts(InternText(list_id), InternText(full_name));
                ref.shared_ = true;
                slot.hash = hash;
                slot.ref = &ref;
                ++size_;
                if (last) *last = i;
                return slot.ref;
            }
            if (slot.hash == hash && Holds(slot, list_type, list_id, full_name)) {
                if (last) *last = i;
                return slot.ref;
            }
        }
    }
    // A ListID names one entry, so it alone is hashed when there is one.
    static std::size_t HashOf(std::int32_t list_type, std::string_view list_id, std::string_view full_name) {
        return HashText(list_id.empty() ? full_name : list_id, static_cast<std::size_t>(list_type));
    }
    static bool Holds(const Slot& slot, std::int32_t list_type, std::string_view list_id,
                      std::string_view full_name) noexcept {
        if (!slot.ref) return false;
        const yxListObjectRef& ref = *slot.ref;
        return ref.List() == list_type && ref.ListID() == list_id && ref.FullName() == full_name;
    }
    // The slot found last for `list_type`; none for a type outside the
    // few kept.
    std::size_t* LastOf(std::int32_t list_type) noexcept {
        return list_type >= 0 && static_cast<std::size_t>(list_type) < std::size(last_)
                   ? &last_[static_cast<std::size_t>(list_type)]
                   : nullptr;
    }
    void Grow() {
        std::fill(std::begin(last_), std::end(last_), kNoSlot);
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (Slot& slot : old) {
            if (!slot.ref) continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].ref) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    static constexpr std::size_t kNoSlot = SIZE_MAX;
    std::shared_ptr<SharedRefPool> pool_ = std::make_shared<SharedRefPool>();
    std::vector<Slot> slots_;  // a power of two in size, at most half full
    std::size_t size_ = 0;
    std::size_t last_[64] = {};  // by list type; kNoSlot, or any index past the end, for none
};

namespace {
thread_local ScopedLoad::References* current_references = nullptr;
}  // namespace

ScopedLoad::ScopedLoad() {
    if (current_references) return;
    references_ = std::make_unique<References>();
    current_references = references_.get();
}

ScopedLoad::~ScopedLoad() {
    if (references_) current_references = nullptr;
}

std::shared_ptr<const void> CurrentRefPool() {
    if (!current_references) return nullptr;
    return current_references->Pool();
}

std::shared_ptr<yxListObjectRef> ReadSharedRef(std::int32_t list_type, platform::XmlNode node) {
    if (!current_references) {
        auto ref = yxListObjectRef::Make(list_type);
        ListRefAccess::FromRefNode(*ref, node);
        return ref;
    }
    // The last ListID and FullName count, as FromRefNode reads them.
    std::string id_buffer, name_buffer;
    std::string_view list_id, full_name;
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "ListID") {
            list_id = child.TextView(id_buffer);
        } else if (name == "FullName") {
            full_name = child.TextView(name_buffer);
        }
    }
    return current_references->Find(list_type, list_id, full_name);
}

void OwnRef(std::shared_ptr<yxListObjectRef>& ref) {
    if (!ref || !ref->shared_) return;
    auto own = std::make_shared<yxListObjectRef>(*ref);
    own->shared_ = false;
    ref = std::move(own);
}

// --- HeldRef ------------------------------------------------------------------------

HeldRef::HeldRef(const HeldRef& other) {
    if (other.bits_ & kOwned) {
        Own(*other.Box());
    } else {
        bits_ = other.bits_;
    }
}

void HeldRef::Own(std::shared_ptr<yxListObjectRef> ref) {
    Release();
    if (ref) bits_ = reinterpret_cast<std::uintptr_t>(new OwnedBox(std::move(ref))) | kOwned;
}

void HeldRef::Hold(std::shared_ptr<yxListObjectRef> ref, const std::shared_ptr<const void>& pool) {
    const bool pooled = ref && pool && !ref.owner_before(pool) && !pool.owner_before(ref);
    if (!pooled) {
        Own(std::move(ref));
        return;
    }
    Release();
    bits_ = reinterpret_cast<std::uintptr_t>(ref.get());
}

std::shared_ptr<yxListObjectRef> HeldRef::Share(const std::shared_ptr<const void>& pool) const {
    if (bits_ & kOwned) return *Box();
    if (!bits_) return nullptr;
    return std::shared_ptr<yxListObjectRef>(pool, get());
}

// --- yxListObjectRefs -------------------------------------------------------------

std::shared_ptr<yxListObjectRef> yxListObjectRefs::Add(std::string full_name, std::int32_t list_type,
                                                       std::string list_id) {
    // Keys are unique without regard to case, so at most one held reference
    // can match; an exact match is a reference already there.
    if (const auto* held = refs_.Find(full_name, std::nothrow); held && (*held)->FullName() == full_name) {
        return nullptr;
    }
    auto ref = yxListObjectRef::Make(list_type);
    ListRefAccess::SetListID(*ref, std::move(list_id));
    ListRefAccess::SetFullName(*ref, full_name);
    refs_.Add(ref, full_name);
    return ref;
}

std::shared_ptr<yxListObject> yxListObjectRefs::Object(long position) const {
    return ResolveListRef(*refs_.Item(position));
}

std::shared_ptr<yxListObject> yxListObjectRefs::Object(std::string_view key) const {
    return ResolveListRef(*refs_.Item(key));
}

// --- The reference routines ------------------------------------------------------------

std::shared_ptr<yxListObject> ResolveListRef(yxListObjectRef& ref) {
    const std::shared_ptr<yxList> list = ListOfType(ref.List());
    if (list->ItemExists(std::string_view(ref.FullName()))) return list->Item(std::string_view(ref.FullName()));
    if (!ref.ListID().empty()) return list->GetByListID(ref.ListID());
    if (ref.FullName().empty()) return nullptr;
    std::shared_ptr<yxListObject> found = list->GetByFullName(ref.FullName());
    if (found) ListRefAccess::SetListID(ref, found->ListID());
    return found;
}

bool ListRefExists(yxListObjectRef& ref) { return ResolveListRef(ref) != nullptr; }

bool IsValidListRef(yxListObjectRef& ref) {
    if (ref.ListID().empty() && ref.FullName().empty()) return true;
    return ListRefExists(ref);
}

std::shared_ptr<yxListObject> ResolveListName(std::string_view full_name, std::int32_t list_type) {
    const std::shared_ptr<yxList> list = ListOfType(list_type);
    if (list->ItemExists(full_name)) return list->Item(full_name);
    return list->GetByFullName(full_name);
}

std::shared_ptr<yxListObject> ValidateParentRef(yxListObject& object, std::int32_t list_type) {
    const std::string parent = object.Parent();
    if (parent.empty()) return nullptr;
    std::shared_ptr<yxListObject> found = ResolveListName(parent, list_type);
    if (!found) object.Errors()->AddNotFound(ErrorId::InvalidParent, "Parent", parent);
    return found;
}

void WriteListRef(const yxListObjectRef& ref, xmlBldr& builder, std::string_view tag, bool force,
                  Amount min_version) {
    if (builder.GateVersion() < min_version) return;
    if (!ref.FullName().empty() || force) {
        WriteRefAggregate(builder, tag, "FullName", ref.FullName());
    } else if (!ref.ListID().empty()) {
        WriteRefAggregate(builder, tag, "ListID", ref.ListID());
    }
}

void RenameRef(yxListObjectRef& ref, std::string full_name) {
    if (full_name != ref.FullName()) ListRefAccess::SetListID(ref, {});
    ListRefAccess::SetFullName(ref, std::move(full_name));
}

namespace {

// The children of the member `list` holds under `parent`; none when the list
// holds no such member (a list may answer a missing key with no object
// rather than an error) or the member keeps no children.
std::shared_ptr<yxListObjectRefs> ChildrenOfHeld(yxList& list, std::string_view parent) {
    if (parent.empty() || !list.ItemExists(parent)) return nullptr;
    const std::shared_ptr<yxListObject> held = list.Item(parent);
    return held ? held->Children() : nullptr;
}

}  // namespace

void LinkAllChildren(yxList& list) {
    const long count = list.Count();
    for (long position = 1; position <= count; ++position) {
        const std::shared_ptr<yxListObject> member = list.Item(position);
        if (!member) continue;
        if (const auto children = ChildrenOfHeld(list, member->Parent())) {
            children->Add(member->FullName(), list.ListType());
        }
    }
}

void LinkToParent(yxList& list, yxListObject& object) {
    try {
        // A parent the list does not hold yet is no failure: the object
        // keeps its parent's name and goes unlinked.
        if (const auto children = ChildrenOfHeld(list, object.Parent())) {
            children->Add(object.FullName(), list.ListType());
        }
    } catch (...) {
        // A duplicate child, or a store that refuses the key: the link is left out.
    }
}

}  // namespace quadrel

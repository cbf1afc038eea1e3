// List references, child references, the registry routines and linking.
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/Company.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/collections/KeyedCollection.h"

namespace quadrel {
namespace {

// A list entry with a name, an id and a parent.
class Entry final : public yxListObject {
public:
    // `parent` is the parent's FullName, not just its Name; left out, the entry is top-level.
    Entry(std::string name, std::string id, std::string parent = {})
        : name_(std::move(name)), id_(std::move(id)), parent_(std::move(parent)) {}
    std::int32_t XMLInsert(xmlBldr&) override { return 0; }
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
    std::int32_t XMLModify(xmlBldr&) override { return 0; }
    std::int32_t ObjectType() const override { return 13; }
    void FromDom(platform::XmlNode) override {}
    std::string ListID() const override { return id_; }
    std::string Name() const override { return name_; }
    // Keyed by FullName, so entries of the same Name under different parents can be held side by
    // side.
    std::string CollectionKey() const override { return FullName(); }
    // The same collection on each call, so a test can read afterwards what ValidateParentRef
    // recorded.
    std::shared_ptr<yxErrors> Errors() override { return errors_; }
    bool SupportsChildren() const override { return true; }
    std::string Parent() const override { return parent_; }
    // One collection for the entry's lifetime: links filed by one call are there for the next,
    // which the linking test needs when it links twice.
    std::shared_ptr<yxListObjectRefs> Children() override { return children_; }
    // Joins one level only; deeper paths work because `parent_` is itself a full path. Name "East"
    // with parent "Retail" gives "Retail:East", and "Shop" with parent "Retail:East" gives
    // "Retail:East:Shop".
    std::string FullName() const override { return parent_.empty() ? name_ : parent_ + ":" + name_; }
    std::int16_t Sublevel() const override { return 0; }
    ywEnumObjectState ObjectState() const override { return ywObjectStateClean; }
    bool Validate() override { return true; }

protected:
    void SetNameInternal(std::string name) override { name_ = std::move(name); }
    std::int32_t ListObjectXMLModify(xmlBldr&) override { return 0; }

private:
    std::string name_, id_, parent_;
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
    std::shared_ptr<yxListObjectRefs> children_ = std::make_shared<yxListObjectRefs>();
};

// A class list: members held, and entries QuickBooks knows that a fetch
// adds.
class ClassList final : public yxList {
public:
    // Must equal kClasses: LinkAllChildren receives only the list, yet the child references it
    // files are expected to carry that type.
    std::int32_t ListType() const override { return 10; }
    std::shared_ptr<yxListObject> Item(long position) override { return members.Item(position); }
    std::shared_ptr<yxListObject> Item(std::string_view key) override { return members.Item(key); }
    std::shared_ptr<yxErrors> Errors() override { return errors_; }
    // Positions are 1-based: with two members held, 1 and 2 exist, 0 and 3 do not.
    bool ItemExists(long position) const override { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view key) const override { return members.Contains(key); }
    long Count() const override { return members.Count(); }
    void Remove(long position) override { members.Remove(position); }
    void Remove(std::string_view key) override { members.Remove(key); }
    void Clear() override { members.Clear(); }
    std::int32_t Commit() override { return 0; }
    bool Validate() override { return true; }
    long GetActive(long, std::string_view) override { return 0; }
    long GetAll(long, std::string_view) override { return 0; }
    // Each call counts, also one that finds nothing. The match is exact, letter case included,
    // unlike a lookup among the held members.
    std::shared_ptr<yxListObject> GetByFullName(std::string_view name) override {
        ++fetches;
        return Fetch([&](const Entry& e) { return e.FullName() == name; });
    }
    std::shared_ptr<yxListObject> GetByListID(std::string_view id) override {
        ++fetches;
        return Fetch([&](const Entry& e) { return e.ListID() == id; });
    }
    bool IsMasterCollection() const override { return true; }

    // Puts an entry in the list without counting a fetch. `e` is copied, not moved, because the
    // same call also reads its key and the order in which arguments are evaluated is not fixed.
    void Hold(std::shared_ptr<Entry> e) { members.Add(e, e->CollectionKey()); }

    platform::KeyedCollection<std::shared_ptr<yxListObject>> members;
    // These pointers own their entries too, so an entry listed here outlives members.Clear(),
    // while one that was only held does not.
    std::vector<std::shared_ptr<Entry>> in_quickbooks;
    // How often the list was asked to fetch; a test tells a remembered or held object from a
    // fetched one by this number staying put.
    int fetches = 0;

protected:
    void SetMasterCollection(bool) override {}
    std::int32_t AddObject(std::shared_ptr<yxListObject>) override { return 0; }
    bool AddRequests(xmlBldr&, bool) override { return false; }
    bool AddRequest(std::shared_ptr<yxListObject>, xmlBldr&, bool, std::int16_t) override { return false; }

private:
    // Shared by both fetches: the first entry that matches, in the order of in_quickbooks, becomes
    // a member and is returned.
    template <class Match>
    std::shared_ptr<yxListObject> Fetch(Match match) {
        for (const auto& e : in_quickbooks) {
            if (match(*e)) {
                // An entry fetched by name and later by ListID is already held; adding it again
                // would raise the duplicate-key error.
                if (!members.Contains(e->CollectionKey())) members.Add(e, e->CollectionKey());
                return e;
            }
        }
        // Nothing found leaves the members as they were.
        return nullptr;
    }
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
};

// The company gets this one collection, so a list type with another catalogue key finds nothing
// filed. "Classes" is the name SetUp asks for it by.
const CompanyCollectionRow kTable[] = {
    detail::CollectionRow<ClassList>("Classes", CollectionMade::Filed, true, "Class", true,
                                     CollectionGuard::AnyEdition, CollectionRole::Plain),
};

constexpr std::int32_t kClasses = 10;

// Each test starts with no member held, no fetch counted and two entries that only a fetch can
// bring in.
class ListRefsTest : public testing::SessionTest {
protected:
    void SetUp() override {
        // The base set-up goes first, so that nothing it does to the session can replace the
        // company root set below.
        SessionTest::SetUp();
        Session().CompanyRoot = std::make_shared<Company>(kTable);
        // The cast is unchecked and relies on kTable making a ClassList for "Classes". `classes`
        // is the very list the routines reach through the registry, which is why its fetch count
        // tells what they did.
        classes = std::static_pointer_cast<ClassList>(Session().CompanyRoot->CollectionNamed("Classes"));
        classes->in_quickbooks = {std::make_shared<Entry>("Retail", "80000001"),
                                  std::make_shared<Entry>("East", "80000002", "Retail")};
    }
    std::shared_ptr<ClassList> classes;
};

TEST_F(ListRefsTest, ObjectResolvesByNameAndRemembersWhatItFound) {
    auto ref = yxListObjectRef::Make(kClasses);
    ListRefAccess::SetListID(*ref, "80000001");
    EXPECT_EQ(ref->Object(), nullptr);  // no FullName: no object, whatever the id
    // Without a FullName the reference answers null before it asks the list anything.
    EXPECT_EQ(classes->fetches, 0);

    ListRefAccess::SetFullName(*ref, "Retail");
    const auto found = ref->Object();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name(), "Retail");
    EXPECT_EQ(ref->Object(), found);
    // Two calls to Object, one fetch: the second answer was the remembered object.
    EXPECT_EQ(classes->fetches, 1);

    auto by_name = yxListObjectRef::Make(kClasses);
    ListRefAccess::SetFullName(*by_name, "Retail:East");
    ASSERT_NE(by_name->Object(), nullptr);
    EXPECT_TRUE(by_name->ListID().empty());  // Object leaves the id alone

    // A reference does not own what it found: once its list lets go of the
    // entry, the entry is gone, and the next call looks again.
    auto solo = std::make_shared<Entry>("Solo", "80000009");
    // Watched through a weak pointer, taken before the move below empties `solo`.
    const std::weak_ptr<Entry> watched = solo;
    // Moved in, so the list ends up as the entry's only owner; a pointer kept here would keep the
    // entry alive past Clear.
    classes->Hold(std::move(solo));
    auto to_solo = yxListObjectRef::Make(kClasses);
    ListRefAccess::SetFullName(*to_solo, "Solo");
    // Found among the held members, so this adds no fetch. The pointer returned is gone by the end
    // of the statement and does not keep the entry alive.
    ASSERT_NE(to_solo->Object(), nullptr);
    classes->Clear();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(to_solo->Object(), nullptr);
    EXPECT_EQ(classes->fetches, 3);  // Retail, Retail:East, and Solo asked again
}

TEST(ListObjectRefs, ReferencesMadeTogetherAreEachTheirOwn) {
    std::shared_ptr<yxListObjectRef> customer, item;
    yxListObjectRef::MakeTogether({{&customer, 5}, {&item, 4}});
    ASSERT_TRUE(customer && item);
    EXPECT_EQ(customer->List(), 5);
    EXPECT_EQ(item->List(), 4);
    ListRefAccess::SetFullName(*customer, "Kern");
    EXPECT_TRUE(item->FullName().empty());
    // One outlives the other.
    const std::weak_ptr<yxListObjectRef> watched = item;
    customer.reset();
    ASSERT_FALSE(watched.expired());
    // `customer` is already gone here: the common allocation has to stay until the last of its
    // references is released.
    EXPECT_EQ(item->List(), 4);
}

TEST_F(ListRefsTest, ResolveListRefLooksHeldThenByIdThenByNameAndFillsTheId) {
    auto ref = yxListObjectRef::Make(kClasses);
    // With no FullName there is no held member to look for, so the ListID alone has to lead to
    // "East".
    ListRefAccess::SetListID(*ref, "80000002");
    EXPECT_EQ(ResolveListRef(*ref)->Name(), "East");

    auto by_name = yxListObjectRef::Make(kClasses);
    ListRefAccess::SetFullName(*by_name, "Retail");
    EXPECT_NE(ResolveListRef(*by_name), nullptr);
    // ResolveListRef writes the id it found into the reference; Object, in the test above, does
    // not.
    EXPECT_EQ(by_name->ListID(), "80000001");

    auto unknown = yxListObjectRef::Make(kClasses);
    ListRefAccess::SetFullName(*unknown, "Nowhere");
    EXPECT_FALSE(ListRefExists(*unknown));
    auto empty = yxListObjectRef::Make(kClasses);
    // An empty reference counts as valid though it names no object; one with a name that finds
    // nothing does not.
    EXPECT_TRUE(IsValidListRef(*empty));
    EXPECT_FALSE(IsValidListRef(*unknown));
}

TEST_F(ListRefsTest, TypesWithoutARegistryEntryOrCatalogueValueFail) {
    auto journal = yxListObjectRef::Make(14);  // a catalogue key nothing is filed under
    // The name is needed: an empty reference would have nothing to look up in the registry.
    ListRefAccess::SetFullName(*journal, "JE-1");
    try {
        ResolveListRef(*journal);
        // Reached only when nothing was raised. FAIL reports and returns instead of throwing, so
        // the handler below does not swallow it.
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), platform_errors::kInvalidProcedureCall);
    }
    auto units = yxListObjectRef::Make(56);  // no catalogue value
    // Object returns null for an empty FullName, so without this the list type would not be looked
    // up and no error raised.
    ListRefAccess::SetFullName(*units, "Each");
    try {
        units->Object();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EBu);
        EXPECT_EQ(e.Source(), "Quadrel: TypeCodes");
        EXPECT_EQ(e.Description(), "Unknown Code");
    }
    // Comes last, since the cases above need the company root.
    Session().CompanyRoot.reset();
    EXPECT_THROW(ResolveListName("Retail", kClasses), Error);
}

TEST_F(ListRefsTest, ValidateParentRefRecordsAnUnknownParentOnce) {
    Entry top("Top", "1");
    EXPECT_EQ(ValidateParentRef(top, kClasses), nullptr);
    EXPECT_EQ(top.Errors()->Count(), 0);
    // "Nowhere" is neither held nor known to a fetch, so both ways of finding the parent fail.
    Entry orphan("Child", "2", "Nowhere");
    EXPECT_EQ(ValidateParentRef(orphan, kClasses), nullptr);
    ASSERT_EQ(orphan.Errors()->Count(), 1);
    EXPECT_EQ(orphan.Errors()->Item(1)->Number(), 0x800403F2u);
    EXPECT_EQ(orphan.Errors()->Item(1)->Field(), "Parent");
    // "Retail" is not held yet, so it is found by a fetch. The child itself need not be in the
    // list.
    Entry child("West", "3", "Retail");
    EXPECT_NE(ValidateParentRef(child, kClasses), nullptr);
}

TEST_F(ListRefsTest, WritersPreferNameOrIdAsTheirFormSays) {
    // Version 2 lies below the minimum of 3 passed further down, so that call has to write
    // nothing.
    Session().SessionVersion = Amount::FromWhole(2);
    auto both = yxListObjectRef::Make(2);
    ListRefAccess::SetFullName(*both, "Tax");
    ListRefAccess::SetListID(*both, "20000-1");
    xmlBldr b;
    WriteListRef(*both, b, "SalesTaxCodeRef", false, {});
    std::string tag;
    // `tag` goes in empty and comes back filled from the list type.
    ListRefAccess::WriteRef(*both, b, tag);
    EXPECT_EQ(tag, "SalesTaxCodeRef");
    auto empty = yxListObjectRef::Make(2);
    // Three calls, one element: unforced, an empty reference writes nothing; forced, it writes an
    // empty FullName; forced with minimum version 3 in a version 2 session, nothing again.
    WriteListRef(*empty, b, "ClassRef", false, {});
    WriteListRef(*empty, b, "ClassRef", true, {});
    WriteListRef(*empty, b, "ClassRef", true, Amount::FromWhole(3));
    EXPECT_EQ(b.GetXML(),
              "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
              "<SalesTaxCodeRef><ListID>20000-1</ListID></SalesTaxCodeRef>"
              "<ClassRef><FullName></FullName></ClassRef>");
}

TEST_F(ListRefsTest, AParentReferenceWritesParentRefWithTheResolvedId) {
    auto parent = yxListObjectRef::Make(kClasses);
    // The parent mark decides the tag: without it, the empty tag would be filled from the list's
    // key instead.
    ListRefAccess::SetIsParent(*parent, true);
    ListRefAccess::SetFullName(*parent, "Retail");
    xmlBldr b;
    std::string tag;
    ListRefAccess::WriteRef(*parent, b, tag);
    EXPECT_EQ(tag, "ParentRef");
    // No ListID was set above; the one written comes from the reference resolving "Retail" itself.
    EXPECT_EQ(b.GetXML(), "<ParentRef><ListID>80000001</ListID></ParentRef>");
}

TEST_F(ListRefsTest, FromRefNodeReadsIdAndName) {
    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml("<ClassRef><ListID>7</ListID><FullName>A:B</FullName><Other>x</Other></ClassRef>"));
    auto ref = yxListObjectRef::Make(kClasses);
    ListRefAccess::FromRefNode(*ref, d.RootElement());
    EXPECT_EQ(ref->ListID(), "7");
    EXPECT_EQ(ref->FullName(), "A:B");
}

// A reference read again takes the element whole: no ListID of the entry
// it named before is written for the new one, and the entry it resolved is
// looked up again only once it names another.
TEST_F(ListRefsTest, FromRefNodeReadAgainReplacesBothTexts) {
    platform::XmlDocument retail, east, east_by_id;
    ASSERT_TRUE(retail.LoadXml("<ClassRef><ListID>80000001</ListID><FullName>Retail</FullName></ClassRef>"));
    ASSERT_TRUE(east.LoadXml("<ClassRef><FullName>Retail:East</FullName></ClassRef>"));
    auto ref = yxListObjectRef::Make(kClasses);
    ListRefAccess::FromRefNode(*ref, retail.RootElement());
    ASSERT_NE(ref->Object(), nullptr);
    ListRefAccess::FromRefNode(*ref, retail.RootElement());
    EXPECT_EQ(ref->Object()->Name(), "Retail");
    // The second read brought the same texts, so the resolved object was kept and not fetched
    // again.
    EXPECT_EQ(classes->fetches, 1);

    ListRefAccess::FromRefNode(*ref, east.RootElement());
    EXPECT_EQ(ref->ListID(), "");
    EXPECT_EQ(ref->FullName(), "Retail:East");
    EXPECT_EQ(ref->Object()->Name(), "East");
    EXPECT_EQ(classes->fetches, 2);
    xmlBldr b;
    std::string tag = "ClassRef";
    ListRefAccess::WriteRef(*ref, b, tag);
    // With a ListID left over from the first read, "80000001" would be written here and the
    // request would name Retail instead of Retail:East.
    EXPECT_EQ(b.GetXML(), "<ClassRef><FullName>Retail:East</FullName></ClassRef>");
}

TEST_F(ListRefsTest, ALoadSharesEqualLineReferencesAndOnlyThose) {
    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml("<R><ItemRef><ListID>7</ListID><FullName>A:B</FullName></ItemRef>"
                          "<ItemRef><ListID>7</ListID><FullName>A:B</FullName></ItemRef>"
                          "<ItemRef><ListID>7</ListID><FullName>A:C</FullName></ItemRef>"
                          "<ItemRef><FullName>A:B</FullName><FullName>A:C</FullName></ItemRef></R>"));
    const platform::XmlNode r = d.RootElement();
    // Positions count from 0 here: 0 and 1 are the equal elements, 2 differs in name, 3 has two
    // names and no ListID.
    const auto read = [&](std::size_t position, std::int32_t list_type) {
        return ReadSharedRef(list_type, r.Child(position));
    };
    {
        const ScopedLoad load;
        const auto first = read(0, kClasses);
        EXPECT_EQ(first->ListID(), "7");
        EXPECT_EQ(first->FullName(), "A:B");
        // Compares pointers, not texts: the same object has to come back.
        EXPECT_EQ(read(1, kClasses), first);
        EXPECT_NE(read(2, kClasses), first);           // another name
        EXPECT_NE(read(0, kClasses + 1), first);       // another list
        EXPECT_EQ(read(3, kClasses)->FullName(), "A:C");  // the last name counts
        EXPECT_EQ(read(3, kClasses)->ListID(), "");
        {
            const ScopedLoad inner;  // shares the outer load's references
            EXPECT_EQ(read(1, kClasses), first);
        }
    }
    // Outside a load every read is a reference of its own.
    EXPECT_NE(read(0, kClasses), read(1, kClasses));
    EXPECT_EQ(read(0, kClasses)->FullName(), "A:B");
}

// Lines naming entries in turn, past the table's growth: each entry still
// gives the reference it gave first, and no other entry's.
TEST_F(ListRefsTest, ALoadSharesReferencesAcrossItsTablesGrowth) {
    std::string text = "<R>";
    // 200 references that differ only in ListID, "0" to "199", with no FullName.
    for (int i = 0; i < 200; ++i) text += "<ItemRef><ListID>" + std::to_string(i) + "</ListID></ItemRef>";
    text += "</R>";
    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml(text));
    const ScopedLoad load;
    std::vector<std::shared_ptr<yxListObjectRef>> first;
    for (const platform::XmlNode child : d.RootElement().ChildNodes()) first.push_back(ReadSharedRef(kClasses, child));
    std::size_t position = 0;
    for (const platform::XmlNode child : d.RootElement().ChildNodes()) {
        const auto again = ReadSharedRef(kClasses, child);
        EXPECT_EQ(again, first[position]) << position;
        EXPECT_EQ(again->ListID(), std::to_string(position));
        EXPECT_EQ(ReadSharedRef(kClasses, child), again) << position;     // the one just read
        // Also adds a reference of the other type for each id, so the load goes on from 200 shared
        // references to 400 while the first 200 are being checked.
        EXPECT_NE(ReadSharedRef(kClasses + 1, child), again) << position;  // another list between
        ++position;
    }
}

// A held reference keeps one that the pool its holder keeps owns by
// address (handed out, it shares the pool's ownership), and any other with
// an ownership of its own, which copies share and a move hands on.
TEST_F(ListRefsTest, AHeldReferenceOwnsWhatItsHoldersPoolDoesNot) {
    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml("<ClassRef><FullName>A</FullName></ClassRef>"));
    EXPECT_EQ(CurrentRefPool(), nullptr);
    std::shared_ptr<const void> pool;
    HeldRef pooled, without_pool, foreign;
    {
        const ScopedLoad load;
        pool = CurrentRefPool();
        ASSERT_NE(pool, nullptr);
        const auto shared = ReadSharedRef(kClasses, d.RootElement());
        pooled.Hold(shared, pool);
        // Without a pool to compare with, the reference is held with an ownership of its own,
        // which keeps the load's pool alive through it.
        without_pool.Hold(shared, nullptr);
        EXPECT_EQ(pooled.get(), shared.get());
        EXPECT_EQ(without_pool.get(), shared.get());
        EXPECT_EQ(pooled.Share(pool), shared);
        // Neither orders before the other, so both pointers have one owner; comparing addresses
        // would not show that.
        EXPECT_FALSE(pooled.Share(pool).owner_before(pool) || pool.owner_before(pooled.Share(pool)));
        const ScopedLoad other_pools_owner;  // an inner scope: the same pool
        EXPECT_EQ(CurrentRefPool(), pool);
    }
    {
        const ScopedLoad later;  // a load of its own: a pool of its own
        const auto other = ReadSharedRef(kClasses, d.RootElement());
        // The first pool is still alive, yet its references are not offered to a later load.
        EXPECT_NE(other, pooled.Share(pool));
        foreign.Hold(other, pool);  // not the holder's pool's: owned
    }
    const std::weak_ptr<const void> weak = pool;
    auto handed = pooled.Share(pool);
    // Emptied before the pool is let go: a reference held by address owns nothing and would dangle
    // once its pool is gone.
    pooled = nullptr;
    pool.reset();
    EXPECT_FALSE(weak.expired());  // what was handed out keeps the pool
    EXPECT_EQ(handed->FullName(), "A");
    handed.reset();
    EXPECT_FALSE(weak.expired());  // so does the reference held without it
    EXPECT_EQ(without_pool->FullName(), "A");
    without_pool = nullptr;
    // `without_pool` was the last owner; the load and the local `shared` ended with their block.
    EXPECT_TRUE(weak.expired());
    // Belongs to the later load's pool, so the end of the first one does not touch it.
    EXPECT_EQ(foreign->FullName(), "A");

    const auto mine = yxListObjectRef::Make(kClasses);
    HeldRef own = mine;
    HeldRef copy = own;
    own = nullptr;
    EXPECT_EQ(copy.get(), mine.get());
    EXPECT_EQ(copy.Share(nullptr), mine);
    // `mine` and `copy`: `own` has given up its share, and the pointer Share returned ended with
    // its statement.
    EXPECT_EQ(mine.use_count(), 2);
    HeldRef moved = std::move(copy);
    EXPECT_FALSE(copy);  // NOLINT: a moved-from reference holds none
    EXPECT_EQ(moved.get(), mine.get());
    // Still 2: the move passes the share on without taking another.
    EXPECT_EQ(mine.use_count(), 2);
    moved = nullptr;
    EXPECT_EQ(mine.use_count(), 1);
    EXPECT_EQ(HeldRef().Share(nullptr), nullptr);
}

TEST(ListObjectRefs, AddKeepsOneReferencePerFullName) {
    yxListObjectRefs refs;
    ASSERT_NE(refs.Add("Retail", kClasses), nullptr);
    // Exactly the same name gives null and adds nothing; the name in other letter case below
    // raises instead.
    EXPECT_EQ(refs.Add("Retail", kClasses), nullptr);
    EXPECT_EQ(refs.Count(), 1);
    EXPECT_THROW(refs.Add("RETAIL", kClasses), Error);
    EXPECT_TRUE(refs.ItemExists("retail"));
    EXPECT_FALSE(refs.ItemExists(2));
}

TEST_F(ListRefsTest, LinkingFilesEachChildOnceUnderItsParent) {
    auto retail = std::make_shared<Entry>("Retail", "1");
    auto east = std::make_shared<Entry>("East", "2", "Retail");
    // Its parent is not in the list, so linking has to skip it without failing and still link
    // East.
    auto lost = std::make_shared<Entry>("Lost", "3", "Missing");
    classes->Hold(retail);
    classes->Hold(east);
    classes->Hold(lost);
    LinkAllChildren(*classes);
    // The second pass finds East already among Retail's children and must not file it again.
    LinkAllChildren(*classes);
    ASSERT_EQ(retail->Children()->Count(), 1);
    EXPECT_EQ(retail->Children()->Item(1)->FullName(), "Retail:East");
    EXPECT_EQ(retail->Children()->Item(1)->List(), kClasses);

    LinkToParent(*classes, *lost);  // a parent outside the list is passed over
    auto west = std::make_shared<Entry>("West", "4", "Retail");
    // West itself is not held in the list; only its parent has to be.
    LinkToParent(*classes, *west);
    EXPECT_EQ(retail->Children()->Count(), 2);
}

TEST_F(ListRefsTest, TheRegistryRefusesASecondKey) {
    Lists lists;
    lists.AddObject(classes, "Class");
    // The key is what is refused, "class" being the same as "Class"; that both name one collection
    // plays no part.
    EXPECT_THROW(lists.AddObject(classes, "class"), Error);
    EXPECT_EQ(lists.Item(1), classes);
    // The refused call left nothing behind at position 2.
    EXPECT_THROW(lists.Item(2), Error);
}

}  // namespace
}  // namespace quadrel

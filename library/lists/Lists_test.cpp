// The seven classification and name lists against their descriptors: every
// list's names and codes agree with the catalogue, and every list sends,
// loads, commits, deletes and refuses as its descriptor says; the lists of
// terms, tax codes, price levels and currencies, and those of reps,
// templates, payroll items, to-dos, units and sites, stand where their
// references look and hand their answers to the mirror under their tables.
#include <gtest/gtest.h>

#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Startup.h"
#include "library/lists/Classes.h"
#include "library/lists/CurrencyTypes.h"
#include "library/lists/CustomerMessages.h"
#include "library/lists/CustomerTypes.h"
#include "library/lists/InventorySites.h"
#include "library/lists/JobTypes.h"
#include "library/lists/PaymentMethods.h"
#include "library/lists/PayrollItemNonWages.h"
#include "library/lists/PayrollItemWages.h"
#include "library/lists/PriceLevels.h"
#include "library/lists/SalesTaxCodes.h"
#include "library/lists/ShipMethods.h"
#include "library/lists/TaxCodes.h"
#include "library/lists/Templates.h"
#include "library/lists/Terms.h"
#include "library/lists/ToDoList.h"
#include "library/lists/UnitOfMeasureSets.h"
#include "library/lists/VendorTypes.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/names/SalesReps.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/Company.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Rs;
using testing::ScriptedQuickBooks;

template <class C>
class EveryListTest : public ::testing::Test {
protected:
    using Object = typename C::Pointer::element_type;
    static constexpr const ListDescriptor& d = Object::kDescriptor;

    EveryListTest() { testing::MakeMaster(*list); }

    static std::string Kind() { return std::string(d.kind); }
    static std::string Record(std::string_view id, std::string_view name) {
        return d.IsHierarchical() ? testing::TreeRet(d.kind, id, name) : testing::Ret(d.kind, id, name);
    }

    ScriptedQuickBooks qb;
    std::shared_ptr<C> list = std::make_shared<C>();
};

using AllLists = ::testing::Types<ShipMethods, PaymentMethods, CustomerMessages, Classes, CustomerTypes, JobTypes,
                                  VendorTypes>;
TYPED_TEST_SUITE(EveryListTest, AllLists);

TYPED_TEST(EveryListTest, NamesAndCodesAgreeWithTheCatalogue) {
    const ListDescriptor& d = TestFixture::d;
    const auto& object_type = CatalogueEnum(yweObjectType).ItemByCode(static_cast<std::int16_t>(d.object_type));
    EXPECT_EQ(object_type->CollectionKey(), d.kind);
    EXPECT_EQ(EnumCodeToDescription(d.object_type, yweObjectType), d.kind);  // ListDelType
    const auto& list_type = CatalogueEnum(yweListType).ItemByCode(static_cast<std::int16_t>(d.list_type));
    EXPECT_EQ(list_type->CollectionKey(), d.registry_key);
    EXPECT_EQ(this->list->ListType(), d.list_type);
    EXPECT_EQ(std::make_shared<typename TestFixture::Object>()->ObjectType(), d.object_type);
}

TYPED_TEST(EveryListTest, QueriesLoadsAndCommitsUnderItsKind) {
    const std::string kind = TestFixture::Kind();
    auto& qb = this->qb;
    auto& list = this->list;

    qb.Answer(Response(Rs(kind + "QueryRs", TestFixture::Record("1-1", "First") + TestFixture::Record("2-1", "Second"))));
    EXPECT_EQ(list->GetAll(), 2);
    EXPECT_EQ(qb.LastBody(),
              "<" + kind + "QueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></" + kind + "QueryRq>");
    EXPECT_EQ(list->Member(2)->Name(), "Second");
    EXPECT_EQ(list->Member(2)->ObjectState(), ywObjectStateClean);

    auto added = list->Add("Third");
    EXPECT_EQ(list->Member(3), added);
    qb.Answer(Response(Rs(kind + "AddRs", TestFixture::Record("3-1", "Third"), 0, "Status OK", "3")));
    EXPECT_EQ(list->Commit(), 0);
    EXPECT_EQ(qb.LastBody(), "<" + kind + "AddRq requestID = \"3\"><" + kind + "Add><Name>Third</Name><IsActive>1"
                                 "</IsActive></" + kind + "Add></" + kind + "AddRq>");
    EXPECT_EQ(added->ListID(), "3-1");
    EXPECT_EQ(added->ObjectState(), ywObjectStateClean);

    qb.Answer(Response(Rs("ListDelRs", "")));
    list->Delete("3-1");
    EXPECT_EQ(qb.LastBody(), "<ListDelRq requestID = \"1\"><ListDelType>" + kind +
                                 "</ListDelType><ListID>3-1</ListID></ListDelRq>");
    EXPECT_EQ(list->Count(), 2);
}

TYPED_TEST(EveryListTest, RefusalsCarryTheListsNames) {
    const ListDescriptor& d = TestFixture::d;
    TypeParam client_made;
    try {
        client_made.Add("X");
        FAIL() << "added";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FDu);
        EXPECT_EQ(e.Source(), d.class_name);
    }

    auto object = this->list->Add("X");
    xmlBldr b;
    try {
        object->XMLModify(b);
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EBu);
        EXPECT_EQ(e.Source(), "Quadrel: " + std::string(d.object_context));
        EXPECT_EQ(e.Description(), d.modify_refusal);
    }

    // A Dirty member has no request in these lists.
    FrameworkAccess::SetName(*object, "X");
    ListObjectAccess::SetObjectState(*object, ywObjectStateDirty);
    try {
        this->list->Commit();
        FAIL() << "committed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EBu);
        EXPECT_EQ(e.Source(), "Quadrel: " + std::string(d.collection_context));
        EXPECT_EQ(e.Description(), "Modify not allowed");
    }
    EXPECT_TRUE(this->qb.Requests().empty());
}

TYPED_TEST(EveryListTest, TheNameRuleOfTheList) {
    const ListDescriptor& d = TestFixture::d;
    EXPECT_TRUE(this->list->Add(std::string(d.name_limit, 'n'))->Validate());
    auto too_long = this->list->Add(std::string(d.name_limit + 1, 'n'));
    EXPECT_FALSE(too_long->Validate());
    ASSERT_EQ(too_long->Errors()->Count(), 1);
    EXPECT_EQ(too_long->Errors()->Item(1)->Number(), ErrorNumber(d.name_too_long));
    EXPECT_EQ(too_long->Errors()->Item(1)->Field(), "Name");
}

// The company root files each list as the master collection under its key.
TEST(ListsInCompanyTest, EachListIsTheMasterFiledUnderItsKey) {
    Company company;
    const auto lists = company.Lists();
    struct Row {
        const char* key;
        std::shared_ptr<yxList> collection;
        std::int32_t list_type;
    };
    const Row rows[] = {
        {"Class", company.Classes(), 10},          {"CustomerType", company.CustomerTypes(), 6},
        {"JobType", company.JobTypes(), 7},        {"VendorType", company.VendorTypes(), 8},
        {"ShipMethod", company.ShipMethods(), 9},  {"PaymentMethod", company.PaymentMethods(), 11},
        {"CustomerMessage", company.CustomerMessages(), 20},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.collection, nullptr) << row.key;
        EXPECT_EQ(lists->Item(row.key), row.collection) << row.key;
        EXPECT_TRUE(row.collection->IsMasterCollection()) << row.key;
        EXPECT_EQ(row.collection->ListType(), row.list_type) << row.key;
    }
    EXPECT_EQ(lists->Item("customermessage"), company.CustomerMessages());
}

// The lists of terms, tax codes, price levels and currencies: the request
// names agree with the catalogue, and each collection stands where the
// references of its list type look (the currencies' made on that first
// look, not filed).
TEST(ListsInCompanyTest, TheRateListsStandWhereTheirReferencesLook) {
    ScopedSessionForTesting session;
    Session().IsNonUS = true;
    const auto root = std::make_shared<Company>();
    Session().CompanyRoot = root;
    struct Row {
        const ListDescriptor& d;
        std::int32_t reference_type;
        std::shared_ptr<yxList> collection;
        bool master;
    };
    const Row rows[] = {
        {StandardTerm::kDescriptor, 15, root->Terms(), true},
        {DateDrivenTerm::kDescriptor, 15, root->Terms(), true},
        {SalesTaxCode::kDescriptor, 2, root->SalesTaxCodes(), true},
        {TaxCode::kDescriptor, 54, root->TaxCodes(), false},
        {PriceLevel::kDescriptor, 55, root->PriceLevels(), true},
        {CurrencyType::kDescriptor, 26, root->CurrencyTypes(), false},
    };
    for (const Row& row : rows) {
        const auto& list_type = CatalogueEnum(yweListType).ItemByCode(static_cast<std::int16_t>(row.reference_type));
        EXPECT_EQ(list_type->CollectionKey(), row.d.registry_key) << row.d.kind;
        EXPECT_EQ(ListOfType(row.reference_type), row.collection) << row.d.kind;
        EXPECT_EQ(row.collection->IsMasterCollection(), row.master) << row.d.kind;
        // The wrappers of adds (TaxCodes: the catalogue's own spelling,
        // which QuickBooks does not use, so the list never adds).
        const auto& object_type = CatalogueEnum(yweObjectType).ItemByCode(static_cast<std::int16_t>(row.d.object_type));
        EXPECT_EQ(object_type->CollectionKey(), &row.d == &TaxCode::kDescriptor ? "TaxCodes" : row.d.kind);
    }
    EXPECT_FALSE(root->Lists()->Contains("Currencies"));
}

// Sales reps, to-dos, templates, payroll items, units and sites: the request
// and delete names agree with the catalogue (the unit-of-measure sets, which
// QuickBooks never adds or deletes, have no object type there), each
// collection stands where its references look or is made on its first
// read, and a database path hands each list's answer to the mirror under
// its table.
TEST(ListsInCompanyTest, TheSmallListsStandWhereTheirReferencesLookAndMirrorUnderTheirTables) {
    ScriptedQuickBooks qb;
    const auto root = std::make_shared<Company>();
    Session().CompanyRoot = root;
    struct Row {
        const ListDescriptor& d;
        std::shared_ptr<yxList> collection;
        std::int32_t reference_type;  // 0: no reference finds it
        bool master;
    };
    const Row rows[] = {
        {SalesRep::kDescriptor, root->SalesReps(), 16, true},
        {ToDo::kDescriptor, root->ToDoList(), 21, true},
        {PayrollItemWage::kDescriptor, root->PayrollItemWages(), 22, true},
        {Template::kDescriptor, root->Templates(), 23, false},
        {PayrollItemNonWage::kDescriptor, root->PayrollItemNonWages(), 0, false},
        {UnitOfMeasureSet::kDescriptor, root->UnitOfMeasureSets(), 0, false},
        {InventorySite::kDescriptor, root->InventorySites(), 0, true},
    };
    std::vector<std::string> tables;
    RegisterQueryMirror([&](platform::XmlNode, std::string_view, std::string_view table) {
        tables.emplace_back(table);
    });
    for (const Row& row : rows) {
        const std::string kind(row.d.kind);
        if (row.d.object_type != 70) {
            EXPECT_EQ(CatalogueEnum(yweObjectType).ItemByCode(static_cast<std::int16_t>(row.d.object_type))->CollectionKey(),
                      kind);
            EXPECT_EQ(EnumCodeToDescription(row.d.object_type, yweObjectType), kind);  // ListDelType
        }
        if (row.reference_type != 0) {
            const auto& list_type = CatalogueEnum(yweListType).ItemByCode(static_cast<std::int16_t>(row.reference_type));
            EXPECT_EQ(list_type->CollectionKey(), row.d.registry_key) << kind;
            EXPECT_EQ(ListOfType(row.reference_type), row.collection) << kind;
        }
        EXPECT_EQ(row.collection->IsMasterCollection(), row.master) << kind;
        EXPECT_EQ(root->Lists()->Contains(row.d.registry_key), !row.d.registry_key.empty() &&
                                                                   kind != "PayrollItemNonWage")
            << kind;
        qb.Answer(Response(Rs(kind + "QueryRs", "")));
        row.collection->GetAll(0, "ADOCON");
        ASSERT_EQ(tables.size(), static_cast<std::size_t>(&row - rows + 1)) << kind;
        EXPECT_EQ(tables.back(), row.d.mirror_table) << kind;
    }
    RegisterQueryMirror(nullptr);
    EXPECT_EQ(root->Lists()->Item("InventorySites"), root->InventorySites());
    // The two made on their first read are kept.
    EXPECT_EQ(root->PayrollItemNonWages(), rows[4].collection);
    EXPECT_EQ(root->UnitOfMeasureSets(), rows[5].collection);
    EXPECT_THROW(CatalogueEnum(yweObjectType).ItemByCode(70), Error);
}

// ValidateAll walks the filed master lists and records each that fails
// under its key; collections that only query take no part.
TEST(ListsInCompanyTest, ValidateAllRecordsEachFailingList) {
    static constexpr CompanyCollectionRow kRows[] = {
        detail::CollectionRow<ShipMethods>("ShipMethods", CollectionMade::Filed, true, "ShipMethod", true,
                                           CollectionGuard::AnyEdition, CollectionRole::Plain),
        detail::CollectionRow<PaymentMethods>("PaymentMethods", CollectionMade::Filed, false, "PaymentMethod", true,
                                              CollectionGuard::AnyEdition, CollectionRole::Plain),
        detail::CollectionRow<Classes>("Classes", CollectionMade::Filed, true, "Class", true,
                                       CollectionGuard::AnyEdition, CollectionRole::Plain),
    };
    ScopedSessionForTesting session;
    const auto root = std::make_shared<Company>(kRows);
    Session().CompanyRoot = root;
    Company& company = *root;
    auto ship = std::static_pointer_cast<ShipMethods>(company.CollectionNamed("ShipMethods"));
    auto classes = std::static_pointer_cast<Classes>(company.CollectionNamed("Classes"));
    ship->Add("");
    classes->Add("Fine");
    // A collection that only queries is not validated, whatever it holds.
    auto unnamed = std::make_shared<PaymentMethod>();
    FrameworkAccess::AddObject(*company.ListCollectionNamed("PaymentMethods"), unnamed);
    EXPECT_FALSE(company.ValidateAll());
    ASSERT_EQ(company.Errors()->Count(), 1);
    EXPECT_EQ(company.Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(company.Errors()->Item(1)->Field(), "ShipMethod");
    EXPECT_EQ(ship->Errors()->Item(1)->Field(), "");
}

}  // namespace
}  // namespace quadrel

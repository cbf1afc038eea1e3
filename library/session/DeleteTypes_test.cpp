// Every list and transaction delete type the library writes, against
// Intuit's definitions: each delete of every collection of the company root
// and the query for every deleted entry at each version are made on a
// recording session, and every ListDelType and TxnDelType sent must be a
// value the definitions of the session's version and edition list for that
// request. A delete QuickBooks
// has no type for is refused before anything is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/reports/DeletedItems.h"
#include "library/session/Company.h"
#include "library/session/CompanyCollectionClasses.h"
#include "library/session/testing/SessionTestSupport.h"
#include "sandbox/MessageDefinitions.h"

namespace quadrel {
namespace {

// The delete-type element each request carries.
constexpr std::pair<std::string_view, std::string_view> kTypedRequests[] = {
    {"ListDelRq", "ListDelType"},
    {"TxnDelRq", "TxnDelType"},
    {"ListDeletedQueryRq", "ListDelType"},
    {"TxnDeletedQueryRq", "TxnDelType"},
};

// Request name to the delete types written in it, over every request sent.
using WrittenTypes = std::map<std::string, std::set<std::string>>;

WrittenTypes TypesIn(const std::vector<std::string>& requests) {
    WrittenTypes written;
    for (const std::string& request : requests) {
        for (const auto& [name, element] : kTypedRequests) {
            const std::string open = "<" + std::string(name);
            const std::string close = "</" + std::string(name) + ">";
            for (std::size_t at = request.find(open); at != std::string::npos; at = request.find(open, at + 1)) {
                const std::size_t end = request.find(close, at);
                const std::string body = request.substr(at, end - at);
                const std::string tag = "<" + std::string(element) + ">";
                for (std::size_t v = body.find(tag); v != std::string::npos; v = body.find(tag, v + 1)) {
                    const std::size_t from = v + tag.size();
                    written[std::string(name)].insert(body.substr(from, body.find('<', from) - from));
                }
            }
        }
    }
    return written;
}

// One line per delete type the definitions of `version` on a host of
// `country` do not list for the request that carries it.
std::string Unknown(const WrittenTypes& written, std::string_view version, std::string_view country) {
    const qbsandbox::MessageDefinitions* definitions = qbsandbox::DefinitionsFor(version, country);
    if (definitions == nullptr) return "no definitions";
    std::string unknown;
    for (const auto& [request, types] : written) {
        const qbsandbox::ElementDefinition* defined = definitions->Request(request);
        if (defined == nullptr) {
            unknown += request + ": no such request\n";
            continue;
        }
        std::string_view element;
        for (const auto& [name, type_element] : kTypedRequests) {
            if (name == request) element = type_element;
        }
        const qbsandbox::ElementDefinition* type = defined->content.ChildNamed(element);
        for (const std::string& value : types) {
            if (type == nullptr || std::find(type->values.begin(), type->values.end(), value) == type->values.end()) {
                unknown += request + ": " + value + "\n";
            }
        }
    }
    return unknown;
}

class DeleteTypesTest : public testing::AnsweredSessionTest {
protected:
    DeleteTypesTest() : AnsweredSessionTest("Quadrel delete types") {}

    // CTest points every test at the definitions.
    void SetUp() override {
        if (const std::string problem = qbsandbox::DefinitionsProblem(); !problem.empty()) {
            GTEST_SKIP() << "the qbXML definitions are missing: " << problem;
        }
    }

    // Every delete a collection offers, in each of its forms: by the kinds
    // of a mixed list, else by id alone. A refusal before sending is the
    // collection's answer for a kind QuickBooks deletes not.
    template <class C>
    void DeleteThrough(C& collection) {
        const auto attempt = [](auto&& call) {
            try {
                call();
            } catch (const Error& e) {
                EXPECT_EQ(e.Number(), ErrorNumber(ErrorId::DeleteRefused)) << e.Description();
            }
        };
        if constexpr (std::is_same_v<C, BillPayments>) {
            // A bill payment is looked up first, as checks and then as card
            // payments: its delete type is its kind's.
            Answer(testing::QbxmlResponse(PaymentRs("BillPaymentCheck", "X-1")));
            attempt([&] { collection.Delete("X-1", false); });
            Answer(testing::QbxmlResponse(PaymentRs("BillPaymentCheck", "")));
            Answer(testing::QbxmlResponse(PaymentRs("BillPaymentCreditCard", "X-2")));
            attempt([&] { collection.Delete("X-2", false); });
        } else if constexpr (requires { collection.Delete(std::string_view{}, std::int32_t{}, false); }) {
            for (const std::int32_t kind : KindsOf(collection)) {
                attempt([&] { collection.Delete("X-1", kind, false); });
            }
        } else if constexpr (requires { collection.Delete(std::string_view{}, false); }) {
            attempt([&] { collection.Delete("X-1", false); });
        } else if constexpr (requires { collection.DeletePriceLevel(std::string_view{}, false); }) {
            attempt([&] { collection.DeletePriceLevel("X-1", false); });
        }
    }
    // The query answer of one bill payment of `kind`, or of none (status 1:
    // nothing matched).
    static std::string PaymentRs(const std::string& kind, const std::string& txn_id) {
        const std::string record =
            txn_id.empty() ? "" : "<" + kind + "Ret><TxnID>" + txn_id + "</TxnID><EditSequence>1</EditSequence></" + kind + "Ret>";
        return "<" + kind + "QueryRs requestID=\"1\" statusCode=\"" + (txn_id.empty() ? "1" : "0") +
               "\" statusSeverity=\"Info\" statusMessage=\"Status\">" + record + "</" + kind + "QueryRs>";
    }
    static std::vector<std::int32_t> KindsOf(const Items&) { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }
    static std::vector<std::int32_t> KindsOf(const Entities&) { return {1, 2, 3, 4}; }
    static std::vector<std::int32_t> KindsOf(const Terms&) { return {1, 2}; }

    std::vector<std::string> Requests() const { return processor->Requests(); }
};

TEST_F(DeleteTypesTest, EveryDeleteOfTheCompanyNamesATypeQuickBooksHas) {
    session.Version(13.0);
    const auto company = std::make_shared<Company>();
    Session().CompanyRoot = company;
    // Every plain collection of every edition (the custom-field parts delete
    // definitions, not entries; tax codes follow).
#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) \
    if (std::string_view(#Guard) == "AnyEdition" && std::string_view(#Role) == "Plain") DeleteThrough(*company->Getter());
#include "library/session/CompanyCollections.def"
    const WrittenTypes written = TypesIn(Requests());
    // The walk reached lists, items and both kinds of bill payment.
    for (const char* type : {"Customer", "ItemInventoryAssembly", "PriceLevel"}) {
        EXPECT_TRUE(written.at("ListDelRq").contains(type)) << type;
    }
    for (const char* type : {"Invoice", "BillPaymentCheck", "BillPaymentCreditCard"}) {
        EXPECT_TRUE(written.at("TxnDelRq").contains(type)) << type;
    }
    EXPECT_EQ(Unknown(written, "13.0", "US"), "");
}

// The query for every deleted entry names the list and transaction delete
// types of each version's definitions.
TEST_F(DeleteTypesTest, TheQueryForEveryDeletedEntryNamesTypesQuickBooksHas) {
    for (const double version : {2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 10.0, 13.0, 14.0}) {
        session.Version(version);
        SCOPED_TRACE(Session().VersionText);
        const std::size_t before = Sent();
        DeletedItems deleted;
        deleted.GetAll();
        const std::vector<std::string> all = Requests();
        const WrittenTypes written = TypesIn({all.begin() + static_cast<std::ptrdiff_t>(before), all.end()});
        EXPECT_TRUE(written.contains("ListDeletedQueryRq") && written.contains("TxnDeletedQueryRq"));
        EXPECT_EQ(Unknown(written, Session().VersionText, "US"), "");
    }
}

// Tax codes are deleted only where the Canadian editions' own qbXML names
// them; every other edition refuses before anything is sent.
TEST_F(DeleteTypesTest, ATaxCodeIsDeletedOnlyWhereTheEditionHasItsType) {
    struct Case {
        double version;
        const char* edition;
        const char* country;
    };
    for (const Case& c : {Case{3.0, "CA", "CA"}, Case{13.0, "UK", "UK"}, Case{6.0, "AU", "AU"}}) {
        SCOPED_TRACE(c.edition);
        session.Version(c.version, c.edition);
        Session().Country = c.country;
        const auto company = std::make_shared<Company>();
        Session().CompanyRoot = company;
        const std::size_t before = Sent();
        DeleteThrough(*company->TaxCodes());
        const std::vector<std::string> all = Requests();
        const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(Unknown(TypesIn(sent), Session().VersionText, c.country), "");
        EXPECT_EQ(sent.empty(), std::string_view(c.edition) != "CA");
    }
}

}  // namespace
}  // namespace quadrel

// The query options of every transaction collection, walked against
// Intuit's definitions through the sandbox host: an option a caller sets
// reaches QuickBooks where the kind's query request has a place for it,
// and elsewhere is refused before anything is sent, naming the option and
// the request; it is never left out. Then the one option no query of
// qbXML has: a date macro of modified dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/engine/TxnCollection.h"
#include "library/framework/SessionState.h"
#include "library/ledger/AssemblyBuilds.h"
#include "library/sales/SalesOrders.h"
#include "library/sales/TimeTrackings.h"
#include "library/session/QuadrelGlobals.h"
#include "library/session/Company.h"
#include "library/session/testing/SampleCompanyTest.h"
#include "sandbox/MessageDefinitions.h"

namespace quadrel {
namespace {

bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The word (letters, digits, "_") at the start of `text`.
std::string_view LeadingWord(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && IsWordCharacter(text[end])) ++end;
    return text.substr(0, end);
}

// The name of the first query request element ("<...QueryRq" followed by a
// blank or ">") in a request's text; empty when there is none.
std::string FirstQueryName(std::string_view request) {
    for (std::size_t open = request.find('<'); open != std::string_view::npos; open = request.find('<', open + 1)) {
        const std::string_view name = LeadingWord(request.substr(open + 1));
        const std::size_t after = open + 1 + name.size();
        if (name.size() > 7 && name.ends_with("QueryRq") && after < request.size() &&
            (request[after] == ' ' || request[after] == '>')) {
            return std::string(name);
        }
    }
    return {};
}

// The field and the request a refusal names: "<field> cannot be sent:
// QuickBooks' <request> of qbXML ..."; none for any other text.
std::optional<std::pair<std::string, std::string>> RefusalNames(std::string_view description) {
    const std::string_view field = LeadingWord(description);
    std::string_view rest = description.substr(field.size());
    constexpr std::string_view kCannot = " cannot be sent: QuickBooks' ";
    if (field.empty() || !rest.starts_with(kCannot)) return std::nullopt;
    rest.remove_prefix(kCannot.size());
    const std::string_view request = LeadingWord(rest);
    if (request.size() <= 7 || !request.ends_with("QueryRq") || !rest.substr(request.size()).starts_with(" of qbXML ")) {
        return std::nullopt;
    }
    return std::pair{std::string(field), std::string(request)};
}

class TxnQueryOptionsTest : public testing::SampleCompanyTest {
protected:
    TxnQueryOptionsTest() : SampleCompanyTest("Quadrel query option tests") {}

    // The query requests sent since request `from`, by element name.
    std::vector<std::string> QueryNamesSince(std::size_t from) const {
        std::vector<std::string> names;
        for (std::size_t i = from; i < main->requests.size(); ++i) {
            if (std::string name = FirstQueryName(main->requests[i]); !name.empty()) names.push_back(std::move(name));
        }
        return names;
    }
};

OleDate Day(int year, int month, int day) { return OleDate::FromParts(year, month, day); }

constexpr std::int32_t kThisFiscalYearToDate = 4;  // of the date macros of transaction queries
constexpr std::int32_t kStartsWith = 1;            // of the match types

// An option of the template's queries: the query that sets it, and the
// elements that carry it (the entity filter under the kind's own name). A
// kind's own switch (the line items, on by default) is left out by a kind
// that has nothing to switch on, and refused by none.
struct QueryOption {
    std::string_view name;
    std::function<void(TxnCollectionBase&)> query;
    bool with_entity_filter = false;
    bool kind_switch = false;
};

const std::vector<std::string> kAbercrombie = {"Abercrombie & Kent"};
const std::vector<std::string> kChecking = {"Checking"};

const QueryOption kQueryOptions[] = {
    {"PaidStatus",
     [](TxnCollectionBase& c) {
         c.GetByDateSpan(Day(2024, 1, 1), Day(2024, 12, 31), false, false, 0, qbPaidStatusNotPaidOnly);
     }},
    {"EntityFilter",
     [](TxnCollectionBase& c) {
         c.GetByDateSpan(Day(2024, 1, 1), Day(2024, 12, 31), false, false, 0, qbPaidStatusAll, {}, kAbercrombie[0]);
     }},
    {"IncludeLinkedTxns",
     [](TxnCollectionBase& c) {
         c.SetIncludeLinkedTxns(true);
         c.GetByDateSpan(Day(2024, 1, 1), Day(2024, 12, 31), false, false);
     }},
    {"OwnerID",
     [](TxnCollectionBase& c) {
         c.SetIncludeDataExtensions(true);
         c.GetByDateSpan(Day(2024, 1, 1), Day(2024, 12, 31), false, false);
     }},
    {"MaxReturned", [](TxnCollectionBase& c) { c.GetByEntity(kAbercrombie, false, false, 5); }, true},
    {"AccountFilter", [](TxnCollectionBase& c) { c.GetByAccount(kChecking, false, false); }},
    {"AccountFilter", [](TxnCollectionBase& c) { c.GetBySingleAccount(kChecking[0], false, false); }},
    {"RefNumberRangeFilter", [](TxnCollectionBase& c) { c.GetByRefNumber("1", "9", false); }},
    {"RefNumberFilter", [](TxnCollectionBase& c) { c.GetByRefNumberMatch("1", kStartsWith, false); }},
    {"IncludeLineItems",
     [](TxnCollectionBase& c) { c.GetByDateSpan(Day(2024, 1, 1), Day(2024, 12, 31), false, true); }, false, true},
};

// The versions walked: the first of qbXML, those where query elements
// appear (paid status of charges at 4.0, linked transactions of checks at
// 7.0), and the sample company's own.
constexpr double kVersions[] = {2.0, 3.0, 4.0, 6.0, 7.0, 13.0};

TEST_F(TxnQueryOptionsTest, EveryOptionOfEveryKindsQueriesReachesQuickBooksOrIsRefusedAsTheDefinitionsSay) {
    if (Stopped()) return;
    if (const std::string problem = qbsandbox::DefinitionsProblem(); !problem.empty()) {
        GTEST_SKIP() << "the qbXML definitions this test walks are missing: " << problem;
    }
    for (const double version : kVersions) {
        session.Version(version);
        const qbsandbox::MessageDefinitions* definitions = qbsandbox::DefinitionsFor(Session().VersionText, "US");
        ASSERT_NE(definitions, nullptr) << version;
        const auto takes = [&](std::string_view request, std::string_view element) {
            const qbsandbox::ElementDefinition* definition = definitions->Request(request);
            return definition != nullptr && definition->content.ChildNamed(element) != nullptr;
        };
        int kinds = 0;
        for (const CompanyCollectionRow& row : CompanyCollectionTable()) {
            if (!std::dynamic_pointer_cast<TxnCollectionBase>(row.as_collection(row.make()))) continue;
            for (const QueryOption& option : kQueryOptions) {
                SCOPED_TRACE(::testing::Message() << row.getter << " " << option.name << " at " << version);
                const auto collection = std::dynamic_pointer_cast<TxnCollectionBase>(row.as_collection(row.make()));
                const std::string request = std::string(collection->Descriptor().kind) + "QueryRq";
                // A kind QuickBooks has not yet at this version is refused
                // whole, by its own rule.
                if (definitions->Request(request) == nullptr) break;
                kinds += &option == &kQueryOptions[0];
                const std::string_view entity_filter = collection->Descriptor().entity_filter.empty()
                                                           ? std::string_view("EntityFilter")
                                                           : collection->Descriptor().entity_filter;
                std::vector<std::string_view> elements = {option.name == "EntityFilter" ? entity_filter
                                                                                          : option.name};
                if (option.with_entity_filter) elements.insert(elements.begin(), entity_filter);
                const std::size_t before = Sent();
                try {
                    option.query(*collection);
                } catch (const Error& e) {
                    // Refused: nothing went, and the request named has no
                    // place for the element named.
                    EXPECT_FALSE(option.kind_switch) << e.Description();
                    EXPECT_EQ(e.Number(), 0x800403EDu) << e.Description();
                    EXPECT_EQ(Sent(), before);
                    const std::string& description = e.Description();
                    const auto named = RefusalNames(description);
                    ASSERT_TRUE(named) << description;
                    const auto& [field, refused_by] = *named;
                    EXPECT_NE(definitions->Request(refused_by), nullptr) << description;
                    EXPECT_FALSE(takes(refused_by, field)) << description;
                    EXPECT_NE(std::find(elements.begin(), elements.end(), field), elements.end()) << description;
                    continue;
                }
                // Sent: every request carries the elements its request
                // takes (a kind's switch only there), and QuickBooks takes it.
                const std::vector<std::string> sent = QueryNamesSince(before);
                ASSERT_FALSE(sent.empty());
                for (std::size_t i = 0; i < sent.size(); ++i) {
                    for (std::string_view element : elements) {
                        const bool carried =
                            main->requests[before + i].find("<" + std::string(element) + ">") != std::string::npos;
                        if (option.kind_switch && !takes(sent[i], element)) {
                            EXPECT_FALSE(carried) << main->requests[before + i];
                            continue;
                        }
                        EXPECT_TRUE(takes(sent[i], element)) << sent[i] << " " << element;
                        EXPECT_TRUE(carried) << main->requests[before + i];
                    }
                }
                EXPECT_EQ(collection->Errors()->Count(), 0)
                    << (collection->Errors()->Count() > 0 ? collection->Errors()->Item(1)->Description() : "");
            }
        }
        EXPECT_GE(kinds, 15) << version;
    }
}

TEST_F(TxnQueryOptionsTest, APaidStatusOfSalesOrdersIsRefusedNamingItAndTheRequest) {
    if (Stopped()) return;
    const auto orders = QuadrelGlobals::SalesOrders();
    ASSERT_GT(orders->GetAll(false), 0);
    const long held = orders->Count();
    const std::size_t before = Sent();
    try {
        orders->GetByDateSpan(Day(2024, 1, 1), Day(2024, 12, 31), false, false, 0, qbPaidStatusNotPaidOnly);
        ADD_FAILURE() << "the paid status was not refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
        EXPECT_EQ(e.Source(), "SalesOrder");
        EXPECT_EQ(e.Description(), "PaidStatus cannot be sent: QuickBooks' SalesOrderQueryRq of qbXML " +
                                       Session().VersionText + " has no place for it");
    }
    // Nothing went, and the orders loaded before are still there.
    EXPECT_EQ(Sent(), before);
    EXPECT_EQ(orders->Count(), held);
}

TEST_F(TxnQueryOptionsTest, AMacroOfModifiedDatesIsRefusedNamingItForBuildsAndTimeEntries) {
    if (Stopped()) return;
    const std::size_t before = Sent();
    const auto expect_refused = [&](const std::function<void()>& query, std::string_view request) {
        try {
            query();
            ADD_FAILURE() << "no refusal for " << request;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu);
            EXPECT_TRUE(e.Description().starts_with("DateMacro of ModifiedDateRangeFilter cannot be sent: "
                                                    "QuickBooks' " +
                                                    std::string(request)))
                << e.Description();
        }
    };
    AssemblyBuilds builds;
    expect_refused([&] { builds.GetByDateMacro(kThisFiscalYearToDate, true); }, "BuildAssemblyQueryRq");
    TimeTrackings entries;
    expect_refused([&] { entries.GetByDateMacro(kThisFiscalYearToDate, true); }, "TimeTrackingQueryRq");
    EXPECT_EQ(Sent(), before);
    // By transaction dates they go.
    builds.GetByDateMacro(kThisFiscalYearToDate);
    EXPECT_EQ(builds.Errors()->Count(), 0);
    EXPECT_EQ(Sent(), before + 1);
}

}  // namespace
}  // namespace quadrel

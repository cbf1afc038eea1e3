// What the editions' table says held to Intuit's definitions, read at test
// time as the sandbox host reads them: at every version from 6.0 on (the
// older definitions name the US desktop alone, which there stands for every
// edition) and for the Canadian, British and Australian editions, each
// request the library writes is taken exactly where the edition's
// definitions hold it, and each element of its list and transaction queries
// likewise. Then what the refusals say, the active entries asked for
// without the element, and the builder refusing a request as it opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/engine/RecordKinds.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/RequestVersions.h"
#include "library/qbxml/xmlBldr.h"
#include "sandbox/MessageDefinitions.h"

namespace quadrel {
namespace {

using qbsandbox::DefinitionsFor;
using qbsandbox::ElementDefinition;
using qbsandbox::MessageDefinitions;

// The requests the library writes: every declared kind's query, add and
// modify, the adds and modifies of the request table, and the others by
// name (the item, name and terms lists as a whole, deletes and voids, the
// session's queries, custom fields, deleted entries, the derived lists,
// the report families and the forms shown in QuickBooks).
std::vector<std::string> WrittenRequests() {
    std::vector<std::string> names = {
        "ItemQueryRq", "EntityQueryRq", "TermsQueryRq", "ListDelRq", "TxnDelRq", "TxnVoidRq", "ClearedStatusModRq",
        "HostQueryRq", "CompanyQueryRq", "CompanyActivityQueryRq", "PreferencesQueryRq", "DataExtDefQueryRq",
        "DataExtDefAddRq", "DataExtDefModRq", "DataExtDefDelRq", "DataExtAddRq", "DataExtModRq", "DataExtDelRq",
        "ListDeletedQueryRq", "TxnDeletedQueryRq", "BillToPayQueryRq", "ReceivePaymentToDepositQueryRq",
        "GeneralSummaryReportQueryRq", "GeneralDetailReportQueryRq", "JobReportQueryRq", "TimeReportQueryRq",
        "AgingReportQueryRq", "BudgetSummaryReportQueryRq", "CustomDetailReportQueryRq",
        "CustomSummaryReportQueryRq", "PayrollDetailReportQueryRq", "PayrollSummaryReportQueryRq",
        "ListDisplayAddRq", "ListDisplayModRq", "TxnDisplayAddRq", "TxnDisplayModRq"};
    for (const RecordKind& kind : DeclaredRecordKinds()) {
        for (const char* suffix : {"QueryRq", "AddRq", "ModRq"}) names.push_back(std::string(kind.kind) + suffix);
    }
    for (const WriteRequestVersion& row : WriteRequestVersions()) {
        if (row.form == WriteForm::Request) names.emplace_back(row.name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The list and transaction queries: the declared kinds' and the three
// lists' as a whole.
std::vector<std::string> ListAndTransactionQueries() {
    std::vector<std::string> names = {"ItemQueryRq", "EntityQueryRq", "TermsQueryRq"};
    for (const RecordKind& kind : DeclaredRecordKinds()) names.push_back(std::string(kind.kind) + "QueryRq");
    return names;
}

// The elements the library writes into those queries.
constexpr std::string_view kQueryElements[] = {
    "ListID",           "FullName",         "TxnID",          "RefNumber",          "MaxReturned",
    "ActiveStatus",     "FromModifiedDate", "ToModifiedDate", "NameFilter",         "NameRangeFilter",
    "TotalBalanceFilter", "AccountType",    "ModifiedDateRangeFilter", "TxnDateRangeFilter", "EntityFilter",
    "AccountFilter",    "RefNumberFilter",  "RefNumberRangeFilter", "PaidStatus",   "IncludeLineItems",
    "IncludeLinkedTxns", "IncludeRetElement", "OwnerID",
};

bool HasChild(const ElementDefinition* request, std::string_view element) {
    return request != nullptr && request->content.ChildNamed(element) != nullptr;
}

class EditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qbsandbox::DefinitionsProblem().empty()) GTEST_SKIP() << qbsandbox::DefinitionsProblem();
    }
    ScopedSessionForTesting session;
};

TEST_F(EditionsTest, EachEditionTakesWhatItsDefinitionsHold) {
    const std::vector<std::string> requests = WrittenRequests();
    const std::vector<std::string> queries = ListAndTransactionQueries();
    ASSERT_GT(queries.size(), 40u);
    for (const char* version : {"6.0", "7.0", "8.0", "9.0", "10.0", "11.0", "12.0", "13.0", "14.0"}) {
        const MessageDefinitions* us = DefinitionsFor(version, "US");
        ASSERT_NE(us, nullptr) << version;
        for (const char* country : {"CA", "UK", "AU"}) {
            SCOPED_TRACE(std::string(country) + " " + version);
            const MessageDefinitions* edition = DefinitionsFor(version, country);
            ASSERT_NE(edition, nullptr);
            session.Version(std::stod(version));
            Session().Country = country;
            const Amount v = Session().SessionVersion;
            // What the US edition lacks too is a matter of the version.
            for (const std::string& request : requests) {
                if (us->Request(request) == nullptr) continue;
                EXPECT_EQ(EditionTakesRequest(request, v), edition->Request(request) != nullptr) << request;
            }
            for (const std::string& query : queries) {
                const ElementDefinition* held = edition->Request(query);
                if (held == nullptr) continue;
                for (const std::string_view element : kQueryElements) {
                    if (!HasChild(us->Request(query), element)) continue;
                    EXPECT_EQ(EditionQueriesTake(element, v), HasChild(held, element)) << query << " " << element;
                }
            }
        }
    }
}

// The paths below `body` (the US edition's) that `edition`'s body lacks.
void Lacking(const ElementDefinition& body, const ElementDefinition& edition, const std::string& prefix,
             std::vector<std::string>& paths) {
    for (std::size_t at = 0; at < body.content.Positions(); ++at) {
        const ElementDefinition& child = body.content.At(static_cast<std::uint32_t>(at));
        const std::string path = prefix.empty() ? std::string(child.name) : prefix + "/" + std::string(child.name);
        const ElementDefinition* held = edition.content.ChildNamed(child.name);
        if (held == nullptr) {
            paths.push_back(path);
        } else if (child.type == qbsandbox::ValueType::Aggregate) {
            Lacking(child, *held, path, paths);
        }
    }
}

// Each add and modify of the Australian qbXML 6.0 leaves out all its
// definitions lack beside the US edition's of the version (and what they
// lack beside the other editions', as the walk of the field tables finds).
TEST_F(EditionsTest, TheAustralianQbxml60AddsAndModifiesLeaveOutWhatItsDefinitionsLack) {
    const MessageDefinitions* us = DefinitionsFor("6.0", "US");
    const MessageDefinitions* au = DefinitionsFor("6.0", "AU");
    ASSERT_NE(us, nullptr);
    ASSERT_NE(au, nullptr);
    session.Version(6.0, "AU");
    const Amount v = Session().SessionVersion;
    int checked = 0;
    for (const std::string& request : WrittenRequests()) {
        if (!request.ends_with("AddRq") && !request.ends_with("ModRq")) continue;
        if (!EditionTakesRequest(request, v)) continue;
        SCOPED_TRACE(request);
        const std::string body = request.substr(0, request.size() - 2);
        const ElementDefinition* full = us->Request(request);
        const ElementDefinition* held = au->Request(request);
        ASSERT_TRUE(full != nullptr && held != nullptr);
        std::vector<std::string> expected;
        Lacking(*full->content.ChildNamed(body), *held->content.ChildNamed(body), {}, expected);
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        const std::vector<std::string_view> table = RequestElementsLacking(request, v);
        for (const std::string& path : expected) {
            EXPECT_NE(std::find(table.begin(), table.end(), path), table.end()) << path << " is not in the table";
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// The editions and versions a session may speak beside the US one's, as
// a connection sets them: the Australian qbXML 6.0 by its prefix, every
// other by the host's country (QuickBooks names no edition in its later
// versions).
struct EditionAt {
    const char* country;
    const char* version;
};

std::vector<EditionAt> EveryEditionAndVersion() {
    std::vector<EditionAt> all;
    for (const char* version : {"6.0", "7.0", "8.0", "9.0", "10.0", "11.0", "12.0", "13.0", "14.0"}) {
        for (const char* country : {"CA", "UK", "AU"}) all.push_back({country, version});
    }
    return all;
}

void SpeakAs(ScopedSessionForTesting& session, const EditionAt& at) {
    const bool prefixed = std::string_view(at.country) == "AU" && std::string_view(at.version) == "6.0";
    session.Version(std::stod(at.version), prefixed ? "AU" : "");
    Session().Country = at.country;
    SetEditionFlags(Session());
}

// Whether the aggregate `body` holds the element at `path` ("BillAddress/Addr5").
bool HoldsPath(const ElementDefinition& body, std::string_view path) {
    const ElementDefinition* at = &body;
    while (at != nullptr && !path.empty()) {
        const std::size_t slash = path.find('/');
        at = at->content.ChildNamed(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at != nullptr;
}

// Every add and modify row of every field table, at every edition and
// version: a row the session's edition writes (by its edition gate and
// versions; a row written under a condition counts as written) is an
// element of that edition's request, or one the editions' table lists as
// lacking, so that a default is left out and a caller's value refused; an
// element the edition's request holds is written by some row for it, so
// that no setter refuses it; and what the table lists as lacking, the
// edition's definitions lack.
TEST_F(EditionsTest, EveryFieldTableRowFitsEveryEditionAtEveryVersion) {
    const std::vector<RecordKind> kinds = DeclaredRecordKinds();
    std::size_t walked = 0;
    for (const EditionAt& at : EveryEditionAndVersion()) {
        const MessageDefinitions* edition = DefinitionsFor(at.version, at.country);
        ASSERT_NE(edition, nullptr);
        std::vector<const MessageDefinitions*> every;
        for (const char* country : {"US", "CA", "UK", "AU"}) every.push_back(DefinitionsFor(at.version, country));
        SpeakAs(session, at);
        const Amount v = Session().SessionVersion;
        for (const RecordKind& kind : kinds) {
            for (const Body body : {kAdd, kMod}) {
                const std::string aggregate = std::string(kind.kind) + (body == kAdd ? "Add" : "Mod");
                const std::string request = aggregate + "Rq";
                if (!EditionTakesRequest(request, v)) continue;
                const ElementDefinition* held = edition->Request(request);
                held = held ? held->content.ChildNamed(aggregate) : nullptr;
                if (held == nullptr) continue;
                SCOPED_TRACE(std::string(at.country) + " " + at.version + " " + request);
                const std::vector<std::string_view> lacking = RequestElementsLacking(request, v);
                // A row whose element no edition's request of the version
                // holds is its own codec's (an element it names otherwise)
                // or a matter of versions, not of editions.
                const auto some_edition_holds = [&](std::string_view element) {
                    return std::any_of(every.begin(), every.end(), [&](const MessageDefinitions* other) {
                        const ElementDefinition* rq = other ? other->Request(request) : nullptr;
                        const ElementDefinition* agg = rq ? rq->content.ChildNamed(aggregate) : nullptr;
                        return agg && agg->content.ChildNamed(element);
                    });
                };
                const auto in_versions = [&](const DeclaredRequestRow& row) {
                    return v >= row.min_version && (row.below_version.IsZero() || v < row.below_version);
                };
                const auto written = [&](std::string_view element) {
                    return std::any_of(kind.requests.begin(), kind.requests.end(), [&](const DeclaredRequestRow& row) {
                        return row.element == element && (row.bodies & body) && in_versions(row) &&
                               EditionWrites(row.edition);
                    });
                };
                for (const DeclaredRequestRow& row : kind.requests) {
                    if (!(row.bodies & body) || !in_versions(row) || !some_edition_holds(row.element)) continue;
                    ++walked;
                    const bool placed = held->content.ChildNamed(row.element) != nullptr;
                    if (EditionWrites(row.edition)) {
                        EXPECT_TRUE(placed || std::find(lacking.begin(), lacking.end(), row.element) != lacking.end())
                            << row.element << " is written, but the edition's request has no place for it";
                    } else {
                        EXPECT_TRUE(!placed || written(row.element))
                            << row.element << " is held by the edition's request, but no row writes it there";
                    }
                }
                for (const std::string_view path : lacking) {
                    EXPECT_FALSE(HoldsPath(*held, path)) << path << " is listed as lacking, but the edition holds it";
                }
            }
        }
    }
    EXPECT_GT(walked, 5000u);
}

// The tax totals after a form's lines, held to the definitions a session's
// requests are checked against: every add and modify of a form that writes
// them has a place for both exactly where they can be set. A session of a
// non-US edition's own qbXML reads them at every version; one of the US
// edition's qbXML, whatever its host's country, neither reads nor sets them.
// The British and Australian editions' own qbXML below 6.0 has no
// definitions of its own: it sets them as the Canadian one does.
TEST_F(EditionsTest, TaxTotalsAreSetWhereTheSessionsDefinitionsHoldThem) {
    struct Case {
        const char* version;  // as the session speaks it
        const char* country;
        bool read, set;
        bool defined = true;  // the definitions are the edition's own
    };
    const Case cases[] = {
        {"2.0", "US", false, false},    {"5.0", "US", false, false},    {"13.0", "US", false, false},
        {"3.0", "CA", false, false},    {"5.0", "CA", false, false},    {"5.0", "UK", false, false},
        {"7.0", "CA", false, false},    {"13.0", "UK", false, false},   {"13.0", "AU", false, false},
        {"CA2.0", "CA", true, true},    {"CA3.0", "CA", true, true},    {"AU6.0", "AU", true, false},
        {"UK13.0", "UK", true, false},  {"UK3.0", "UK", true, true, false}, {"AU3.0", "AU", true, true, false},
    };
    const auto refusal = [](bool to_send) -> std::string {
        try {
            RequireTaxTotal("Tax1Total", to_send);
            return "taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x80040408u);
            EXPECT_EQ(e.Source(), "quadrel");
            return e.Description();
        }
    };
    const std::string non_us_only = "This property is only supported for non-US versions of QuickBooks.";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.country) + " " + c.version);
        const std::string_view text(c.version);
        const std::string_view prefix = VersionNamesEdition(text) ? text.substr(0, 2) : std::string_view();
        session.Version(std::stod(std::string(text.substr(prefix.size()))), prefix);
        Session().Country = c.country;
        SetEditionFlags(Session());
        ASSERT_EQ(Session().VersionText, c.version);
        EXPECT_EQ(refusal(false), c.read ? "taken" : non_us_only);
        EXPECT_EQ(refusal(true), c.set    ? "taken"
                                 : c.read ? "Tax1Total is not supported by this edition of QuickBooks."
                                          : non_us_only);
        if (!c.defined) continue;
        const MessageDefinitions* definitions = DefinitionsFor(c.version, c.country);
        ASSERT_NE(definitions, nullptr);
        int compared = 0;
        for (const RecordKind& kind : DeclaredRecordKinds()) {
            for (const Body body : {kAdd, kMod}) {
                const bool writes = std::any_of(kind.requests.begin(), kind.requests.end(), [&](const auto& row) {
                    return row.element == "Tax1Total" && (row.bodies & body);
                });
                const std::string aggregate = std::string(kind.kind) + (body == kAdd ? "Add" : "Mod");
                const ElementDefinition* request = definitions->Request(aggregate + "Rq");
                if (!writes || request == nullptr) continue;
                const ElementDefinition* held = request->content.ChildNamed(aggregate);
                EXPECT_EQ(HasChild(held, "Tax1Total"), c.set) << aggregate;
                EXPECT_EQ(HasChild(held, "Tax2Total"), c.set) << aggregate;
                ++compared;
            }
        }
        EXPECT_GT(compared, 0);
    }
}

// A body is fitted where it is written: what the edition lacks goes when it
// holds nothing a caller gave, and is refused, naming it, when it does.
TEST_F(EditionsTest, ABodyLosesWhatTheEditionLacksUnlessACallerGaveIt) {
    session.Version(6.0, "AU");
    const Amount v = Session().SessionVersion;
    const std::string before = "<CustomerAddRq requestID = \"1\">";
    std::string text = before +
                       "<CustomerAdd><Name>Wattle</Name><IsActive>true</IsActive><BillAddress><Addr1>2 Bay St"
                       "</Addr1><Addr5></Addr5></BillAddress><Contact></Contact><JobStatus></JobStatus>"
                       "<Phone>02 5550 1234</Phone></CustomerAdd>";
    FitRequestToEdition(text, before.size(), "CustomerAddRq", v);
    EXPECT_EQ(text, before + "<CustomerAdd><Name>Wattle</Name><BillAddress><Addr1>2 Bay St</Addr1></BillAddress>"
                             "<Phone>02 5550 1234</Phone></CustomerAdd>");
    const struct {
        const char* body;
        const char* says;
    } refused[] = {
        {"<CustomerAdd><Name>W</Name><IsActive>false</IsActive></CustomerAdd>", "IsActive cannot be sent"},
        {"<CustomerAdd><Name>W</Name><Contact>Ann</Contact></CustomerAdd>", "takes no Contact"},
        {"<CustomerAdd><ShipAddress><Note>Rear</Note></ShipAddress></CustomerAdd>", "takes no ShipAddress/Note"},
    };
    for (const auto& r : refused) {
        std::string body = before + r.body;
        try {
            FitRequestToEdition(body, before.size(), "CustomerAddRq", v, "Customer");
            ADD_FAILURE() << r.body << " was taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu);
            EXPECT_EQ(e.Source(), "Customer");
            EXPECT_NE(e.Description().find(r.says), std::string::npos) << e.Description();
            EXPECT_NE(e.Description().find("the CustomerAddRq of QuickBooks' Australian edition (qbXML AU6.0)"),
                      std::string::npos)
                << e.Description();
        }
    }
    // The US edition lacks none of it.
    session.Version(6.0);
    std::string us = before + "<CustomerAdd><Contact>Ann</Contact></CustomerAdd>";
    const std::string written = us;
    FitRequestToEdition(us, before.size(), "CustomerAddRq", Session().SessionVersion);
    EXPECT_EQ(us, written);
}

// The refusals name the edition and the version the session speaks, and
// the active entries are asked for without the element.
TEST_F(EditionsTest, TheAustralianQbxml60RefusesWhatItLacksAndNamesItself) {
    session.Version(6.0, "AU");
    const Amount v = Session().SessionVersion;
    EXPECT_EQ(SessionEdition(), QbEdition::Australia);
    EXPECT_FALSE(EditionTakesCustomFields(v));
    EXPECT_FALSE(WritesActiveStatus("ActiveOnly", "CustomerQueryRq", "Customer", v));
    for (const char* status : {"All", "InactiveOnly"}) {
        try {
            WritesActiveStatus(status, "CustomerQueryRq", "Customer", v);
            ADD_FAILURE() << status << " was taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu);
            EXPECT_EQ(e.Source(), "Customer");
            EXPECT_NE(e.Description().find("inactive entries cannot be sent: the CustomerQueryRq of QuickBooks' "
                                           "Australian edition (qbXML AU6.0) takes no ActiveStatus"),
                      std::string::npos)
                << e.Description();
        }
    }
    try {
        RequireEditionRequest("ListDelRq", v, "Customer");
        ADD_FAILURE() << "a list delete was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
        EXPECT_EQ(e.Source(), "Customer");
        EXPECT_EQ(e.Description(), "The version of QuickBooks you are running does not support this feature. "
                                   "QuickBooks' Australian edition (qbXML AU6.0) has no ListDelRq; nothing was sent.");
    }

    // The same edition at qbXML 7.0, and the US edition, lack none of it.
    for (const char* edition : {"AU", ""}) {
        session.Version(7.0, edition);
        EXPECT_TRUE(WritesActiveStatus("All", "CustomerQueryRq", "Customer", Session().SessionVersion)) << edition;
        EXPECT_TRUE(EditionTakesRequest("ListDelRq", Session().SessionVersion)) << edition;
        EXPECT_TRUE(EditionTakesCustomFields(Session().SessionVersion)) << edition;
    }
    // A host of the country without a prefix on its version is of its edition.
    session.Version(11.0);
    Session().Country = "UK";
    EXPECT_EQ(SessionEdition(), QbEdition::UK);
    EXPECT_FALSE(EditionTakesRequest("SalesTaxPaymentCheckQueryRq", Session().SessionVersion));
}

TEST_F(EditionsTest, TheBuilderRefusesARequestTheEditionLacksButWritesRecordFiles) {
    session.Version(6.0, "AU");
    xmlBldr b;
    b.NewClear();
    EXPECT_NO_THROW(b.OpenAggregate("CustomerQueryRq", "requestID", "1"));
    EXPECT_THROW(b.OpenAggregate("ListDelRq", "requestID", "1"), Error);
    EXPECT_THROW(b.OpenAggregateOnly("OtherNameQueryRq"), Error);
    // A query asking for custom fields is refused where it would write them.
    b.NewClear();
    b.OpenAggregateOnly("CustomerQueryRq");
    EXPECT_THROW(b.AddDataExtTag(true, 14), Error);
    // The library's own record file holds what it holds, whatever the edition.
    b.IOClear();
    EXPECT_NO_THROW(b.OpenAggregateOnly("OtherNameAddRq"));
}

}  // namespace
}  // namespace quadrel

// Queries in pages against the sandbox host directly (no service between):
// the table of iterator requests against Intuit's definitions, the merged
// answer against the host's whole answer, what goes as it is, refused and
// lost pages, and the progress told.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/ReceiveProgress.h"
#include "sandbox/Generator.h"
#include "sandbox/MessageDefinitions.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/QueryPages.h"

namespace webconnector {
namespace {

// The requests of an ops file (QBXMLMsgsRq's children).
std::vector<std::string> RequestsOf(const std::filesystem::path& file) {
    // Reads the file afresh with pugixml rather than through MessageDefinitions, so the request
    // names come from the document itself and a request the US edition lacks can still turn up
    // here.
    pugi::xml_document document;
    // A file that fails to load is reported but does not stop the helper: pugixml's missing nodes
    // are null handles, so the chain of child() calls below then yields an empty list.
    EXPECT_TRUE(document.load_file(file.c_str())) << file;
    std::vector<std::string> names;
    for (pugi::xml_node request : document.child("QBXML").child("QBXMLMsgsRq").children()) {
        // Comments and text among the children are nodes too; without this test they would land in
        // the list as names.
        if (request.type() == pugi::node_element) names.emplace_back(request.name());
    }
    return names;
}

TEST(webconnector_QueryPages, TheIteratorTableIsIntuitsDefinitions) {
    // Without the definitions there is nothing to compare the table with, so the test is skipped
    // with the reason instead of failing.
    if (const std::string problem = qbsandbox::DefinitionsProblem(); !problem.empty()) {
        GTEST_SKIP() << "the qbXML definitions this test checks against are missing: " << problem;
    }
    std::set<std::string> seen;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(qbsandbox::DefinitionsFolder())) {
        const std::string name = entry.path().filename().string();
        // Of the folder's files, those whose names begin with qbxmlops are read, except the ones
        // beginning with qbxmlopsCA, as the definitions below are read for the US edition.
        if (!name.starts_with("qbxmlops") || name.starts_with("qbxmlopsCA")) continue;
        ++files;
        const auto definitions = qbsandbox::MessageDefinitions::Read(entry.path(), qbsandbox::Edition::US);
        const double version = std::stod(definitions->Version());
        for (const std::string& request : RequestsOf(entry.path())) {
            const qbsandbox::ElementDefinition* definition = definitions->Request(request);
            if (definition == nullptr) continue;  // not in the US edition
            const bool iterates = std::any_of(definition->attributes.begin(), definition->attributes.end(),
                                              [](const auto& attribute) { return attribute.name == "iterator"; });
            const double since = IteratorSince(request);
            // Checked in both directions: the attribute must be there from the table's version on
            // and absent in the files before it. The test for more than 0 is needed because 0
            // means no iterators and would otherwise pass as an early version; the small tolerance
            // lets a version equal to the file's count as reached although both are doubles.
            EXPECT_EQ(iterates, since > 0 && since <= version + 1e-9) << request << " in " << name;
            if (!iterates) continue;
            seen.insert(request);
            // MaxReturned may open the query, unless a child that may
            // open it but never stand after MaxReturned names records one
            // by one; a query where it cannot open goes whole.
            const qbsandbox::ContentModel& content = definition->content;
            // State 0 is the start of the content model, and taking a transition leads to the
            // state position + 1. No transition therefore leads back to 0, which leaves 0 free to
            // mean that MaxReturned cannot open the request.
            std::uint32_t afterMax = 0;
            for (const auto& transition : content.From(0)) {
                if (transition.name == "MaxReturned") afterMax = transition.position + 1;
            }
            // Gathers the names that can stand anywhere after an opening MaxReturned, not just
            // directly behind it, by walking the content model from that state.
            std::set<std::string_view> followers;
            std::vector<std::uint32_t> states{afterMax};
            std::set<std::uint32_t> visited{afterMax};
            // When MaxReturned cannot open the request the walk is skipped: afterMax would be the
            // start state, and the names found from there would not be followers of MaxReturned.
            while (afterMax != 0 && !states.empty()) {
                const std::uint32_t state = states.back();
                states.pop_back();
                for (const auto& transition : content.From(state)) {
                    followers.insert(transition.name);
                    // A state is queued the first time it is reached, so a repeatable element,
                    // whose transition leads back to a known state, cannot keep the walk going for
                    // ever.
                    if (visited.insert(transition.position + 1).second) states.push_back(transition.position + 1);
                }
            }
            bool leads = afterMax != 0;
            // Looks at the other children that may open the request. One that can also follow
            // MaxReturned does no harm, since MaxReturned can be put in front of it. One that
            // cannot must be known to NamesRecords, which makes a query holding it go whole;
            // otherwise paging would write a request the definitions do not allow.
            for (const auto& transition : content.From(0)) {
                if (transition.name == "MaxReturned" || followers.contains(transition.name)) continue;
                leads = leads && NamesRecords(request, transition.name);
            }
            EXPECT_EQ(MaxReturnedLeads(request), leads) << request << " in " << name;
        }
    }
    // Guards against a folder with few or no matching files, where the loop would check next to
    // nothing and still pass.
    EXPECT_GE(files, 13);
    // Requests of the first version with iterators and of later ones were met.
    for (const char* request : {"InvoiceQueryRq", "CustomerQueryRq", "ItemQueryRq", "LeadQueryRq", "TransferQueryRq"}) {
        EXPECT_TRUE(seen.contains(request)) << request;
    }
    // A report query and the host query stand for the requests the table must not know: the answer
    // is 0, not a version.
    EXPECT_EQ(IteratorSince("GeneralDetailReportQueryRq"), 0);
    EXPECT_EQ(IteratorSince("HostQueryRq"), 0);
}

// The sandbox host on a small generated company, and an exchange that
// notes each request it sends and may change it first.
class QueryPagesTest : public ::testing::Test {
protected:
    // The counts are what the tests' numbers rest on: 23 customers in pages of 7 take 4 exchanges,
    // 40 invoices take 6. The company file is written and the variables are set before the
    // connection is opened; host_ itself is already constructed when this body runs.
    QueryPagesTest() {
        qbsandbox::GeneratorOptions options;
        options.customers = 23;
        options.invoices = 40;
        options.lines = 2;
        platform::WriteFileAtomically(folder_ / "company.xml", qbsandbox::GenerateCompany(options));
        environment_.Set("QBSANDBOX_COMPANY", (folder_ / "company.xml").string());
        environment_.Set("QBSANDBOX_QBW_INI", (folder_ / "qbw.ini").string());
        host_.OpenConnection("", "test");
        ticket_ = host_.BeginSession("", platform::kOpenModeDontCare);
        exchange_ = [this](const std::string& request, platform::ResponseSink& sink, const WaitNotice&) {
            // Noted before change_ is applied, so sent_ shows what ExchangeInPages wrote and not
            // what the host received. The size after the push numbers the exchanges from 1.
            sent_.push_back(request);
            const std::string changed = change_ ? change_(request, sent_.size()) : request;
            host_.ProcessRequestInto(ticket_, changed, sink);
        };
    }
    // Ends the session before the connection it belongs to, while the members are still alive.
    ~QueryPagesTest() override {
        host_.EndSession(ticket_);
        host_.CloseConnection();
    }

    // Goes past exchange_, so it neither adds to sent_ nor passes through change_; its answer is
    // the yardstick for the paged one.
    std::string Direct(const std::string& request) { return host_.ProcessRequest(ticket_, request); }
    std::string Paged(const std::string& request, std::uint32_t pageSize = 7) {
        // Cleared for each call, so that the size of sent_ afterwards is the number of exchanges
        // of this query alone.
        sent_.clear();
        platform::PieceCollector collector;
        ExchangeInPages(request, PagingRules{pageSize, "13.0"}, exchange_, collector);
        return platform::JoinPieces(std::move(collector.pieces));
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the folder and
    // the variables pointing into it outlast host_.
    platform::TemporaryFolder folder_;
    platform::ScopedEnvironment environment_;
    qbsandbox::SandboxProcessor host_;
    std::string ticket_;
    ExchangeFunction exchange_;
    std::vector<std::string> sent_;
    // Left empty, requests reach the host as sent. A test sets it to alter a chosen exchange by
    // its number, counted from 1.
    std::function<std::string(const std::string& request, std::size_t number)> change_;
};

// Wraps the requests in a message set. They are inserted as they stand, so the caller escapes
// special characters itself, as in requestID="x&amp;1".
std::string Set(const std::string& requests, const char* onError = "stopOnError", const char* version = "13.0") {
    return std::string("<?xml version=\"1.0\"?><?qbxml version=\"") + version +
           "\"?><QBXML><QBXMLMsgsRq onError=\"" + onError + "\">" + requests + "</QBXMLMsgsRq></QBXML>";
}

TEST_F(QueryPagesTest, PagedQueriesGiveTheWholeAnswerByteForByte) {
    struct Case {
        const char* what;
        std::string request;
        // 0 leaves the number unchecked, for the cases where the count is not the point.
        std::size_t pages;  // the requests sent
    };
    // Each case opens with a query that can be paged, because the loop looks for iterator="Start"
    // in the first exchange. With pages of 7, 23 customers come as 7, 7, 7 and 2, and 40 invoices
    // as five pages of 7 and one of 5; a query that finds nothing still takes one exchange.
    const Case cases[] = {
        {"customers", Set("<CustomerQueryRq requestID=\"4\"/>"), 4},
        {"invoices with lines", Set("<InvoiceQueryRq requestID=\"x&amp;1\"><IncludeLineItems>true</IncludeLineItems>"
                                    "</InvoiceQueryRq>"), 6},
        {"items", Set("<ItemQueryRq requestID=\"2\"><ActiveStatus>All</ActiveStatus></ItemQueryRq>"), 0},
        {"a count asked for", Set("<InvoiceQueryRq requestID=\"3\" metaData=\"MetaDataAndResponseData\"/>"), 6},
        {"nothing found", Set("<InvoiceQueryRq><RefNumberFilter><MatchCriterion>StartsWith</MatchCriterion>"
                              "<RefNumber>nothing-like-it</RefNumber></RefNumberFilter></InvoiceQueryRq>"), 1},
        {"several requests in order",
         Set("<CustomerQueryRq requestID=\"1\"/><HostQueryRq requestID=\"2\"/><CompanyQueryRq requestID=\"3\"/>"
             "<InvoiceQueryRq requestID=\"4\"/>", "continueOnError"), 0},
        {"stopOnError after an error",
         Set("<CustomerQueryRq requestID=\"1\"/><InvoiceQueryRq requestID=\"2\"><EntityFilter><ListID>NO-SUCH-ID"
             "</ListID></EntityFilter></InvoiceQueryRq><HostQueryRq requestID=\"3\"/>"), 0},
    };
    for (const Case& c : cases) {
        const std::string direct = Direct(c.request);
        // Compares whole texts, so a stray iterator attribute, a retCount of one page instead of
        // the query, or a changed order of responses would show as a difference.
        EXPECT_EQ(Paged(c.request), direct) << c.what;
        if (c.pages > 0) {
            EXPECT_EQ(sent_.size(), c.pages) << c.what;
        }
        // Stops here on an empty list, since the next check reads its first element.
        ASSERT_FALSE(sent_.empty());
        EXPECT_NE(sent_[0].find("iterator=\"Start\"><MaxReturned>7</MaxReturned>"), std::string::npos) << c.what;
    }
}

TEST_F(QueryPagesTest, ThePagesStartAndContinueWithThePageSize) {
    // 23 customers in pages of 10 come as 10, 10 and 3, hence the three exchanges expected below.
    Paged(Set("<CustomerQueryRq requestID=\"9\"><ActiveStatus>All</ActiveStatus></CustomerQueryRq>"), 10);
    ASSERT_EQ(sent_.size(), 3u);
    // MaxReturned has to stand before the query's own ActiveStatus, because qbXML prescribes the
    // order of child elements.
    EXPECT_NE(sent_[0].find("<CustomerQueryRq requestID=\"9\" iterator=\"Start\"><MaxReturned>10</MaxReturned>"
                            "<ActiveStatus>All</ActiveStatus></CustomerQueryRq>"), std::string::npos) << sent_[0];
    // Skips the 12 characters of iteratorID=" to reach the value, which runs to the next quotation
    // mark. The ID is taken from the second exchange because the first, a Start, has none yet.
    const std::size_t at = sent_[1].find("iteratorID=\"") + 12;
    const std::string id = sent_[1].substr(at, sent_[1].find('"', at) - at);
    EXPECT_EQ(id.size(), 38u) << id;  // QuickBooks' iterator, a GUID in braces
    // Each later page repeats the same ID, requestID, page size and filter; the filter is not left
    // out once the iterator runs.
    for (std::size_t i = 1; i < sent_.size(); ++i) {
        EXPECT_NE(sent_[i].find("<CustomerQueryRq requestID=\"9\" iterator=\"Continue\" iteratorID=\"" + id +
                                "\"><MaxReturned>10</MaxReturned><ActiveStatus>All</ActiveStatus>"),
                  std::string::npos) << sent_[i];
    }
}

TEST_F(QueryPagesTest, QueriesTheCallerPagesOrLimitsAndRequestsWithoutIteratorsGoAsTheyAre) {
    // Kept as the last case, since the loop recognises it by its position and checks it
    // differently.
    const std::string iterated = Set("<CustomerQueryRq requestID=\"1\" iterator=\"Start\"><MaxReturned>5</MaxReturned>"
                                     "</CustomerQueryRq>");
    // Covers the reasons for going whole: the caller's own limit, metadata alone, records named
    // one by one, a declared version (4.0) before the query has iterators, requests that never
    // have them, and the caller's own iterator. The two requests without iterators must also share
    // one exchange.
    const std::string cases[] = {
        Set("<CustomerQueryRq><MaxReturned>5</MaxReturned></CustomerQueryRq>"),
        Set("<CustomerQueryRq metaData=\"MetaDataOnly\"/>"),
        Set("<InvoiceQueryRq><RefNumber>1001</RefNumber><RefNumber>1002</RefNumber></InvoiceQueryRq>"),
        Set("<CustomerQueryRq/>", "stopOnError", "4.0"),
        Set("<HostQueryRq/><PreferencesQueryRq/>"),
        Set("<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnDetailByAccount</GeneralDetailReportType>"
            "</GeneralDetailReportQueryRq>"),
        iterated,
    };
    for (const std::string& request : cases) {
        const std::string direct = Direct(request);
        const std::string paged = Paged(request);
        ASSERT_EQ(sent_.size(), 1u) << request;
        // Not merely equivalent but the same text: a request that is not paged must not be
        // rewritten on its way.
        EXPECT_EQ(sent_[0], request);
        // The caller's own iterator is its own: its attributes come back.
        if (&request == &cases[std::size(cases) - 1]) {
            // The direct and the paged run each start an iterator of their own, and their IDs need
            // not agree, so the attributes are looked for instead of comparing the whole answers.
            EXPECT_NE(paged.find("retCount=\"5\" iteratorRemainingCount=\""), std::string::npos) << paged;
        } else {
            EXPECT_EQ(paged, direct) << request;
        }
    }
    // A page size of none sends every query whole.
    platform::PieceCollector whole;
    // Needed here because this call does not go through Paged, which clears the list itself.
    sent_.clear();
    ExchangeInPages(Set("<InvoiceQueryRq/>"), PagingRules{0, "13.0"}, exchange_, whole);
    EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(QueryPagesTest, ARefusedOrLostPageFailsTheQueryWithItsStatusOrError) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    // The observer belongs to the process and holds a reference to the local told, so it must be
    // removed before the test returns. Returning true lets the query go on.
    platform::SetReceiveProgressObserver([&told](const platform::ReceiveProgress& progress) {
        EXPECT_EQ(progress.request, "InvoiceQueryRq");
        told.emplace_back(progress.received, progress.total);
        return true;
    });
    const std::string query = Set("<InvoiceQueryRq requestID=\"1\"/>");
    // QuickBooks no longer knows the iterator on the third page.
    change_ = [](const std::string& request, std::size_t number) {
        // The first two pages pass unchanged; the third is the second Continue, so it carries an
        // iteratorID that can be replaced.
        if (number != 3) return request;
        std::string changed = request;
        const std::size_t at = changed.find("iteratorID=\"") + 12;
        changed.replace(at, changed.find('"', at) - at, "{0000dead-5a4d-4b1c-9e2f-000000000000}");
        return changed;
    };
    platform::PieceCollector collector;
    try {
        ExchangeInPages(query, PagingRules{7, "13.0"}, exchange_, collector);
        ADD_FAILURE() << "no error";
    } catch (const quadrel::Error& error) {
        // The status of the refused page becomes the error's number, and its description names the
        // page, the query and the ID the host did not know.
        EXPECT_EQ(error.Number(), 3000u);
        EXPECT_NE(error.Description().find("QuickBooks refused page 3 of the InvoiceQueryRq query"), std::string::npos)
            << error.Description();
        EXPECT_NE(error.Description().find("{0000dead-5a4d-4b1c-9e2f-000000000000}"), std::string::npos);
    }
    // Two pages of 7 were told out of 40; the refused third page adds no entry.
    EXPECT_EQ(told, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{7, 40}, {14, 40}}));
    // The connection lost on the third page: its error, as the exchange raised it.
    change_ = {};
    // Counts the exchanges of this second run. change_ was emptied before it, since the pages that
    // succeed still go through exchange_.
    int pages = 0;
    const ExchangeFunction losing = [&](const std::string& request, platform::ResponseSink& sink, const WaitNotice&) {
        // Thrown before the host is asked. The page may be fetched on another thread, yet the
        // error must reach the caller's thread with its number and text unchanged.
        if (++pages == 3) throw quadrel::Error(0x80040401, "QBWebConnector", "The connection was lost.");
        exchange_(request, sink, {});
    };
    try {
        ExchangeInPages(query, PagingRules{7, "13.0"}, losing, collector);
        ADD_FAILURE() << "no error";
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), 0x80040401u);
        EXPECT_EQ(error.Description(), "The connection was lost.");
    }
    platform::SetReceiveProgressObserver({});
}

TEST_F(QueryPagesTest, EachPageTellsTheRecordsReceivedOfTheWhole) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told, reported;
    platform::SetReceiveProgressObserver([&told](const platform::ReceiveProgress& progress) {
        told.emplace_back(progress.received, progress.total);
        return true;
    });
    platform::PieceCollector collector;
    // Watches the same query through both channels, the report argument and the process's
    // observer, which must agree.
    ExchangeInPages(Set("<InvoiceQueryRq/>"), PagingRules{15, "13.0"}, exchange_, collector,
                    [&reported](std::uint64_t done, std::uint64_t total) { reported.emplace_back(done, total); });
    platform::SetReceiveProgressObserver({});
    // The counts are running totals, not page sizes: 40 invoices in pages of 15 give 15, 30 and
    // 40, and the total is already known at the first page.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{15, 40}, {30, 40}, {40, 40}};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(reported, expected);
}

// The program gives the query up after its second page: it fails there as
// cancelled, and no page after the ones asked for ahead is asked for.
TEST_F(QueryPagesTest, AQueryGivenUpAfterAPageEndsThereAsCancelled) {
    std::vector<std::uint64_t> told;
    platform::SetReceiveProgressObserver([&told](const platform::ReceiveProgress& progress) {
        told.push_back(progress.received);
        // True after the first page (5 is less than 10) and false after the second (10 is not), so
        // the query is given up exactly there.
        return progress.received < 10;
    });
    platform::PieceCollector collector;
    try {
        ExchangeInPages(Set("<InvoiceQueryRq/>"), PagingRules{5, "13.0"}, exchange_, collector);
        ADD_FAILURE() << "no error";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("cancelled by the user"), std::string::npos) << error.Description();
    }
    platform::SetReceiveProgressObserver({});
    // Nothing is told after the false answer, even if a page asked for ahead arrives.
    EXPECT_EQ(told, (std::vector<std::uint64_t>{5, 10}));
    // An upper limit and not an exact count, because how many pages were asked for ahead by then
    // depends on the timing of the fetching thread.
    EXPECT_LE(sent_.size(), 4u) << "the two pages taken and at most two asked for ahead, of eight";
}

}  // namespace
}  // namespace webconnector

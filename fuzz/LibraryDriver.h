// Driving the object library the way a client does, for the response
// fuzzers and for the seed corpus (the same calls against the sandbox host
// give the seeds their real traffic).
//
// A connection is opened through a request processor chosen by ProgID: the
// scripted host of the fuzzers, which answers the session's host, company
// and preferences queries with texts of its own and every other request
// with the input, or the sandbox host on a company file. Then every
// collection the company root serves, as its collection table lists them,
// is driven: list collections are queried in full, for active entries, by
// name and by id, walked (names, parents, children, checks) and one changed
// member is committed; custom-field definitions are loaded; transaction
// collections are queried and walked likewise. A class that joins the
// table is driven without a change here. Beside the table, the engine's
// declared test kind of invoice (header references, ship address, item
// lines, linked transactions, custom fields) is queried, its lines loaded
// late, and a new invoice committed, over a company root of its own; and
// every kind of report is run. The response targets drive the collections
// a family at a time (names, items, lists, sales, purchases, ledger, and
// the reports).
//
// Every record the library holds after a query is written back as a Ret
// record (the library's record file) and read again: the text must load as
// XML and read; for a list entry, reading it must give the object that
// wrote it (the second writing equals the first).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quadrel {
class Company;
class QBConnection;
}

namespace quadrel::fuzz {

// The ProgID of the scripted host.
inline constexpr std::string_view kScriptedHostProgId = "QuadrelFuzz.ScriptedHost";

// What the scripted host answers: one text per session query, and one for
// every other request. A text left out is the host's ordinary answer: the
// sample company's host (QuickBooks Pro 2014, US, qbXML up to 13.0), its
// company record and preferences, and "no match" to every other request.
struct HostAnswers {
    std::optional<std::string> host;
    std::optional<std::string> company;
    std::optional<std::string> preferences;
    std::optional<std::string> other;
};

// A new scripted host (registered under kScriptedHostProgId on first use)
// with these answers, for the next connect.
void ScriptHost(HostAnswers answers);
// From now on the scripted host answers every request but the session's
// three queries with `text`.
void AnswerOtherRequests(std::string_view text);

// Opens a session through the processor registered under `prog_id` on
// `company_path` (empty: the company open in QuickBooks). Null when the
// connect raised the library's error.
std::unique_ptr<QBConnection> Connect(std::string_view prog_id, const std::string& company_path = {});

// The families of the company root's collections, each fuzzed by a
// response target of its own so that an input drives a few collections.
enum class CollectionFamily { Names, Items, Lists, Sales, Purchases, Ledger, Reports };
// The family of a collection of the company root's table, by its getter:
// a collection no family names is one of the lists.
CollectionFamily FamilyOf(std::string_view getter);

// Drives every collection of the company root's table (of one family).
void DriveCompanyCollections(Company& company);
void DriveCompanyCollections(Company& company, CollectionFamily family);

// Runs every report kind through the session's request processor, and
// reads back what each built.
void DriveReports();

// Drives the engine's test kind of invoice over a company root of its own;
// the session's request processor answers its requests.
void DriveTestInvoices();

// The response targets: the session opens on the scripted host's ordinary
// answers, then every other request of the family's collections (of every
// family when none is given: the collections, the test invoices and the
// reports) is answered with `input`.
void FuzzResponse(std::string_view input, std::optional<CollectionFamily> family);

// Runs one step of a client: the library's own error (quadrel::Error) ends
// the step only, and is shown when QUADREL_FUZZ_VERBOSE is set; anything
// else escapes as a finding.
void Attempt(const std::function<void()>& step);

// Ends the thread's session and leaves it as a new thread finds it.
void ResetLibrarySession();

}  // namespace quadrel::fuzz

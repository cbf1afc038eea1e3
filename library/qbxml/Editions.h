// The editions of QuickBooks desktop, and what their qbXML leaves out.
//
// QuickBooks' Canadian, British and Australian editions speak a qbXML with
// less in it than the US edition's of the same version: some requests are
// not there at all, and the Australian edition of qbXML 6.0 (QuickBooks
// 2007) takes few requests and none of the options its list and
// transaction queries have elsewhere (active status, balance filter,
// returned elements, custom fields, account filter, paid status, line
// items, linked transactions). QuickBooks' parser refuses the whole message
// set that holds what its edition lacks, so the library never sends it: the
// table below says, per edition and range of versions, what is missing; the
// request builder refuses a request the edition lacks before anything is
// sent, and the queries refuse an option a caller asked for that the
// edition has no place for, or leave out one that asks only for what
// QuickBooks answers anyway (the active entries); an add's or a modify's
// body leaves out what the edition lacks, or refuses it where a caller gave
// it a value (FitRequestToEdition). Every refusal is 0x800403ED and names
// the edition and the version.
//
// The session's edition is its version's prefix ("CA3.0", "UK3.0",
// "AU6.0"; "OZ" is Australian), else the host's country, else the US one.
// A test holds the table to Intuit's definitions of each version and
// edition.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/Amount.h"

namespace quadrel {

struct SessionState;

enum class QbEdition : std::uint8_t { US, Canada, UK, Australia };

// Whether a version text names its edition ("CA3.0", "UK13.0", "AU6.0",
// "OZ2.0"): the session speaks that edition's own qbXML, not the US one a
// host outside the US speaks otherwise.
bool VersionNamesEdition(std::string_view version_text) noexcept;
// The edition of a session: its version's prefix, else its host's country.
QbEdition EditionOf(const SessionState& session) noexcept;
// The edition of the thread's session.
QbEdition SessionEdition() noexcept;
// Sets the session's edition flags (IsNonUS, IsUK, IsAU) as its edition
// is: the prefix of its VersionText, else its host's Country ("CA", "UK",
// "AU"; a British host speaking qbXML 13.0 is the British edition).
void SetEditionFlags(SessionState& session) noexcept;
// How messages name it: "US", "Canadian", "UK", "Australian".
std::string_view EditionName(QbEdition edition) noexcept;

// The elements below the body of one add or modify request that an
// edition has no place for: paths from the body ("IsActive",
// "BillAddress/Addr5"); an aggregate stands for all it holds.
struct RequestElements {
    std::string_view request;  // "CustomerAddRq"; kEveryRequest: every add and modify
    std::span<const std::string_view> elements;
};
inline constexpr std::string_view kEveryRequest = "*";

// What one edition's qbXML lacks over a range of versions.
struct EditionGap {
    QbEdition edition;
    Amount from;   // the first qbXML version it holds for
    Amount below;  // the first version it no longer holds for; 0: every later one
    // When not empty, the only requests the edition takes at these versions.
    std::span<const std::string_view> only_requests;
    // Requests the edition does not take.
    std::span<const std::string_view> missing_requests;
    // Elements none of its list and transaction queries take.
    std::span<const std::string_view> missing_query_elements;
    // What its adds and modifies lack, request by request.
    std::span<const RequestElements> missing_request_elements = {};
};

// Every row of the table.
std::span<const EditionGap> EditionGaps();

// The tax totals after a form's lines ("Tax1Total", "Tax2Total") are the
// non-US editions' own qbXML, which a session speaks when its version text
// names the edition. Elsewhere (a US session, or a host outside the US
// that speaks the US edition's qbXML, whose requests hold no totals at any
// version) reading or setting one raises 0x80040408 "This property is only
// supported for non-US versions of QuickBooks.". From qbXML 6.0 no
// edition's requests have a place for them: setting one (`to_send`) there
// raises 0x80040408 "Tax1Total is not supported by this edition of
// QuickBooks.", before anything is sent; what a record brings stays
// readable.
void RequireTaxTotal(std::string_view element, bool to_send);

// Whether the session's edition takes `request` ("ListDelRq") at `version`.
bool EditionTakesRequest(std::string_view request, Amount version);
// Whether its list and transaction queries take `element` ("ActiveStatus")
// at `version`.
bool EditionQueriesTake(std::string_view element, Amount version);
// Whether it keeps custom fields QuickBooks lets applications read: the
// definitions query and the custom-field values of its queries.
bool EditionTakesCustomFields(Amount version);

// Raises 0x800403ED from `source` ("The version of QuickBooks you are
// running does not support this feature." and "QuickBooks' Australian
// edition has no ListDelRq at qbXML AU6.0; nothing was sent.") when the
// session's edition lacks `request` at `version`.
void RequireEditionRequest(std::string_view request, Amount version, std::string source = "Quadrel");

// Raises 0x800403ED from `source` when the list or transaction query
// `request` of the session's edition has no place for `element` at
// `version`: "<what> cannot be sent: the CustomerQueryRq of QuickBooks'
// Australian edition (qbXML AU6.0) takes no TotalBalanceFilter; nothing
// was sent". `what` is the element when empty.
void RequireQueryElement(std::string_view element, std::string_view request, std::string source, Amount version,
                         std::string_view what = {});

// The elements below the body of the add or modify `request` that the
// session's edition has no place for at `version`, from every row of the
// table that holds there; empty when it has a place for everything.
std::vector<std::string_view> RequestElementsLacking(std::string_view request, Amount version);

// Fits the body of the add or modify `request` that `text` holds from
// `start` on (its aggregate, "<CustomerAdd>...</CustomerAdd>", as the
// request builder writes it) to the session's edition at `version`: an
// element the edition has no place for is left out when it holds no value
// a caller gave (it is empty, or at the value QuickBooks takes without it:
// IsActive true, any other flag false, JobStatus None); one that holds a
// value raises 0x800403ED from `source` ("Contact cannot be sent: the
// CustomerAddRq of QuickBooks' Australian edition (qbXML AU6.0) takes no
// Contact; nothing was sent"). Nothing changes for an edition that lacks
// nothing there.
void FitRequestToEdition(std::string& text, std::size_t start, std::string_view request, Amount version,
                         std::string source = "Quadrel");

// Whether a list query of `request` writes ActiveStatus `status`
// ("ActiveOnly", "InactiveOnly", "All") at `version`: true where the
// edition takes the element; false where it takes none and the status asks
// for the active entries, which QuickBooks answers there by default. Any
// other status such an edition refuses (0x800403ED from `source`), before
// anything is sent.
bool WritesActiveStatus(std::string_view status, std::string_view request, std::string source, Amount version);

}  // namespace quadrel

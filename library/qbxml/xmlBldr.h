// The qbXML request builder and its transport.
//
// Every request the library sends to QuickBooks is written in an xmlBldr:
// the envelope (XML declaration, DOCTYPE, QBXML root and message set),
// aggregates and elements with escaped values and per-element minimum qbXML
// versions, the wrappers that write one object as an add, modify or record,
// the usual query filters and the custom-field owner tags. The same object
// sends the finished text through the session's request processor, loads the
// answer into a document and keeps the status of the first response
// (ErrNumber, ErrMsg), tracing both texts when the connection has a trace
// file. The library's own record file is written and read with it too.
//
// The builder holds no session state of its own: it reads the session's
// version text, numeric version, processor, ticket and custom-field owner id
// at each call. A builder may be given a route of its own instead (another
// processor and ticket, and the version its requests declare and are gated
// at): the first pass of an auto-numbered add travels so, while every other
// request goes on through the session. Writers of request bodies compare
// their version gates with GateVersion.
//
// The request text grows in one string; each write appends to it, so the
// cost of a request is linear in its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "library/framework/Amount.h"
#include "library/framework/OleDate.h"
#include "platform/requestprocessor/RequestProcessor.h"
#include "platform/xml/XmlDocument.h"

namespace platform {
class XmlRecordStream;
}

namespace quadrel {

class yxBase;

// Where a builder's requests travel and the qbXML version they are written
// at, when not the session's.
struct RequestRoute {
    std::shared_ptr<platform::RequestProcessor> processor;
    std::string ticket;
    std::string version_text;  // the envelope's version ("2.1", "CA2.0")
    Amount version;            // what every version gate compares with
};

// A response document: child 0 is its XML declaration, child 1 the QBXML
// element, whose child 0 is the message set, whose children are the
// responses in request order.
using XmlDom = std::shared_ptr<platform::XmlDocument>;

// What reads the records of a query's answer as the answer arrives
// (xmlBldr::NewSendQuery).
class AnswerRecords {
public:
    virtual ~AnswerRecords() = default;
    // Whether the records of a first response of this status (as ErrNumber
    // reads it) are read: by default those of a success.
    virtual bool Reads(std::int32_t status) const { return status == 0; }
    // One record of the first response; the node is valid during the call.
    virtual void Read(platform::XmlNode record) = 0;
};

class xmlBldr {
public:
    xmlBldr();

    // --- route ----------------------------------------------------------------
    // Sends through `route` from now on, at its version; ClearRoute goes
    // back to the session.
    void SetRoute(RequestRoute route);
    void ClearRoute() noexcept;
    // The version the builder's requests are gated at: the route's, else
    // the session's.
    Amount GateVersion() const noexcept;
    // The version text its envelopes declare: the route's, else the session's.
    const std::string& VersionText() const noexcept;

    // --- text -----------------------------------------------------------------
    // Appends `xml` as it stands (no escaping, no version gate); returns "".
    std::string InsertRawXML(std::string_view xml);
    // The request written so far.
    std::string GetXML() const { return text_; }
    const std::string& Text() const noexcept { return text_; }
    // Fits the body of the add or modify `request` written from `start` on
    // to the session's edition (FitRequestToEdition, at GateVersion).
    void FitToEdition(std::size_t start, std::string_view request, std::string source);
    // Drops everything written; the status stays. What follows is a
    // message set whose requests the edition judges, until IOClear or
    // NewClearSubscriptions says otherwise.
    void Clear() noexcept {
        text_.clear();
        judges_requests_ = true;
    }
    // A message set of many requests (a commit of many members) is written
    // into room taken once, instead of growing (and copying) its text step
    // by step: once the first kSizingRequests of `total` requests are
    // written (from `start` on), room for the rest at their size and a
    // quarter more. A set larger than foreseen grows as a string does.
    static constexpr long kSizingRequests = 64;
    void ReserveForTheRest(std::size_t start, long written, long total);

    // --- envelope -------------------------------------------------------------
    // Clears, then writes the declaration and DOCTYPE of the session's
    // version text (the 1.0 forms while it is "" or "1.0").
    void CreateTop();
    // Appends the bare declaration of report requests; does not clear.
    void CreateRptTop();
    // Starts an ordinary request: envelope, <QBXML>, the message set
    // continuing on errors. NewSendRequest closes it. The status of the
    // last send is dropped too: a request never sent has no status.
    void NewClear();
    // Starts a subscription request (the status dropped as by NewClear);
    // NewSendSubscriptionRequest closes it.
    void NewClearSubscriptions();
    // Starts the library's record file: <Quadrel> and the record container,
    // without declaration (the status dropped as by NewClear). SaveToFile
    // closes and writes it.
    void IOClear();

    // --- elements and aggregates ----------------------------------------------
    // <Tag>escaped value</Tag>, also for an empty value; nothing while the
    // session's version is below `min_version`.
    void CreateElement(std::string_view tag, std::string_view value, Amount min_version = {});
    // As CreateElement, but an empty value writes nothing unless `force_null`.
    void CreateElement2(std::string_view tag, std::string_view value, bool force_null, Amount min_version);
    // The date as yyyy-mm-dd; a date of 0 writes nothing.
    void CreateDateElement(std::string_view tag, OleDate date, Amount min_version = {});
    // <Tag/>
    void CreateBlankTag(std::string_view tag);
    // <Tag attribute = "escaped value">, remembering Tag as the last opened.
    // A request (a tag ending in "Rq") that the session's edition lacks at
    // the builder's version raises 0x800403ED instead (Editions.h), here and
    // in OpenAggregateOnly.
    void OpenAggregate(std::string_view tag, std::string_view attribute, std::string_view value);
    // <Tag>, or with meta data <Tag metaData="m" iterator="i" iteratorID="id" >
    // (iteratorID only when given); remembers Tag.
    void OpenAggregateOnly(std::string_view tag, std::string_view meta_data = {}, std::string_view iterator = {},
                           std::string_view iterator_id = {});
    // </Tag>; an empty tag closes the last opened one (one level is kept,
    // not a stack).
    void EndAggregate(std::string_view tag = {});
    // Appends the escaped value alone, without tags.
    void EnterValueOnly(std::string_view value);

    // --- object wrappers --------------------------------------------------------
    // <KeyAddRq requestID = "n"><KeyAdd> body </KeyAdd></KeyAddRq>, Key the
    // catalogue key of the object's type ("Invoice"); the id is written at
    // its full width, as the answers are matched back by it.
    void InsertAddRq(yxBase& object, long request_id);
    void InsertModRq(yxBase& object, long request_id);
    // <KeyQueryRs requestID = "n"><KeyRet> record </KeyRet></KeyQueryRs>.
    void InsertQueryRs(yxBase& object, long request_id);

    // --- filters ----------------------------------------------------------------
    // <AccountFilter>: FullNameWithChildren of the first name, or one
    // FullName per name.
    void InsertAccountFilter(std::span<const std::string> accounts, bool with_children);
    void InsertEntityFilter(std::span<const std::string> entities, bool with_children);
    // <TypeDateRangeFilter> with the From/To dates and the date macro that
    // are not 0 ("Modified" writes date-times). Returns 0.
    std::int32_t InsertDateFilter(std::string_view filter_type, OleDate from_date = {}, OleDate to_date = {},
                                  std::int32_t date_macro = 0);
    // <OwnerID>0</OwnerID> and, when the application's owner id has
    // definitions for the object type, a second OwnerID with it; only with
    // `add` and from qbXML 2.0 on. An edition whose queries take no custom
    // fields refuses `add` (0x800403ED).
    void AddDataExtTag(bool add, std::int32_t object_type);

    // --- one-shot requests --------------------------------------------------------
    // <QueryName requestID = "1"></QueryName> in a whole request, sent.
    XmlDom QueryFullTableExecute(std::string_view query_name, std::int32_t max_rows = 0);
    // One query by one identifier (inside `filter_type` when given), sent;
    // an empty identifier writes the query without it.
    XmlDom QuerySingleExecute(std::string_view query_type, std::string_view value, std::string_view identifier,
                              std::int32_t max_rows, std::int32_t object_type, std::string_view filter_type = {},
                              bool include_data_extensions = false);
    // As QuerySingleExecute, with MaxReturned when `max_rows` is not 0; the
    // raw response text.
    std::string XMLQuerySingleExecute(std::string_view query_type, std::string_view value,
                                      std::string_view identifier, std::int32_t max_rows, std::int32_t object_type,
                                      std::string_view filter_type = {}, bool include_data_extensions = false);
    // An add request by hand (requestID "2"): the envelope and the two
    // opening tags; the caller writes the body, XMLInsertFinish closes and
    // sends. Failures are kept as the status, never raised.
    std::string XMLInsertBegin(std::string_view query_type, std::string_view insert_cmd);
    XmlDom XMLInsertFinish(std::string_view query_type, std::string_view insert_cmd);

    // --- transport ----------------------------------------------------------------
    // Sends the text as written and returns the response document; the
    // status of its first response becomes ErrNumber/ErrMsg.
    XmlDom SendToQB();
    // Closes the message set and the QBXML root, then SendToQB.
    XmlDom NewSendRequest();
    XmlDom NewSendSubscriptionRequest();
    // Closes and sends through ProcessRequest; the raw response, no status
    // read, the text kept.
    std::string XMLSendToQB();
    // Closes the message set and sends it as NewSendRequest does, reading
    // the answer as it arrives: each record of the first response goes to
    // `records` as soon as it is read, and the text is let go as it is read
    // (a processor may hand it over in pieces, each as soon as it has it). Returns the answer without
    // those records, its status read as NewSendRequest reads it. Records
    // read before the answer turned out unreadable are not taken back: the
    // caller keeps what it made aside until ErrNumber says what to do with
    // it. A failure raised in reading a record ends the reading and is
    // raised once the answer has been read, unless it was unreadable.
    XmlDom NewSendQuery(AnswerRecords& records);
    // An answer at hand read the same way, its status read as a send's.
    XmlDom ReadAnswer(std::string_view text, AnswerRecords& records);

    // The status code of the last send's first response (1, no match,
    // reads as 0; a response that cannot be loaded, or whose status code is
    // missing or not a number, reads as the unreadable-response error); 0
    // before any send and after NewClear.
    std::int32_t ErrNumber() const noexcept;
    const std::string& ErrMsg() const noexcept { return status_message_; }

    // --- the library's record file --------------------------------------------------
    // Closes the record container and the root and writes the text and CR LF
    // to `path` (replacing the file). Returns 0.
    std::int32_t SaveToFile(const std::filesystem::path& path);
    // The file's document; an empty document for a missing or malformed file.
    XmlDom ReadXml(const std::filesystem::path& path);

    // --- escaping -------------------------------------------------------------------
    // & > " ' < @ and the carriage return as references, and every character
    // beyond ASCII as the reference of its Unicode code point ("€" is
    // &#8364;; the C1 controls in hexadecimal, &#x80;). Everything else, and
    // a byte that starts no UTF-8 character, passes unchanged.
    static std::string XmlEscape(std::string_view value);
    static void AppendEscaped(std::string& out, std::string_view value);
    // The same for an attribute value, whose tabs and line feeds are
    // written as references too (&#9;, &#10;): a reader takes them for
    // blanks there.
    static void AppendEscapedAttribute(std::string& out, std::string_view value);
    // Record files written before the escaping above wrote the code page's
    // characters 128-159 as the references of their byte (&#128; for "€"),
    // which an XML reader takes for control characters: those references
    // become the characters they stood for. ReadXml reads the record file so.
    static std::string CodePageReferencesToText(std::string_view xml);

private:
    void AppendElement(std::string_view tag, std::string_view value);
    void WriteObjectRequest(yxBase& object, long request_id, std::string_view outer_suffix,
                            std::string_view inner_suffix, int body);
    void WriteNameFilter(std::string_view filter, std::span<const std::string> names, bool with_children);
    void WriteSingleQuery(std::string_view query_type, std::string_view value, std::string_view identifier,
                          std::int32_t max_rows, std::int32_t object_type, std::string_view filter_type,
                          bool include_data_extensions, bool with_max_returned);
    void OpenQueryEnvelope(std::string_view request, std::string_view request_id);
    // Refuses `tag` when it names a request the session's edition lacks,
    // and notes the request being written.
    void CheckRequest(std::string_view tag);
    void SetStatus(std::string number, std::string message);
    void ReadStatus(const platform::XmlDocument& document);
    // The processor and ticket a send goes to: the builder's route, else
    // the session's as they stand now.
    std::pair<std::shared_ptr<platform::RequestProcessor>, std::string> Destination() const;
    std::string Exchange(bool allow_subscription);
    // The exchange of a send with its trace, the failures raised as the
    // library raises them: the response returned whole, or (given `sink`)
    // handed to it piece by piece as the processor hands it over.
    std::string TracedExchange(platform::ResponseSink* sink);
    XmlDom FinishAnswer(platform::XmlRecordStream& stream, bool readable, const std::exception_ptr& failure);

    std::string text_;
    std::string last_aggregate_;
    // The request opened last, and whether requests are judged by the
    // session's edition (not in the record file or a subscription set).
    std::string request_;
    bool judges_requests_ = true;
    std::optional<RequestRoute> route_;
    std::string status_number_;
    std::string status_message_;
};

}  // namespace quadrel

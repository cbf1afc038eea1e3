// The request builder: envelope, elements, aggregates, escaping, object
// wrappers, filters, owner tags and the one-shot requests. The sends are in
// Transport.cpp, the record file in RecordFile.cpp.
#include "library/qbxml/xmlBldr.h"

#include <array>
#include <charconv>

#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/SessionErrors.h"
#include "platform/text/Cp1252.h"
#include "platform/text/LargeText.h"
#include "platform/xml/Escaping.h"

namespace quadrel {
namespace {

// The whole head for version 1.0, in one piece because nothing in it varies; it declares no
// encoding.
constexpr std::string_view kTop10 =
    "<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' >";
constexpr std::string_view kTopDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
// The version text goes between these two parts: "2.1" gives <!DOCTYPE QBXML PUBLIC
// '-//INTUIT//DTD QBXML QBD 2.1//EN' >.
constexpr std::string_view kDoctypeStart = "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD ";
constexpr std::string_view kDoctypeEnd = "//EN' >";
// The same bytes OpenAggregate would write for this tag, blanks around the equals sign included,
// but appended raw, so last_aggregate_ is not changed by it.
constexpr std::string_view kMessageSetOpen = "<QBXMLMsgsRq onError = \"continueOnError\">";

// Which of the object's writers WriteObjectRequest calls. It travels as an int because the header,
// which declares that method, does not know this enum.
enum Body { kAddBody, kModBody, kRetBody };

// The bytes a request's values escape (their references are
// platform/xml/Escaping.h's): the six characters the builder has always
// escaped, the carriage return (raw, a reader's line-end handling would
// turn CR LF into LF) and every byte of a character beyond ASCII. An
// attribute value's tabs and line feeds too: raw, a reader takes them for
// blanks there.
constexpr platform::EscapeSet kRequestText("&>\"'<@\r", true);
constexpr platform::EscapeSet kRequestAttribute("&>\"'<@\r\t\n", true);

// A character beyond ASCII as the reference of its code point: "€" is
// &#8364;, "é" &#233;, "中" &#20013;. Not the number of its Windows-1252
// byte ("€" as &#128;): a reader takes a reference for a code point, so
// such a number stands for another character, and a character outside
// that code page has no byte at all. The request text stays ASCII, so it
// means the same under the declaration it carries, in the trace and in the
// record file. The C1 controls U+0080..U+009F are written in hexadecimal
// (&#x80;): the decimal references 128..159 are read back from record files
// as the Windows-1252 characters that older files meant by them.
void AppendCharacterReference(std::string& out, char32_t code_point) {
    // Room enough for any code point: the largest, 0x10FFFF, takes seven decimal digits, and the
    // hexadecimal form is an x and two digits. So the error code of to_chars is not looked at.
    char digits[16];
    char* end = digits;
    if (code_point <= 0x9F) {
        *end++ = 'x';
        end = std::to_chars(end, digits + sizeof digits, static_cast<std::uint32_t>(code_point), 16).ptr;
    } else {
        end = std::to_chars(end, digits + sizeof digits, static_cast<std::uint32_t>(code_point)).ptr;
    }
    out.append("&#").append(digits, end).push_back(';');
}

std::string DecimalText(long long value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and its error code is dropped.
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    return std::string(digits, end);
}

// The catalogue key of an object type ("Invoice" for 36).
const std::string& ObjectTypeKey(std::int32_t object_type) {
    // The range is checked before the cast to 16 bits. Without it 65572 (65536 + 36) would wrap to
    // 36 and pass as an invoice.
    if (object_type < INT16_MIN || object_type > INT16_MAX) RaiseLibraryError("TypeCodes", "Unknown Code");
    return CatalogueEnum(yweObjectType).ItemByCode(static_cast<std::int16_t>(object_type))->CollectionKey();
}

}  // namespace

// Short requests fit this first room without the text being copied as it grows.
xmlBldr::xmlBldr() { text_.reserve(4096); }

// --- route ----------------------------------------------------------------------------

void xmlBldr::SetRoute(RequestRoute route) { route_ = std::move(route); }

void xmlBldr::ClearRoute() noexcept { route_.reset(); }

Amount xmlBldr::GateVersion() const noexcept { return route_ ? route_->version : Session().SessionVersion; }

// The reference points into the route or the session, so it must not be kept across SetRoute or
// ClearRoute.
const std::string& xmlBldr::VersionText() const noexcept {
    return route_ ? route_->version_text : Session().VersionText;
}

// --- escaping ------------------------------------------------------------------------

namespace {

// Appends `value` with the bytes of `set` replaced: an ASCII character by
// its reference, a character beyond ASCII by that of its code point.
template <const platform::EscapeSet& set>
void AppendEscapedOf(std::string& out, std::string_view value) {
    // Bytes that need no escaping are copied in runs, not one at a time. For "a&b" the ampersand
    // at 1 copies "a", its reference follows, run moves to 2, and the append after the loop copies
    // "b".
    std::size_t run = 0;  // start of the bytes not yet copied
    std::size_t pos = 0;
    while (pos < value.size()) {
        const auto byte = static_cast<unsigned char>(value[pos]);
        if (!set.Has(value[pos])) {
            ++pos;
            continue;
        }
        // The pending run goes out before the reference, or the characters would change order.
        out.append(value, run, pos - run);
        if (byte < 0x80) {
            out.append(platform::ReferenceFor(value[pos]));
            ++pos;
        } else {
            const std::size_t start = pos;
            // DecodeUtf8 moves pos past the character it read. A well-formed character beyond
            // ASCII takes at least two bytes, so a step of one byte means that none starts here.
            const char32_t code_point = platform::DecodeUtf8(value, pos);
            if (pos - start == 1) {
                // A byte that starts no UTF-8 character: copied as it stands.
                out.append(value, start, 1);
            } else {
                AppendCharacterReference(out, code_point);
            }
        }
        // The next run starts after the bytes just dealt with; they were written above and must
        // not be copied again.
        run = pos;
    }
    // The tail after the last escaped character, or the whole value when nothing needed escaping.
    out.append(value, run, value.size() - run);
}

}  // namespace

void xmlBldr::AppendEscaped(std::string& out, std::string_view value) { AppendEscapedOf<kRequestText>(out, value); }

void xmlBldr::AppendEscapedAttribute(std::string& out, std::string_view value) {
    AppendEscapedOf<kRequestAttribute>(out, value);
}

std::string xmlBldr::XmlEscape(std::string_view value) {
    std::string out;
    // The few extra bytes take one or two references without a second allocation; a value with
    // more of them grows the string as usual.
    out.reserve(value.size() + 8);
    AppendEscaped(out, value);
    return out;
}

// --- text and envelope -------------------------------------------------------------

void xmlBldr::ReserveForTheRest(std::size_t start, long written, long total) {
    // Guards the division below against a count of 0 and the unsigned subtractions against
    // wrapping; with nothing left to write there is nothing to reserve.
    if (written <= 0 || total <= written || text_.size() < start) return;
    // The average size of the requests written so far stands for the size of those to come.
    const std::size_t each = (text_.size() - start) / static_cast<std::size_t>(written);
    // With 64 of 264 requests written in 64000 bytes, each is 1000, the 200 left need 200000, and
    // a quarter more makes 250000. The last 4096 bytes leave room for what follows the requests,
    // such as the closing tags.
    platform::ReserveLargeText(text_, text_.size() + each * static_cast<std::size_t>(total - written) / 4 * 5 + 4096);
}

std::string xmlBldr::InsertRawXML(std::string_view xml) {
    text_.append(xml);
    return {};
}

void xmlBldr::CreateTop() {
    // Clear also turns the edition's judging back on, so a caller that wants it off must switch it
    // off after CreateTop.
    Clear();
    const std::string& version = VersionText();
    if (version.empty() || version == "1.0") {
        text_.append(kTop10);
        return;
    }
    text_.append(kTopDeclaration).append(kDoctypeStart).append(version).append(kDoctypeEnd);
}

void xmlBldr::CreateRptTop() { text_.append("<?xml version=\"1.0\" ?>"); }

void xmlBldr::NewClear() {
    Clear();
    SetStatus({}, {});
    CreateTop();
    OpenAggregateOnly("QBXML");
    OpenAggregate("QBXMLMsgsRq", "onError", "continueOnError");
}

void xmlBldr::NewClearSubscriptions() {
    Clear();
    SetStatus({}, {});
    CreateTop();
    // Has to follow CreateTop, whose Clear sets this to true; set earlier, it would be lost and
    // the requests of the subscription set would be judged by the edition.
    judges_requests_ = false;
    OpenAggregateOnly("QBXML");
    OpenAggregateOnly("QBXMLSubscriptionMsgsRq");
}

void xmlBldr::IOClear() {
    Clear();
    SetStatus({}, {});
    // After Clear for the same reason as in NewClearSubscriptions. No CreateTop here: the record
    // file carries no DOCTYPE.
    judges_requests_ = false;
    OpenAggregateOnly("Quadrel");
    OpenAggregate("QBXMLMsgsRq", "onError", "continueOnError");
}

// --- elements and aggregates --------------------------------------------------------

void xmlBldr::AppendElement(std::string_view tag, std::string_view value) {
    // Only the value is escaped. The tag is written as given, so it must already be a valid
    // element name.
    text_.push_back('<');
    text_.append(tag).push_back('>');
    AppendEscaped(text_, value);
    text_.append("</").append(tag).push_back('>');
}

void xmlBldr::CreateElement(std::string_view tag, std::string_view value, Amount min_version) {
    // An element too new for the version is left out silently, not refused; the rest of the
    // request goes on without it.
    if (GateVersion() < min_version) return;
    AppendElement(tag, value);
}

void xmlBldr::CreateElement2(std::string_view tag, std::string_view value, bool force_null, Amount min_version) {
    if (GateVersion() < min_version) return;
    // With force_null an empty value still writes <Tag></Tag>, which differs from leaving the
    // element out.
    if (value.empty() && !force_null) return;
    AppendElement(tag, value);
}

void xmlBldr::CreateDateElement(std::string_view tag, OleDate date, Amount min_version) {
    if (date.IsNone()) return;
    CreateElement2(tag, FormatQbDate(date), true, min_version);
}

void xmlBldr::CreateBlankTag(std::string_view tag) { text_.append("<").append(tag).append("/>"); }

void xmlBldr::FitToEdition(std::size_t start, std::string_view request, std::string source) {
    FitRequestToEdition(text_, start, request, GateVersion(), std::move(source));
}

void xmlBldr::CheckRequest(std::string_view tag) {
    // Only tags that name a request are judged: "InvoiceAddRq" is, while "InvoiceAdd" and the
    // message set "QBXMLMsgsRq" pass and leave request_ as it was.
    if (!judges_requests_ || tag.size() <= 2 || !tag.ends_with("Rq") || tag.starts_with("QBXML")) return;
    // Raises before request_ changes, and both callers check before they append, so a refused
    // request leaves neither its tag in the text nor its name here.
    RequireEditionRequest(tag, GateVersion());
    request_.assign(tag);
}

void xmlBldr::OpenAggregate(std::string_view tag, std::string_view attribute, std::string_view value) {
    CheckRequest(tag);
    last_aggregate_.assign(tag);
    text_.push_back('<');
    text_.append(tag).push_back(' ');
    text_.append(attribute).append(" = \"");
    AppendEscapedAttribute(text_, value);
    text_.append("\">");
}

void xmlBldr::OpenAggregateOnly(std::string_view tag, std::string_view meta_data, std::string_view iterator,
                                std::string_view iterator_id) {
    CheckRequest(tag);
    last_aggregate_.assign(tag);
    text_.push_back('<');
    text_.append(tag);
    // The iterator and its id count only when meta data is given; without it the tag is written
    // plain, whatever they hold.
    if (!meta_data.empty()) {
        text_.append(" metaData=\"").append(meta_data).append("\" iterator=\"").append(iterator).push_back('"');
        if (!iterator_id.empty()) {
            // QuickBooks' id travels back as an attribute value: escaped.
            text_.append(" iteratorID=\"");
            AppendEscapedAttribute(text_, iterator_id);
            text_.push_back('"');
        }
        text_.push_back(' ');
    }
    text_.push_back('>');
}

void xmlBldr::EndAggregate(std::string_view tag) {
    text_.append("</").append(tag.empty() ? std::string_view(last_aggregate_) : tag).push_back('>');
}

void xmlBldr::EnterValueOnly(std::string_view value) { AppendEscaped(text_, value); }

// --- object wrappers ------------------------------------------------------------------

void xmlBldr::WriteObjectRequest(yxBase& object, long request_id, std::string_view outer_suffix,
                                 std::string_view inner_suffix, int body) {
    // Looked up before anything is written, so an unknown object type raises with the text
    // untouched.
    const std::string& key = ObjectTypeKey(object.ObjectType());
    std::string outer = key;
    outer.append(outer_suffix);
    std::string inner = key;
    inner.append(inner_suffix);
    OpenAggregate(outer, "requestID", DecimalText(request_id));
    // Marks the text just after the outer opening tag, so what is fitted below is the inner
    // element with its body and not the request's own tag.
    const std::size_t written = text_.size();
    OpenAggregateOnly(inner);
    // The object writes its body back into this same builder, opening and closing aggregates of
    // its own as it needs.
    switch (body) {
        case kAddBody: object.XMLInsert(*this); break;
        case kModBody: object.XMLModify(*this); break;
        default: object.XMLQueryRs(*this); break;
    }
    // Named, not left empty: the body may have opened other aggregates, and last_aggregate_ would
    // then hold one of those.
    EndAggregate(inner);
    // Done once the inner element is closed and before the outer one is, so the fitted part is one
    // complete element. A record written as QueryRs is an answer, not a request, and is not
    // fitted.
    if (body != kRetBody) FitToEdition(written, outer, "Quadrel");
    EndAggregate(outer);
}

void xmlBldr::InsertAddRq(yxBase& object, long request_id) {
    WriteObjectRequest(object, request_id, "AddRq", "Add", kAddBody);
}

void xmlBldr::InsertModRq(yxBase& object, long request_id) {
    WriteObjectRequest(object, request_id, "ModRq", "Mod", kModBody);
}

void xmlBldr::InsertQueryRs(yxBase& object, long request_id) {
    WriteObjectRequest(object, request_id, "QueryRs", "Ret", kRetBody);
}

// --- filters -----------------------------------------------------------------------------

void xmlBldr::WriteNameFilter(std::string_view filter, std::span<const std::string> names, bool with_children) {
    OpenAggregateOnly(filter);
    if (with_children) {
        // front() of an empty list is undefined, so that case raises. With children only the first
        // name is used; without them an empty list writes an empty filter.
        if (names.empty()) {
            throw Error(platform_errors::kSubscriptOutOfRange, "XMLBldr", "Subscript out of range");
        }
        CreateElement("FullNameWithChildren", names.front());
    } else {
        for (const std::string& name : names) CreateElement("FullName", name);
    }
    EndAggregate(filter);
}

void xmlBldr::InsertAccountFilter(std::span<const std::string> accounts, bool with_children) {
    WriteNameFilter("AccountFilter", accounts, with_children);
}

void xmlBldr::InsertEntityFilter(std::span<const std::string> entities, bool with_children) {
    WriteNameFilter("EntityFilter", entities, with_children);
}

std::int32_t xmlBldr::InsertDateFilter(std::string_view filter_type, OleDate from_date, OleDate to_date,
                                       std::int32_t date_macro) {
    // For "Txn" the names become TxnDateRangeFilter, FromTxnDate and ToTxnDate. "Modified" builds
    // its names the same way, but its dates carry a time.
    const bool with_time = filter_type == "Modified";
    const auto date_text = [&](OleDate d) { return with_time ? FormatQbDateTime(d) : FormatQbDate(d); };
    std::string filter(filter_type);
    filter.append("DateRangeFilter");
    OpenAggregateOnly(filter);
    if (!from_date.IsNone()) CreateElement(std::string("From").append(filter_type).append("Date"), date_text(from_date));
    if (!to_date.IsNone()) CreateElement(std::string("To").append(filter_type).append("Date"), date_text(to_date));
    if (date_macro != 0) {
        // Checked before the cast to 16 bits, as in ObjectTypeKey, so that a large code cannot
        // wrap to another macro's.
        if (date_macro < INT16_MIN || date_macro > INT16_MAX) RaiseLibraryError("TypeCodes", "Unknown Code");
        CreateElement("DateMacro",
                      CatalogueEnum(yweDateMacro).ItemByCode(static_cast<std::int16_t>(date_macro))->CollectionKey());
    }
    EndAggregate(filter);
    return 0;
}

void xmlBldr::AddDataExtTag(bool add, std::int32_t object_type) {
    const SessionState& s = Session();
    if (!add || GateVersion() < Amount::FromWhole(2)) return;
    // Judged by request_, the request opened last, so the query must be opened through
    // OpenAggregate or OpenAggregateOnly before this is called.
    RequireQueryElement("OwnerID", request_, "XMLBldr", GateVersion(), "The custom fields of the records");
    CreateElement("OwnerID", "0");
    // The records' custom-field values are read against the company's
    // definitions, and a query's answer is read while QuickBooks is still
    // writing it, when nothing else can be asked: the definitions are read
    // now (once a company; the company root reads them on first use).
    if (s.CompanyRoot) s.CompanyRoot->CollectionNamed("CustomFields");
    // Without an owner id of the application the work ends here, and a missing company root is no
    // error; only the lookup below needs one.
    if (s.DataExtOwnerID.empty()) return;
    if (!s.CompanyRoot) RaiseObjectNotSet("XMLBldr", "the company root (QBConnect has not been called)");
    if (s.CompanyRoot->HasApplicationFieldsFor(object_type)) CreateElement("OwnerID", s.DataExtOwnerID);
}

// --- one-shot requests ----------------------------------------------------------------------

void xmlBldr::OpenQueryEnvelope(std::string_view request, std::string_view request_id) {
    // CreateTop clears the builder, so a one-shot request discards whatever was written before it.
    CreateTop();
    OpenAggregateOnly("QBXML");
    text_.append(kMessageSetOpen);
    OpenAggregate(request, "requestID", request_id);
}

XmlDom xmlBldr::QueryFullTableExecute(std::string_view query_name, std::int32_t) {
    OpenQueryEnvelope(query_name, "1");
    EndAggregate(query_name);
    text_.append("</QBXMLMsgsRq></QBXML>");
    return SendToQB();
}

void xmlBldr::WriteSingleQuery(std::string_view query_type, std::string_view value, std::string_view identifier,
                               std::int32_t max_rows, std::int32_t object_type, std::string_view filter_type,
                               bool include_data_extensions, bool with_max_returned) {
    // Leaves the message set and the root open, as the two callers close them differently. qbXML
    // expects a request's elements in a fixed order: MaxReturned comes before the identifier or
    // filter, and OwnerID last.
    OpenQueryEnvelope(query_type, "1");
    if (with_max_returned && max_rows != 0) CreateElement("MaxReturned", DecimalText(max_rows));
    if (!filter_type.empty()) {
        OpenAggregateOnly(filter_type);
        CreateElement(identifier, value);
        EndAggregate(filter_type);
    } else if (!identifier.empty()) {
        CreateElement(identifier, value);
    }
    AddDataExtTag(include_data_extensions, object_type);
    EndAggregate(query_type);
}

XmlDom xmlBldr::QuerySingleExecute(std::string_view query_type, std::string_view value, std::string_view identifier,
                                   std::int32_t max_rows, std::int32_t object_type, std::string_view filter_type,
                                   bool include_data_extensions) {
    // The false keeps MaxReturned out, so max_rows has no effect on this request.
    WriteSingleQuery(query_type, value, identifier, max_rows, object_type, filter_type, include_data_extensions,
                     false);
    text_.append("</QBXMLMsgsRq></QBXML>");
    return SendToQB();
}

std::string xmlBldr::XMLQuerySingleExecute(std::string_view query_type, std::string_view value,
                                           std::string_view identifier, std::int32_t max_rows,
                                           std::int32_t object_type, std::string_view filter_type,
                                           bool include_data_extensions) {
    WriteSingleQuery(query_type, value, identifier, max_rows, object_type, filter_type, include_data_extensions,
                     true);
    // No closing tags are appended here: XMLSendToQB writes them itself, while SendToQB sends the
    // text as it stands.
    return XMLSendToQB();
}

std::string xmlBldr::XMLInsertBegin(std::string_view query_type, std::string_view insert_cmd) {
    try {
        OpenQueryEnvelope(query_type, "2");
        OpenAggregateOnly(insert_cmd);
    } catch (const Error& e) {
        // The empty string comes back on failure as on success, so a caller learns of a failure
        // from ErrNumber and ErrMsg only.
        SetStatus(DecimalText(e.SignedNumber()), e.Description());
    }
    return {};
}

XmlDom xmlBldr::XMLInsertFinish(std::string_view query_type, std::string_view insert_cmd) {
    try {
        // Closes in the reverse order of XMLInsertBegin and must get the same two names; each tag
        // is named because the caller's body may have opened others in between.
        EndAggregate(insert_cmd);
        EndAggregate(query_type);
        EndAggregate("QBXMLMsgsRq");
        EndAggregate("QBXML");
        return SendToQB();
    } catch (const Error& e) {
        SetStatus(DecimalText(e.SignedNumber()), e.Description());
        // A failed send gives a null document, so the caller has to test it before reading the
        // answer.
        return nullptr;
    }
}

// --- status ------------------------------------------------------------------------------

std::int32_t xmlBldr::ErrNumber() const noexcept {
    if (status_number_.empty()) return 0;
    long long value = 0;
    const char* begin = status_number_.data();
    const char* end = begin + status_number_.size();
    auto [stop, ec] = std::from_chars(begin, end, value);
    // The whole text must be a number: "12a" stops early and reads as 0. The range spans signed
    // and unsigned 32-bit values, since an error code may be written either way.
    if (ec != std::errc() || stop != end || value < INT32_MIN || value > UINT32_MAX) return 0;
    // Both spellings of a code end up the same: 2147746797 and -2147220499 are each 0x800403ED and
    // return -2147220499.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

void xmlBldr::SetStatus(std::string number, std::string message) {
    status_number_ = std::move(number);
    status_message_ = std::move(message);
}

}  // namespace quadrel

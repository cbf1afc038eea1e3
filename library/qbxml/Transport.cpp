// The request builder's sends: the exchange with the request processor, the
// response document, the status of its first response and the trace.
//
// A send resets the status first, so what ErrNumber and ErrMsg report always
// belongs to the send just made: a response that cannot be loaded, or whose
// first response carries no status, is recorded as an error of its own
// (kResponseUnreadable) instead of leaving an earlier send's success, and so
// is one whose status code is empty or not a number.
#include <charconv>
#include <optional>

#include "library/framework/Errors.h"
#include "library/framework/Notices.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/Trace.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/requestprocessor/ProcessorRegistry.h"

namespace quadrel {
namespace {

std::string SignedText(std::uint32_t number) { return std::to_string(static_cast<std::int32_t>(number)); }

// A status code as a number: decimal ("-" allowed, nothing around it) and
// within the 32 bits of a status; nothing for any other text.
std::optional<long long> StatusNumber(std::string_view code) {
    long long value = 0;
    auto [stop, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (code.empty() || ec != std::errc() || stop != code.data() + code.size()) return std::nullopt;
    if (value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
    return value;
}

// The failure of a send as the library raises it; a failure to create an
// object shows the parser notice first.
[[noreturn]] void RaiseSendFailure(const Error& failure) {
    if (failure.Number() == platform::kCannotCreateObject) {
        Notices()->ShowParserMissing(ParserMissingNotice::Standard());
        Raise(ErrorId::XmlParserMissing);
    }
    throw Error(failure.Number(), "XMLBldr", failure.Description());
}

}  // namespace

std::string xmlBldr::Exchange(bool allow_subscription) {
    // The builder's own route, else the session's processor and ticket as
    // they stand now.
    const SessionState& s = Session();
    const std::shared_ptr<platform::RequestProcessor> processor = route_ ? route_->processor : s.RequestProcessor;
    const std::string ticket = route_ ? route_->ticket : s.SessionTicket;
    if (!processor) RaiseObjectNotSet("XMLBldr", "the request processor (no connection is open)");
    if (allow_subscription && text_.find("QBXMLSubscriptionMsgsRq") != std::string::npos) {
        return processor->ProcessSubscription(text_);
    }
    return processor->ProcessRequest(ticket, text_);
}

XmlDom xmlBldr::SendToQB() {
    SetStatus({}, {});
    auto document = std::make_shared<platform::XmlDocument>();
    std::string response;
    try {
        detail::WriteTrace("<OUTGOING>");
        detail::WriteTrace(text_);
        detail::WriteTrace("</OUTGOING>");
        response = Exchange(true);
        Clear();
        detail::WriteTrace("<RETURNS>");
        detail::WriteTrace(response);
        detail::WriteTrace("</RETURNS>");
    } catch (const Error& e) {
        SetStatus(SignedText(e.Number()), e.Description());
        RaiseSendFailure(e);
    } catch (const std::exception& e) {
        const Error failure(kResponseUnreadable, "XMLBldr", e.what());
        SetStatus(SignedText(failure.Number()), failure.Description());
        throw failure;
    }
    if (!document->LoadXml(response)) {
        SetStatus(SignedText(kResponseUnreadable),
                  "The response of QuickBooks could not be read. " + document->LoadFailure().Describe());
        return document;
    }
    ReadStatus(*document);
    return document;
}

void xmlBldr::ReadStatus(const platform::XmlDocument& document) {
    const platform::XmlNode first = FirstResponse(document);
    platform::XmlAttribute code;
    std::string message;
    for (platform::XmlAttribute attribute : first.Attributes()) {
        const std::string_view name = attribute.BaseName();
        if (name == "statusCode") {
            code = attribute;
        } else if (name == "statusMessage") {
            message.assign(attribute.Value());
        }
    }
    // A status that is missing or not a number makes the response
    // malformed: read as 0 it would pass for a success.
    if (!code) {
        SetStatus(SignedText(kResponseUnreadable), "The response of QuickBooks carries no status.");
        return;
    }
    const std::optional<long long> number = StatusNumber(code.Value());
    if (!number) {
        SetStatus(SignedText(kResponseUnreadable), "The response of QuickBooks could not be read. Its status code \"" +
                                                       std::string(code.Value()) + "\" is not a number.");
        return;
    }
    // 1 is QuickBooks' answer to a query that matched nothing: a success
    // without records.
    SetStatus(*number == 1 ? std::string("0") : std::string(code.Value()), std::move(message));
}

XmlDom xmlBldr::NewSendRequest() {
    text_.append("</QBXMLMsgsRq></QBXML>");
    return SendToQB();
}

XmlDom xmlBldr::NewSendSubscriptionRequest() {
    text_.append("</QBXMLSubscriptionMsgsRq></QBXML>");
    return SendToQB();
}

std::string xmlBldr::XMLSendToQB() {
    text_.append("</QBXMLMsgsRq></QBXML>");
    try {
        detail::WriteTrace("<OUTGOING>");
        detail::WriteTrace(text_);
        detail::WriteTrace("</OUTGOING>");
        std::string response = Exchange(false);
        detail::WriteTrace("<RETURNS>");
        detail::WriteTrace(response);
        detail::WriteTrace("</RETURNS>");
        return response;
    } catch (const Error& e) {
        SetStatus(SignedText(e.Number()), e.Description());
        RaiseSendFailure(e);
    }
}

}  // namespace quadrel

// The request builder's sends: the exchange with the request processor, the
// response document, the status of its first response and the trace.
//
// A send resets the status first, so what ErrNumber and ErrMsg report always
// belongs to the send just made: a response that cannot be loaded, or whose
// first response carries no status, is recorded as an error of its own
// (kResponseUnreadable) instead of leaving an earlier send's success, and so
// is one whose status code is empty or not a number.
#include <charconv>
#include <exception>
#include <optional>
#include <utility>

#include "library/framework/Errors.h"
#include "library/framework/Notices.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/AnswerProgress.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/Trace.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/requestprocessor/StatusCodes.h"
#include "platform/text/LargeText.h"
#include "platform/xml/XmlRecordStream.h"

namespace quadrel {
namespace {

std::string SignedText(std::uint32_t number) { return std::to_string(static_cast<std::int32_t>(number)); }

// The name of the first request inside the message set of `text`.
std::string_view FirstRequestName(std::string_view text) {
    const std::size_t set = text.find("QBXMLMsgsRq");
    if (set == std::string_view::npos) return {};
    const std::size_t open = text.find('<', set);
    if (open == std::string_view::npos) return {};
    const std::size_t end = text.find_first_of(" />", open + 1);
    return end == std::string_view::npos ? std::string_view() : text.substr(open + 1, end - open - 1);
}

thread_local AnswerWatcher t_answerWatcher;
// How much of a watched answer is read between two tellings.
constexpr std::size_t kProgressSlice = std::size_t{1} << 20;
// How much of a large piece is read before its room read so far is given
// back: the records made of a piece then never stand beside the whole of
// its text.
constexpr std::size_t kReleaseSlice = std::size_t{4} << 20;

// Set while a piece of an answer is read: the processor is still in its
// call, so the thread sends nothing else until the answer is read.
thread_local bool t_readingAnswer = false;

void TellProgress(const AnswerProgress& progress) {
    if (t_answerWatcher) t_answerWatcher(progress);
}

// A status code as a number: decimal ("-" allowed, nothing around it) and
// within the 32 bits of a status; nothing for any other text.
std::optional<long long> StatusNumber(std::string_view code) {
    long long value = 0;
    auto [stop, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (code.empty() || ec != std::errc() || stop != code.data() + code.size()) return std::nullopt;
    if (value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
    return value;
}

// A first response's status: the text ErrNumber reads, and the message.
struct ResponseStatus {
    std::string number;
    std::string message;
    std::int32_t Number() const {
        const std::optional<long long> value = StatusNumber(number);
        return value ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)) : 0;
    }
};

// The failure of a send as the library raises it; a failure to create an
// object shows the parser notice first.
[[noreturn]] void RaiseSendFailure(const Error& failure) {
    if (failure.Number() == platform::kCannotCreateObject) {
        Notices()->ShowParserMissing(ParserMissingNotice::Standard());
        Raise(ErrorId::XmlParserMissing);
    }
    throw Error(failure.Number(), "XMLBldr", failure.Description());
}

// The status of a first response, as ErrNumber and ErrMsg read it.
ResponseStatus StatusOf(platform::XmlNode first) {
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
    if (!code) return {SignedText(kResponseUnreadable), "The response of QuickBooks carries no status."};
    const std::optional<long long> number = StatusNumber(code.Value());
    if (!number) {
        return {SignedText(kResponseUnreadable), "The response of QuickBooks could not be read. Its status code \"" +
                                                     std::string(code.Value()) + "\" is not a number."};
    }
    // 1 is QuickBooks' answer to a query that matched nothing: a success
    // without records.
    const bool no_match = *number == platform::qb_status::kNoMatch;
    return {no_match ? std::string("0") : std::string(code.Value()), std::move(message)};
}

}  // namespace

std::pair<std::shared_ptr<platform::RequestProcessor>, std::string> xmlBldr::Destination() const {
    // The builder's own route, else the session's processor and ticket as
    // they stand now.
    const SessionState& s = Session();
    std::shared_ptr<platform::RequestProcessor> processor = route_ ? route_->processor : s.RequestProcessor;
    if (!processor) RaiseObjectNotSet("XMLBldr", "the request processor (no connection is open)");
    return {std::move(processor), route_ ? route_->ticket : s.SessionTicket};
}

std::string xmlBldr::Exchange(bool allow_subscription) {
    const auto [processor, ticket] = Destination();
    if (allow_subscription && text_.find("QBXMLSubscriptionMsgsRq") != std::string::npos) {
        return processor->ProcessSubscription(text_);
    }
    return processor->ProcessRequest(ticket, text_);
}

namespace {

// Hands each piece of an answer on, keeping its text for the trace.
class TracedPieces final : public platform::ResponseSink {
public:
    explicit TracedPieces(platform::ResponseSink& to) : to_(to) {}
    void Expect(std::size_t size) override {
        text.reserve(size);
        to_.Expect(size);
    }
    void Take(std::string&& piece) override {
        text += piece;
        to_.Take(std::move(piece));
    }
    std::string text;

private:
    platform::ResponseSink& to_;
};

}  // namespace

std::string xmlBldr::TracedExchange(platform::ResponseSink* sink) {
    if (t_readingAnswer) {
        RaiseLibraryError("XMLBldr", "A request cannot be sent while QuickBooks' answer to another is being read.");
    }
    try {
        detail::WriteTrace("<OUTGOING>");
        detail::WriteTrace(text_);
        detail::WriteTrace("</OUTGOING>");
        const std::string request(FirstRequestName(text_));
        TellProgress({request, false, 0, 0});
        const bool traced = !Session().TracePath.empty();
        std::string response;
        if (sink == nullptr) {
            response = Exchange(true);
            TellProgress({request, true, 0, response.size()});
        } else if (const auto [processor, ticket] = Destination(); traced) {
            TracedPieces copy(*sink);
            processor->ProcessRequestInto(ticket, text_, copy);
            response = std::move(copy.text);
        } else {
            processor->ProcessRequestInto(ticket, text_, *sink);
        }
        Clear();
        if (traced) {
            detail::WriteTrace("<RETURNS>");
            detail::WriteTrace(response);
            detail::WriteTrace("</RETURNS>");
        }
        if (sink != nullptr) response.clear();
        return response;
    } catch (const Error& e) {
        SetStatus(SignedText(e.Number()), e.Description());
        RaiseSendFailure(e);
    } catch (const std::exception& e) {
        const Error failure(kResponseUnreadable, "XMLBldr", e.what());
        SetStatus(SignedText(failure.Number()), failure.Description());
        throw failure;
    }
}

void WatchAnswers(AnswerWatcher watcher) { t_answerWatcher = std::move(watcher); }

XmlDom xmlBldr::SendToQB() {
    SetStatus({}, {});
    const std::string response = TracedExchange(nullptr);
    auto document = std::make_shared<platform::XmlDocument>();
    if (!document->LoadXml(response)) {
        SetStatus(SignedText(kResponseUnreadable),
                  "The response of QuickBooks could not be read. " + document->LoadFailure().Describe());
        return document;
    }
    ReadStatus(*document);
    return document;
}

namespace {

// The stream's reader of an answer: the first response's status says
// whether its records are read; a failure in reading one ends the reading
// and is kept for after the answer.
class AnswerReader final : public platform::XmlRecordStream::Reader {
public:
    explicit AnswerReader(AnswerRecords& records) : records_(records) {}

    void OnResponse(platform::XmlNode response) override { reading_ = records_.Reads(StatusOf(response).Number()); }
    void OnRecord(platform::XmlNode record) override {
        if (!reading_ || failure_) return;
        try {
            records_.Read(record);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
    const std::exception_ptr& Failure() const noexcept { return failure_; }

private:
    AnswerRecords& records_;
    bool reading_ = false;
    std::exception_ptr failure_;
};

// An answer's pieces read into the record stream as the processor hands
// them over, each a slice at a time, its room given back as it is read, so
// that neither the processor nor the reader ever holds the whole text. A
// watched answer is told once its first piece is in (of its size, where the
// processor knows it) and after each slice, so that the reading of a large
// piece shows as it goes.
class AnswerFeed final : public platform::ResponseSink {
public:
    AnswerFeed(platform::XmlRecordStream& stream, std::string_view request)
        : stream_(stream), progress_{request, true, 0, 0} {}

    void Expect(std::size_t size) override { progress_.size = size; }
    void Take(std::string&& piece) override {
        struct Reading {
            Reading() noexcept { t_readingAnswer = true; }
            ~Reading() { t_readingAnswer = false; }
        } reading;
        if (!told_) {
            told_ = true;
            TellProgress(progress_);
        }
        const std::size_t slice = t_answerWatcher ? kProgressSlice : kReleaseSlice;
        for (std::size_t at = 0; at < piece.size(); at += slice) {
            const std::string_view part = std::string_view(piece).substr(at, slice);
            if (readable_) readable_ = stream_.Append(part);
            platform::ReleaseReadLargeText(piece, at + part.size());
            progress_.received += part.size();
            TellProgress(progress_);
        }
    }
    bool Readable() const noexcept { return readable_; }

private:
    platform::XmlRecordStream& stream_;
    AnswerProgress progress_;
    bool told_ = false;
    bool readable_ = true;
};

}  // namespace

XmlDom xmlBldr::NewSendQuery(AnswerRecords& records) {
    text_.append("</QBXMLMsgsRq></QBXML>");
    SetStatus({}, {});
    const std::string request(FirstRequestName(text_));
    AnswerReader reader(records);
    platform::XmlRecordStream stream(reader);
    AnswerFeed feed(stream, request);
    TracedExchange(&feed);
    return FinishAnswer(stream, feed.Readable(), reader.Failure());
}

XmlDom xmlBldr::ReadAnswer(std::string_view text, AnswerRecords& records) {
    SetStatus({}, {});
    AnswerReader reader(records);
    platform::XmlRecordStream stream(reader);
    const bool readable = stream.Append(text);
    return FinishAnswer(stream, readable, reader.Failure());
}

XmlDom xmlBldr::FinishAnswer(platform::XmlRecordStream& stream, bool readable, const std::exception_ptr& failure) {
    auto document = std::make_shared<platform::XmlDocument>();
    if (!readable || !stream.Finish()) {
        SetStatus(SignedText(kResponseUnreadable),
                  "The response of QuickBooks could not be read. " + stream.LoadFailure().Describe());
        return document;
    }
    *document = std::move(stream.Document());
    ReadStatus(*document);
    if (failure) std::rethrow_exception(failure);
    return document;
}

void xmlBldr::ReadStatus(const platform::XmlDocument& document) {
    ResponseStatus status = StatusOf(FirstResponse(document));
    SetStatus(std::move(status.number), std::move(status.message));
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

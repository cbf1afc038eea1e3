// Reading a call as its body arrives.
//
// A receiveResponseXML brings QuickBooks' answer, many megabytes of
// escaped qbXML, in its parameter `response`. That text is unescaped as it
// arrives into pieces of some megabytes, the pieces the library reads and
// lets go; no buffer holds the whole body. The rest of the envelope (a few
// hundred bytes) is kept and read with ReadSoapCall, as is every other call,
// kept whole. The parameter's text reads as XML says: references resolved
// (also when split between two parts of the body), a CDATA section taken as
// it stands, comments and processing instructions passed over; as for any
// parameter, its content is one text or one CDATA section, blank text
// around it dropped. A call reads alike whether its body arrives in one
// part or in many, and what the reader cannot take is the same SOAP fault
// ReadSoapCall raises.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"
#include "webconnector/SoapEnvelope.h"

namespace webconnector {

class SoapCallReader {
public:
    // The unescaped text's pieces hold this many bytes (the last fewer),
    // unless told: as many as the sandbox host's, room that large being
    // taken in large pages (platform/text/LargeText.h).
    static constexpr std::size_t kPieceSize = std::size_t{32} << 20;

    // `limit`: the bytes the body may hold (until LimitByTicket's says
    // otherwise); `expected`: its Content-Length, 0 when not known.
    SoapCallReader(std::size_t limit, std::size_t expected, std::size_t pieceSize = kPieceSize);

    // The limit once the call's opening has named its ticket (in plain
    // characters): `limitOf` is asked with the method and the ticket. A call
    // that names none keeps the first limit, so the bytes before its ticket
    // (the first parameter of the calls that carry one) are within it.
    using LimitOf = std::function<std::size_t(std::string_view method, const std::string& ticket)>;
    void LimitByTicket(LimitOf limitOf);

    // The body's next bytes; false (and nothing more is read) when they, or
    // its Content-Length, take it past the limit.
    bool Add(std::string_view bytes);
    // The call, once the body has arrived. Raises SoapFault (client) when
    // the body is not a call of the service.
    SoapCall Finish();

    // Hands the answer's pieces over before the call is whole: as its text
    // begins, `begin` is asked with the ticket the call's opening names (a
    // call whose opening names none in plain characters keeps its pieces);
    // when it says yes, each whole piece goes to `take` as soon as nothing
    // read after it can change it, and Finish's call holds the rest.
    void HandPiecesOver(std::function<bool(const std::string& ticket)> begin,
                        std::function<void(std::string&&)> take);
    bool HandedOver() const noexcept { return handed_ > 0; }

private:
    enum class Mode { kHead, kWhole, kText, kTail, kFailed };
    // Where the streamed text stands between two bytes.
    enum class Within { kChars, kReference, kMarkup, kComment, kInstruction, kCdata };

    void AddPart(std::string_view bytes);  // within the limit
    void ScanHead();
    void AddText(const char* at, const char* end);
    // One part of the text: each returns where it stopped.
    const char* Chars(const char* at, const char* end);
    const char* Reference(const char* at, const char* end);
    const char* Markup(const char* at, const char* end);
    const char* Cdata(const char* at, const char* end);
    const char* PassOver(const char* at, const char* end, char mark);  // a comment ('-') or instruction ('?')

    void Out(const char* text, std::size_t size);
    void HandOver();
    void Truncate(std::size_t size);
    void StartNode();
    void EndRun();
    void Fail(std::string why);
    void Relimit(std::size_t limit);

    std::size_t limit_;
    const std::size_t content_length_;  // 0: not known
    std::size_t expected_;              // the Content-Length within the limit
    const std::size_t piece_size_;
    LimitOf limit_of_;
    bool over_ = false;                 // past the limit: nothing more is read
    std::size_t received_ = 0;
    std::size_t part_start_ = 0;  // the bytes received before the part being read
    Mode mode_ = Mode::kHead;
    std::string fault_;

    // The envelope outside the streamed text: before it (and, in kHead and
    // kWhole, all the body so far), and after it.
    std::string kept_;
    std::string tail_;
    std::size_t scan_ = 0;              // kHead: how far the head has been read
    std::vector<std::string> open_;     // kHead: the local names of the open elements
    std::size_t ticket_start_ = std::string::npos;  // kHead: where the ticket's text begins
    std::optional<std::string> ticket_;              // the ticket the opening names, in plain characters

    // The pieces handed over as they are made.
    std::function<bool(const std::string&)> begin_;
    std::function<void(std::string&&)> take_;
    bool handing_ = false;
    std::size_t handed_ = 0;            // the text's bytes handed over

    // The streamed text.
    Within within_ = Within::kChars;
    std::string token_;                 // a reference or markup opening read so far
    int marks_ = 0;                     // ']' of a CDATA, '-' of a comment, '?' of an instruction just read
    int nodes_ = 0;                     // texts and CDATA sections in the parameter
    bool in_run_ = false;               // a text is being read
    bool blank_run_ = false;            // ... so far white space only
    std::size_t run_start_ = 0;         // ... from this size of the text
    std::size_t size_ = 0;              // the text's bytes so far
    std::vector<char> scratch_;         // a part's text, unescaped
    std::string piece_;
    platform::ResponsePieces pieces_;
};

}  // namespace webconnector

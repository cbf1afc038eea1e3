// One message set on its way through QBWC and its answer on its way back,
// as the bridge keeps them: the request left for QBWC's next
// sendRequestXML, the request QBWC took (its answer awaited), and the
// answer, either whole (a receiveResponseXML read to its end) or in pieces
// handed over while the call still arrives (at most kPiecesAhead held for
// the library, so that a large answer arrives no faster than the library
// reads it).
//
// Threads: none of its own. The bridge holds it under its mutex (Bridge.h),
// which every caller holds: QBWC's calls post the answer from the service's
// threads, the library's exchange takes it on the program's.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "platform/requestprocessor/RequestProcessor.h"

namespace webconnector {

class AnswerHandOver {
public:
    // The pieces the library may have still to read of an answer arriving:
    // more, and the call waits for the library.
    static constexpr std::size_t kPiecesAhead = 2;

    // An answer whole: its pieces, or QuickBooks' failure.
    struct Reply {
        platform::ResponsePieces pieces;
        std::string hresult, message;
    };

    // --- the library's exchange ------------------------------------------
    // A message set for QBWC's next sendRequestXML; the exchange reads.
    void Post(std::string request);
    // The exchange reads no more (it ended, however).
    void StopReading() noexcept;
    bool Reading() const noexcept { return reading_; }
    // A request the update ended before QBWC took it is dropped.
    void DropUnsent() noexcept;
    // The next piece handed over, if one waits.
    std::optional<std::string> NextPiece();
    bool ReplyReady() const noexcept { return reply_.has_value() && !streaming_; }
    Reply TakeReply();

    // --- QBWC's calls ----------------------------------------------------
    bool HasRequest() const noexcept { return request_.has_value(); }
    // QBWC's sendRequestXML takes the request: its answer is awaited.
    std::string TakeRequest();
    bool Awaited() const noexcept { return in_flight_; }
    // Whether a receiveResponseXML may hand its answer over as it arrives.
    bool MayStream() const noexcept { return in_flight_ && reading_ && !streaming_ && !reply_; }
    void BeginStream() noexcept { streaming_ = true; }
    bool Streaming() const noexcept { return streaming_; }
    // A piece may go to the exchange now; Full: the call waits.
    bool Accepting() const noexcept { return streaming_ && reading_; }
    bool Full() const noexcept { return streamed_.size() >= kPiecesAhead; }
    void Push(std::string&& piece) { streamed_.push_back(std::move(piece)); }
    // The receiveResponseXML is whole: its answer (the rest of it).
    void Answer(Reply reply);
    void EndStream() noexcept { streaming_ = false; }

    // The update ended: nothing of it is awaited or streams any more.
    void UpdateEnded() noexcept;
    void Clear() noexcept;

private:
    std::optional<std::string> request_;  // for the next sendRequestXML
    bool in_flight_ = false;             // sent, its answer awaited
    std::optional<Reply> reply_;          // for the waiting exchange
    // The pieces of the answer handed over as it arrives, for the waiting
    // exchange; `streaming_` while a call hands them, `reading_` while an
    // exchange takes them.
    std::deque<std::string> streamed_;
    bool streaming_ = false;
    bool reading_ = false;
};

}  // namespace webconnector

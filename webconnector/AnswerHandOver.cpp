// A message set and its answer between QBWC's calls and the library's exchange.
#include "webconnector/AnswerHandOver.h"

namespace webconnector {

void AnswerHandOver::Post(std::string request) {
    request_ = std::move(request);
    // An exchange that was cancelled can have its answer arrive late; left here, it would pass for
    // this request's.
    reply_.reset();
    streamed_.clear();
    reading_ = true;
}

void AnswerHandOver::StopReading() noexcept {
    // Accepting turns false, so a StreamPiece call waiting on Full stops and drops its piece.
    reading_ = false;
    streamed_.clear();
}

void AnswerHandOver::DropUnsent() noexcept {
    if (!in_flight_ && !reply_) request_.reset();
}

std::optional<std::string> AnswerHandOver::NextPiece() {
    if (streamed_.empty()) return std::nullopt;
    std::string piece = std::move(streamed_.front());
    streamed_.pop_front();
    return piece;
}

AnswerHandOver::Reply AnswerHandOver::TakeReply() {
    Reply reply = std::move(*reply_);
    reply_.reset();
    return reply;
}

std::string AnswerHandOver::TakeRequest() {
    std::string request = std::move(*request_);
    // Moving the string out leaves the optional engaged; without the reset HasRequest would stay
    // true.
    request_.reset();
    in_flight_ = true;
    return request;
}

void AnswerHandOver::Answer(Reply reply) {
    in_flight_ = false;
    streaming_ = false;
    reply_ = std::move(reply);
}

// Leaves reply_ and streamed_ alone: ExchangeHeld looks at both before the update's phase, so an
// answer already whole still reaches the library.
void AnswerHandOver::UpdateEnded() noexcept {
    request_.reset();
    in_flight_ = false;
    streaming_ = false;
}

void AnswerHandOver::Clear() noexcept {
    request_.reset();
    reply_.reset();
    in_flight_ = false;
}

}  // namespace webconnector

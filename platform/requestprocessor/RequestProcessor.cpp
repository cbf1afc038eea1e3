// The operations every request processor shares unless it has a form of
// its own: the remote form of OpenConnection and the response in pieces or
// into a sink; the whole text of a response in pieces.
#include "platform/requestprocessor/RequestProcessor.h"

#include <utility>

namespace platform {

void RequestProcessor::OpenConnection(const std::string& appId, const std::string& appName,
                                      const std::string& /*identifier*/) {
    OpenConnection(appId, appName);
}

std::size_t SizeOf(const ResponsePieces& pieces) noexcept {
    std::size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    return size;
}

std::string JoinPieces(const ResponsePieces& pieces) {
    std::string whole;
    whole.reserve(SizeOf(pieces));
    for (const std::string& piece : pieces) whole += piece;
    return whole;
}

std::string JoinPieces(ResponsePieces&& pieces) {
    if (pieces.size() == 1) return std::move(pieces.front());
    return JoinPieces(static_cast<const ResponsePieces&>(pieces));
}

ResponsePieces RequestProcessor::ProcessRequestInPieces(const std::string& ticket, const std::string& request) {
    ResponsePieces pieces;
    pieces.push_back(ProcessRequest(ticket, request));
    return pieces;
}

void RequestProcessor::ProcessRequestInto(const std::string& ticket, const std::string& request, ResponseSink& sink) {
    ResponsePieces pieces = ProcessRequestInPieces(ticket, request);
    sink.Expect(SizeOf(pieces));
    for (; !pieces.empty(); pieces.pop_front()) sink.Take(std::move(pieces.front()));
}

}  // namespace platform

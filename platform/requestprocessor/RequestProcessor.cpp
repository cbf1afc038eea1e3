// The operations every request processor shares unless it has a form of
// its own: the remote form of OpenConnection and the response in pieces;
// the whole text of a response in pieces.
#include "platform/requestprocessor/RequestProcessor.h"

#include <utility>

namespace platform {

void RequestProcessor::OpenConnection(const std::string& appId, const std::string& appName,
                                      const std::string& /*identifier*/) {
    OpenConnection(appId, appName);
}

std::string JoinPieces(const ResponsePieces& pieces) {
    std::size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    std::string whole;
    whole.reserve(size);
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

}  // namespace platform

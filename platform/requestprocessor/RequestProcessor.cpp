// The operations every request processor shares unless it has a form of
// its own: the remote form of OpenConnection and the response in pieces.
#include "platform/requestprocessor/RequestProcessor.h"

#include <utility>

namespace platform {

void RequestProcessor::OpenConnection(const std::string& appId, const std::string& appName,
                                      const std::string& /*identifier*/) {
    OpenConnection(appId, appName);
}

ResponsePieces RequestProcessor::ProcessRequestInPieces(const std::string& ticket, const std::string& request) {
    ResponsePieces pieces;
    pieces.push_back(ProcessRequest(ticket, request));
    return pieces;
}

}  // namespace platform

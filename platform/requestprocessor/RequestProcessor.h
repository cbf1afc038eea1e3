// The QuickBooks request processor as the library sees it.
//
// On Windows the library created a COM server by name and talked qbXML to
// QuickBooks through it. Here the same operations form one abstract class;
// a processor is created by name through the registry (ProcessorRegistry.h),
// where the sandbox host registers itself. Request and response texts are
// UTF-8 strings, as a COM string would carry them: an encoding declaration
// inside the text is not acted on. Failures are raised as quadrel::Error
// with the processor's own numbers (ProcessorErrors.h).
//
// A response can be handed over in pieces (ProcessRequestInPieces): the
// text of a large query answer, read piece by piece, can be let go as it is
// read instead of being held whole while its records are made. Handed to a
// sink (ProcessRequestInto), each piece goes to the reader as soon as the
// processor has it: a processor that writes its answer as it goes then never
// holds the whole of it either.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/requestprocessor/AuthPreferences.h"

namespace platform {

// File open modes of BeginSession (qbEnumFileOpenMode).
inline constexpr std::int32_t kOpenModeSingleUser = 0;
inline constexpr std::int32_t kOpenModeMultiUser = 1;
inline constexpr std::int32_t kOpenModeDontCare = 2;

// Connection preferences of OpenConnection2 (qbConnectionType).
inline constexpr std::int32_t kConnectionUnknown = 0;
inline constexpr std::int32_t kConnectionLocalQBD = 1;
inline constexpr std::int32_t kConnectionRemoteQBD = 2;
inline constexpr std::int32_t kConnectionLocalQBDLaunchUI = 3;
inline constexpr std::int32_t kConnectionRemoteQBOE = 4;

// A response text in pieces, in order: their concatenation is the text.
using ResponsePieces = std::deque<std::string>;
// The whole text of `pieces`; pieces handed over whole give up a single
// piece without copying it.
std::string JoinPieces(const ResponsePieces& pieces);
std::string JoinPieces(ResponsePieces&& pieces);
std::size_t SizeOf(const ResponsePieces& pieces) noexcept;

// Takes the pieces of one response, in order, each as soon as the processor
// has it. Take runs inside the processor's call: it must not send to the
// processor, and what it cannot read it keeps to say after the call rather
// than throwing through the processor.
class ResponseSink {
public:
    virtual ~ResponseSink() = default;
    // The size of the whole response, told before its first piece by a
    // processor that has the whole response before it hands it over; one
    // that writes its answer as it goes tells none.
    virtual void Expect(std::size_t /*size*/) {}
    virtual void Take(std::string&& piece) = 0;
};

// A sink that keeps what it is handed.
class PieceCollector final : public ResponseSink {
public:
    void Take(std::string&& piece) override { pieces.push_back(std::move(piece)); }
    ResponsePieces pieces;
};

class RequestProcessor {
public:
    virtual ~RequestProcessor() = default;

    virtual void OpenConnection(const std::string& appId, const std::string& appName) = 0;
    // The remote processor's form: the caller identifies itself with a
    // fixed identifier (ProcessorRegistry: RemoteProcessorIdentifier). A
    // processor that needs none opens as the two-argument form does.
    virtual void OpenConnection(const std::string& appId, const std::string& appName,
                                const std::string& identifier);
    virtual void OpenConnection2(const std::string& appId, const std::string& appName,
                                 std::int32_t connectionType) = 0;

    // Begins a session on the company file at `path`; an empty path means the
    // company file open in QuickBooks. Returns the session ticket.
    virtual std::string BeginSession(const std::string& path, std::int32_t openMode) = 0;
    virtual void EndSession(const std::string& ticket) = 0;
    virtual void CloseConnection() = 0;

    virtual std::string GetCurrentCompanyFileName(const std::string& ticket) = 0;
    virtual std::vector<std::string> QBXMLVersionsForSession(const std::string& ticket) = 0;

    // One qbXML message set in, its response out.
    virtual std::string ProcessRequest(const std::string& ticket, const std::string& request) = 0;
    // The same, the response handed over in pieces. By default the whole
    // text of ProcessRequest as one piece; a processor that writes a large
    // answer in pieces hands them over as they are.
    virtual ResponsePieces ProcessRequestInPieces(const std::string& ticket, const std::string& request);
    // The same, each piece handed to `sink` as soon as the processor has it.
    // By default the pieces of ProcessRequestInPieces, their size told first.
    virtual void ProcessRequestInto(const std::string& ticket, const std::string& request, ResponseSink& sink);
    // A subscription message set; needs a connection but no session.
    virtual std::string ProcessSubscription(const std::string& request) = 0;

    virtual std::int16_t MajorVersion() = 0;
    virtual std::int16_t MinorVersion() = 0;

    // The processor's own authorisation preferences, set before BeginSession.
    virtual platform::AuthPreferences& AuthPreferences() = 0;
};

}  // namespace platform

// Creating request processors by name.
//
// Stands in for COM's creation by ProgID: a factory is registered under a
// name, and CreateRequestProcessor makes a fresh processor from it. Names
// compare without regard to case, as ProgIDs do, so the legacy spelling
// "qbxmlrp.requestprocessor" finds "QBXMLRP.RequestProcessor". An unknown
// name fails as COM does when it cannot create an object (0x800A01AD,
// "ActiveX component can't create object"), naming the ProgID.
//
// The registry also keeps the identifier that callers hand the remote
// processor as the third argument of OpenConnection: a setting with a
// default, taken from QUADREL_REMOTE_PROCESSOR_ID when that is set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"

namespace platform {

inline constexpr std::string_view kRequestProcessor1ProgId = "QBXMLRP.RequestProcessor";
inline constexpr std::string_view kRequestProcessor2ProgId = "QBXMLRP2.RequestProcessor";
inline constexpr std::string_view kLegacyRequestProcessorProgId = "qbxmlrp.requestprocessor";
inline constexpr std::string_view kRemoteRequestProcessorProgId = "quadrelRqP.RequestProcessor";

// The COM number for "cannot create object" (error 429), and its text.
inline constexpr std::uint32_t kCannotCreateObject = 0x800A01AD;
inline constexpr std::string_view kCannotCreateObjectText = "ActiveX component can't create object";

using RequestProcessorFactory = std::function<std::shared_ptr<RequestProcessor>()>;

// Registers (or replaces) the factory for `progId`.
void RegisterRequestProcessor(std::string_view progId, RequestProcessorFactory factory);
// Removes the factory; false when none was registered.
bool UnregisterRequestProcessor(std::string_view progId);
bool IsRequestProcessorRegistered(std::string_view progId);
// The names registered, in registration order (as first registered).
std::vector<std::string> RegisteredRequestProcessors();

// A new processor made by the factory registered for `progId`. Raises
// quadrel::Error 0x800A01AD naming the ProgID when none is registered or
// the factory gives nothing.
std::shared_ptr<RequestProcessor> CreateRequestProcessor(std::string_view progId);

// The identifier the library hands the remote processor (a GUID in braces).
std::string RemoteProcessorIdentifier();
// Replaces it; an empty text restores the default.
void SetRemoteProcessorIdentifier(std::string identifier);

}  // namespace platform

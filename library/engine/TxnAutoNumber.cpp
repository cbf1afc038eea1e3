// Auto-numbered adds: the older processor of the session and its route.
#include "library/engine/TxnAutoNumber.h"

#include <cctype>
#include <cmath>
#include <string>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/SessionErrors.h"
#include "platform/requestprocessor/ProcessorRegistry.h"

namespace quadrel {
namespace {

const Amount kLegacyVersion = Amount::FromDouble(2.1);

// "2.1" for a plain version text; an edition's prefix with "2.0" otherwise.
// A kind of a later version (`kind_version` above 2.1) declares that one,
// behind the edition's prefix.
std::string LegacyVersionText(const std::string& session_text, Amount kind_version) {
    const bool numeric = !session_text.empty() && std::isdigit(static_cast<unsigned char>(session_text.front()));
    if (kind_version > kLegacyVersion) {
        const long tenths = std::lround(kind_version.ToDouble() * 10);
        const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        return numeric ? text : session_text.substr(0, 2) + text;
    }
    if (numeric) return "2.1";
    return session_text.substr(0, 2) + "2.0";
}

}  // namespace

bool AutoNumberingAvailable() noexcept { return Session().SessionVersion > kLegacyVersion; }

void OpenLegacySession() {
    SessionState& s = Session();
    if (s.LegacyRequestProcessor && !s.LegacyTicket.empty()) return;
    std::shared_ptr<platform::RequestProcessor> processor =
        platform::CreateRequestProcessor(platform::kLegacyRequestProcessorProgId);
    processor->OpenConnection("", s.AppName);
    std::string ticket = processor->BeginSession("", 2);
    s.LegacyRequestProcessor = std::move(processor);
    s.LegacyTicket = std::move(ticket);
}

RequestRoute LegacyRoute(Amount kind_version) {
    const SessionState& s = Session();
    if (!s.LegacyRequestProcessor) {
        RaiseObjectNotSet("Quadrel", "the older request processor (auto-numbering is off)");
    }
    const Amount version = kind_version > kLegacyVersion ? kind_version : kLegacyVersion;
    return {s.LegacyRequestProcessor, s.LegacyTicket, LegacyVersionText(s.VersionText, kind_version), version};
}

}  // namespace quadrel

// The session record of a thread.
//
// A thread of the library has at most one QuickBooks session at a time; this
// record holds it, together with the switches that the connection and the
// database mirror expose. Every part of the library reads the session from
// here: the request builder its version text, the transport its processor
// and ticket, every version gate its numeric version, commits the error
// mode. One record per thread, never shared and never locked; it starts as
// the library's start-up leaves it (not connected, version 0, ErrorMode on).
//
// The connection class fills the record; tests set it through
// ScopedSessionForTesting, which puts the record back as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/framework/Amount.h"

namespace platform {
class RequestProcessor;
}

namespace quadrel {

class QBConnection;
class yxCompanyServices;

struct SessionState {
    // The request processor of the session; none while not connected.
    std::shared_ptr<platform::RequestProcessor> RequestProcessor;
    // The ticket of the open session; empty means not connected.
    std::string SessionTicket;
    // The second, version-1 processor of auto-numbered adds, and its ticket.
    std::shared_ptr<platform::RequestProcessor> LegacyRequestProcessor;
    std::string LegacyTicket;

    std::string AppID;
    std::string AppName;
    bool IsRemote = false;

    // Path of the request trace file; empty means no trace.
    std::string TracePath;

    // The qbXML version written into every request envelope ("8.0", "UK3.0").
    std::string VersionText;
    // The negotiated qbXML version as a number (3.0 for "UK3.0"); 0 before
    // any connect, so every version gate above 0 refuses.
    Amount SessionVersion;

    // True once company preferences that allow personal data have been read.
    bool PersonalDataAllowed = false;

    std::string DataExtOwnerID;
    std::string EventSubscriberID;

    bool OpenedByConnect = false;
    bool SubscriptionMode = false;

    // Edition flags and the host's country.
    bool IsNonUS = false;
    bool IsUK = false;
    bool IsAU = false;
    std::string Country;

    // Live connection objects of the thread.
    std::int32_t InstanceCount = 0;

    // The company root of the session, set by the connection at each
    // connect; the layers below it reach the company through it.
    std::shared_ptr<yxCompanyServices> CompanyRoot;
    // The global object's connection; only the connection layer reads it.
    std::shared_ptr<QBConnection> GlobalConnection;

    // When on, a commit that recorded errors raises 0x800403FF at its end.
    bool ErrorMode = true;
    // The database mirror wraps its writes in database transactions.
    bool DBUseTxns = true;
    // The mirror's recursive update of referenced records is off.
    bool DBNoRecursiveUpdates = true;
};

// The calling thread's session record.
SessionState& Session() noexcept;

// Test support: keeps a copy of the thread's record and puts it back when it
// ends, so a test can set versions and edition flags freely.
class ScopedSessionForTesting {
public:
    ScopedSessionForTesting();
    ~ScopedSessionForTesting();
    ScopedSessionForTesting(const ScopedSessionForTesting&) = delete;
    ScopedSessionForTesting& operator=(const ScopedSessionForTesting&) = delete;

    // Sets SessionVersion (2.0, 6.0) and VersionText, with an edition prefix
    // ("UK", "CA", "AU", "OZ") when given; the edition flags follow it.
    ScopedSessionForTesting& Version(double version, std::string_view edition = {});
    ScopedSessionForTesting& NonUS(bool non_us);
    ScopedSessionForTesting& PersonalDataAllowed(bool allowed);
    ScopedSessionForTesting& Connected(std::string ticket = "test-ticket");
    ScopedSessionForTesting& ErrorMode(bool on);

private:
    SessionState saved_;
};

}  // namespace quadrel

// Connection objects: opening, negotiating and closing the session.
#include "library/session/QBConnection.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "library/LibraryInfo.h"
#include "library/engine/ListEngine.h"
#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/framework/SystemSettings.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/Trace.h"
#include "library/qbxml/xmlBldr.h"
#include "library/reports/SubscriptionCollections.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/SessionAccess.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/requestprocessor/QuickBooksSettings.h"

namespace quadrel {
namespace {

// The oldest host the library works with (QuickBooks Pro 2002).
constexpr std::int16_t kOldestHostMajorVersion = 10;

// A host version text as a 16-bit integer, as the host's MajorVersion is
// converted: a number, rounded half to even; anything else is a conversion
// failure.
std::int16_t HostVersionNumber(std::string_view text) {
    // The whole text must be the number. from_chars accepts no leading blank or plus sign, and the
    // comparison of end with the end of the text refuses trailing characters, so "10" converts and
    // "10 R3" is a type mismatch.
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) throw TypeMismatch(text);
    // Under the default rounding mode a half goes to the even neighbour: 12.5 gives 12 and 13.5
    // gives 14.
    const double rounded = std::nearbyint(value);
    // The range is tested on the double, before the cast, because converting an out-of-range
    // double to a 16-bit integer is undefined behaviour.
    if (rounded < INT16_MIN || rounded > INT16_MAX) throw Overflow(text);
    return static_cast<std::int16_t>(rounded);
}

// The leading number of a host version text as a 16-bit integer, rounded
// half to even; a number beyond the 16-bit range is the conversion's
// overflow (never a value cut to 16 bits).
std::int16_t LeadingInteger(std::string_view text) {
    // Unlike HostVersionNumber, this does not fail on a text without a number: LeadingNumber
    // returns zero for it, so an empty version text reads as 0, and "11.0 R4" as 11.
    const double rounded = std::nearbyint(detail::LeadingNumber(text).ToDouble());
    if (rounded < INT16_MIN || rounded > INT16_MAX) throw Overflow(text);
    return static_cast<std::int16_t>(rounded);
}

// A processor's 16-bit version as text.
std::string VersionText(std::int16_t major, std::int16_t minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

// Failures that mean a part of QuickBooks is missing: no processor, no host
// record, no company root.
bool IsMissingObject(std::uint32_t number) {
    return number == kObjectNotSet || number == platform::kCannotCreateObject;
}

}  // namespace

namespace detail {

// Reads a decimal number from the front of a text and ignores the rest: "6.0 beta" gives 6.0 and
// "abc" gives zero. Exponents are not understood, so "1e3" gives 1.
Amount LeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    const std::size_t start = pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    // Marks the place after the optional sign. If pos is still here after the scan, neither a
    // digit nor a point was found.
    const std::size_t digits = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    }
    const std::string_view number = text.substr(start, pos - start);
    // Returns zero when there are no digits at all, for a bare sign or a bare point. It also
    // guarantees that number is not empty when its first character is looked at below.
    if (pos == digits || number == "." || number == "-." || number == "+.") return {};
    return ParseQbAmount(number[0] == '+' ? number.substr(1) : number);
}

// Both connects that open a company session call this first. Errors of the old session are
// swallowed so that they cannot stop the new connect. The company root and the version text are
// not touched here.
void EndOpenSessions() {
    SessionState& s = Session();
    if (s.RequestProcessor) {
        try {
            // A subscription connection never began a session, so it has no ticket to end and is
            // just closed.
            if (!s.SubscriptionMode && !s.SessionTicket.empty()) s.RequestProcessor->EndSession(s.SessionTicket);
        } catch (...) {
        }
        // A separate try block, so the connection is closed even when ending the session has
        // thrown.
        try {
            s.RequestProcessor->CloseConnection();
        } catch (...) {
        }
        s.RequestProcessor.reset();
    }
    s.SessionTicket.clear();
    if (s.LegacyRequestProcessor) {
        try {
            if (!s.LegacyTicket.empty()) s.LegacyRequestProcessor->EndSession(s.LegacyTicket);
            s.LegacyRequestProcessor->CloseConnection();
        } catch (...) {
        }
        s.LegacyRequestProcessor.reset();
    }
    s.LegacyTicket.clear();
    // With the flag down, CloseConnectionDB will close whatever is opened next, until Connect
    // raises the flag again.
    s.OpenedByConnect = false;
}

}  // namespace detail

// --- life --------------------------------------------------------------------------

QBConnection::QBConnection() {
    Module();  // the library's start-up runs before the first object of a thread
    // The destructor counts this down again; the number decides which object is the last one and
    // has to shut the session down.
    ++Session().InstanceCount;
}

QBConnection::~QBConnection() {
    SessionState& s = Session();
    // The session is shared by the connection objects counted here, so destroying one while others
    // live must leave it open.
    if (--s.InstanceCount > 0) return;
    // Exceptions stop here because one that escapes a destructor ends the program. The two
    // processors have separate blocks, so trouble with one does not keep the other from being
    // closed.
    try {
        if (!s.SessionTicket.empty() && s.RequestProcessor) {
            s.RequestProcessor->EndSession(s.SessionTicket);
            s.RequestProcessor->CloseConnection();
        }
    } catch (...) {
    }
    try {
        if (!s.LegacyTicket.empty() && s.LegacyRequestProcessor) {
            s.LegacyRequestProcessor->EndSession(s.LegacyTicket);
            s.LegacyRequestProcessor->CloseConnection();
        }
    } catch (...) {
    }
    if (!s.TracePath.empty()) detail::EndTraceFile(s.TracePath);
    s.CompanyRoot.reset();
}

std::shared_ptr<quadrel::AuthPreferences> QBConnection::AuthPreferences() {
    // Created on first use and kept, so what a caller sets on it before connecting is what
    // OpenProcessor later hands to the processor.
    if (!auth_preferences_) auth_preferences_.reset(new quadrel::AuthPreferences());
    return auth_preferences_;
}

// --- the processor ---------------------------------------------------------------------

std::shared_ptr<platform::RequestProcessor> QBConnection::CreateRequestProcessor() const {
    // A processor chosen by name is taken as it is, with no fallback: if it cannot be created, the
    // error goes to the caller.
    if (!request_processor_prog_id_.empty()) return platform::CreateRequestProcessor(request_processor_prog_id_);
    // Turns a failure to create the second processor into a null pointer, so the places below can
    // fall back without a try block of their own.
    const auto create2 = []() -> std::shared_ptr<platform::RequestProcessor> {
        try {
            return platform::CreateRequestProcessor(platform::kRequestProcessor2ProgId);
        } catch (...) {
            return nullptr;
        }
    };
    std::shared_ptr<platform::RequestProcessor> first;
    try {
        first = platform::CreateRequestProcessor(platform::kRequestProcessor1ProgId);
    } catch (...) {
        if (auto second = create2()) return second;
        // Neither processor could be made. Creating the first one again lets its own error reach
        // the caller, where FailConnect may translate it.
        return platform::CreateRequestProcessor(platform::kRequestProcessor1ProgId);
    }
    if (use_request_processor1_) return first;
    try {
        // The newer processor is tried only from major version 3 on; with 2 or lower the plain one
        // is used.
        if (first->MajorVersion() > 2) {
            if (auto second = create2()) return second;
        }
    } catch (...) {
        // A processor that cannot tell its version is used in its plain form.
    }
    // The object that was asked for its version is let go before another is created by the same
    // name, so the two do not exist side by side.
    first.reset();
    return platform::CreateRequestProcessor(platform::kRequestProcessor1ProgId);
}

void QBConnection::OpenProcessor(platform::RequestProcessor& processor, const std::string& app_id,
                                 const std::string& app_name) {
    // The remote processor is tested first, so it gets its extra identifier even when Connect2 has
    // asked for OpenConnection2.
    if (request_processor_prog_id_ == platform::kRemoteRequestProcessorProgId) {
        processor.OpenConnection(app_id, app_name, platform::RemoteProcessorIdentifier());
    } else if (use_open_connection2_) {
        processor.OpenConnection2(app_id, app_name, connection_preference_);
        // The wishes are passed on after the connection is open and before ConnectSession calls
        // BeginSession.
        const auto mine = AuthPreferences();
        platform::AuthPreferences& theirs = processor.AuthPreferences();
        theirs.PutAuthFlags(mine->GetAuthFlags());
        theirs.PutPersonalDataPref(mine->GetPersonalDataPref());
        theirs.PutIsReadOnly(mine->GetIsReadOnly());
        theirs.PutUnattendedModePref(mine->GetUnattendedModePref());
    } else {
        processor.OpenConnection(app_id, app_name);
    }
}

// The opposite direction of OpenProcessor: once the session has begun, the object the caller holds
// is updated with the processor's values and with whether the wishes were obeyed. The auth flags
// are not read back.
void QBConnection::ReadAuthPreferences(platform::RequestProcessor& processor) {
    platform::AuthPreferences& theirs = processor.AuthPreferences();
    const auto mine = AuthPreferences();
    mine->PutIsReadOnly(theirs.GetIsReadOnly());
    mine->PutPersonalDataPref(theirs.GetPersonalDataPref());
    mine->PutUnattendedModePref(theirs.GetUnattendedModePref());
    mine->SetWasObeyed(theirs.WasAuthPreferencesObeyed());
}

// --- connecting -------------------------------------------------------------------------------

std::int32_t QBConnection::Connect(const std::string& app_id, const std::string& app_name, std::int32_t open_mode,
                                   const std::string& company_path) {
    ConnectSession(app_id, app_name, open_mode, company_path);
    // Raised after the session is fully negotiated, so handlers can already use the company and
    // its preferences. A failed connect throws before this line and raises no event.
    ConnectionOpened.Raise();
    // Marks the session as one that CloseConnectionDB must leave alone. It is set last, so it is
    // still false while the handlers of ConnectionOpened run.
    Session().OpenedByConnect = true;
    return 0;
}

std::int32_t QBConnection::Connect2(const std::string& app_id, const std::string& app_name, std::int32_t open_mode,
                                    const std::string& company_path, std::int32_t connection_preference) {
    // Both settings are stored in the object before Connect runs, because OpenProcessor reads them
    // from there. They stay set, so a later plain Connect on the same object also opens with
    // OpenConnection2.
    connection_preference_ = connection_preference;
    use_open_connection2_ = true;
    return Connect(app_id, app_name, open_mode, company_path);
}

std::int32_t QBConnection::ConnectForWeb(const std::string& app_id, const std::string& app_name,
                                         std::int32_t open_mode, const std::string& company_path) {
    return Connect(app_id, app_name, open_mode, company_path);
}

std::int32_t QBConnection::ConnectSession(const std::string& app_id, const std::string& app_name,
                                          std::int32_t open_mode, const std::string& company_path) {
    // A connect while a session is open ends that session first, rather
    // than leaving it open in QuickBooks with nothing left to end it.
    detail::EndOpenSessions();
    SessionState& s = Session();
    try {
        s.AppID = app_id;
        s.AppName = app_name;
        s.RequestProcessor = CreateRequestProcessor();
        platform::RequestProcessor& processor = *s.RequestProcessor;
        OpenProcessor(processor, app_id, app_name);
        if (!company_path.empty()) {
            s.SessionTicket = processor.BeginSession(company_path, open_mode);
            if (use_open_connection2_) ReadAuthPreferences(processor);
            company_path_ = company_path;
        } else {
            // An empty path asks for the company file that QuickBooks has open. Its name is not
            // known until the session exists, so it is fetched afterwards with the ticket.
            s.SessionTicket = processor.BeginSession("", open_mode);
            company_path_ = processor.GetCurrentCompanyFileName(s.SessionTicket);
        }
        // Runs inside the try block, so a session that opens but cannot be negotiated is torn down
        // like one that never opened.
        Negotiate();
    } catch (const Error& failure) {
        FailConnect(failure);
    } catch (const std::exception& failure) {
        // Other standard exceptions are wrapped in the library's own error type, so callers of a
        // connect have one type to catch. FailConnect throws in either case, and the return below
        // is for success.
        FailConnect(Error(kResponseUnreadable, "Quadrel", failure.what()));
    }
    return 0;
}

void QBConnection::Negotiate() {
    SessionState& s = Session();
    const std::vector<std::string> versions = s.RequestProcessor->QBXMLVersionsForSession(s.SessionTicket);
    if (versions.empty()) throw Error(platform_errors::kSubscriptOutOfRange, "Quadrel", "Subscript out of range");
    // The last version in the list serves as the version text for the host query, the first
    // request. LoadHostInfo replaces it with the version the host itself reports.
    s.VersionText = versions.back();
    // The order matters: the host answer sets the session version and edition, the company step
    // creates the root, and the preferences step tests the version and fills an object held by
    // that root.
    LoadHostInfo();
    LoadCompany();
    LoadPreferences();
}

// Does not return normally. State is cleared before the throw, so a caller that catches the error
// finds no half-open session and can connect again.
void QBConnection::FailConnect(const Error& failure) {
    SessionState& s = Session();
    company_path_.clear();
    if (s.RequestProcessor) {
        try {
            s.RequestProcessor->CloseConnection();
        } catch (...) {
        }
        s.RequestProcessor.reset();
    }
    s.SessionTicket.clear();
    s.OpenedByConnect = false;
    // A missing component is reported as QuickBooks not being installed, which tells a user more
    // than the bare number. Other failures keep their number and text and get "Quadrel" as their
    // source.
    if (IsMissingObject(failure.Number())) Raise(ErrorId::QuickBooksNotInstalled);
    throw Error(failure.Number(), "Quadrel", failure.Description());
}

void QBConnection::LoadHostInfo() {
    xmlBldr b;
    const XmlDom document = b.QueryFullTableExecute("HostQueryRq");
    const platform::XmlNode host = FirstRecord(*document);
    if (!host) RaiseObjectNotSet("Quadrel", "the host record of the HostQueryRq answer");
    ParseHostRet(host);
    // Uses the strict conversion, so a host that sends no usable major version fails the connect
    // too. Version 9 is refused and 10 is accepted.
    if (HostVersionNumber(host_major_version_) < kOldestHostMajorVersion) Raise(ErrorId::QuickBooksTooOld);

    SessionState& s = Session();
    s.VersionText = host_version_text_;
    // The host's country decides the edition where the version text names none.
    SetEditionFlags(s);
    const std::string_view text(s.VersionText);
    // A text that names an edition carries two characters before its number. These are skipped and
    // at most ten characters read, so two letters followed by 3.0 give 3.0.
    s.SessionVersion = detail::LeadingNumber(VersionNamesEdition(text) ? text.substr(2, 10) : text);
}

// Fields whose elements are missing from the answer keep the values of an earlier connect made
// with the same object.
void QBConnection::ParseHostRet(platform::XmlNode host) {
    for (platform::XmlNode child : host.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "ProductName") {
            product_name_ = child.Text();
        } else if (name == "MajorVersion") {
            host_major_version_ = child.Text();
        } else if (name == "MinorVersion") {
            host_minor_version_ = child.Text();
        } else if (name == "SupportedQBXMLVersion") {
            // Each such element overwrites the one before, so when the host lists several versions
            // the last one remains, and LoadHostInfo takes that as the session's version.
            host_version_text_ = child.Text();
        } else if (name == "IsAutomaticLogin") {
            is_automatic_login_ = ReadQbFlag(child.Text());
        } else if (name == "QBFileMode") {
            qb_file_mode_ = child.Text();
        } else if (name == "Country") {
            // Goes to the session and not to this object, as SetEditionFlags is given the session
            // right after the parse.
            Session().Country = child.Text();
        } else {
            IgnoreUnknownField("HostQueryRS", std::string("Unknown Field: ").append(name));
        }
    }
}

void QBConnection::LoadCompany() {
    SessionState& s = Session();
    xmlBldr b;
    b.NewClear();
    b.OpenAggregateOnly("CompanyQueryRq");
    // The owner ID is sent only if RegisterDataExtensionsGUID was called beforehand; registering
    // it after the connect does not change this query.
    if (!s.DataExtOwnerID.empty()) b.CreateElement("OwnerID", s.DataExtOwnerID);
    b.EndAggregate();
    const XmlDom document = b.NewSendRequest();
    if (b.ErrNumber() != 0) {
        // Without its company root the session is of no use: the connect fails.
        s.CompanyRoot.reset();
        throw Error(static_cast<std::uint32_t>(b.ErrNumber()), "Quadrel",
                    "QuickBooks refused the company query: " + b.ErrMsg());
    }
    const auto company = std::make_shared<quadrel::Company>();
    // The new root is placed in the session before its record is read, so it is there even when a
    // value fails to read. It also replaces the root of an earlier connect, so preferences start
    // again from their defaults.
    s.CompanyRoot = company;
    try {
        SessionAccess::LoadFromQueryRs(*company, FirstResponse(*document));
    } catch (...) {
        // A company record value that does not read leaves the fields read
        // before it; the session goes on.
    }
}

void QBConnection::LoadPreferences() {
    SessionState& s = Session();
    // A host without the query (QuickBooks' Australian edition at qbXML
    // 6.0, Editions.h) leaves the preferences a new company root starts with.
    if (s.SessionVersion > Amount::FromWhole(1) && EditionTakesRequest("PreferencesQueryRq", s.SessionVersion)) {
        xmlBldr b;
        const XmlDom document = b.QueryFullTableExecute("PreferencesQueryRq");
        const platform::XmlNode record = FirstRecord(*document);
        // Without a record the defaults stand. A preference value that does not convert is not
        // caught here, unlike a bad company value in LoadCompany, and so makes the whole connect
        // fail.
        if (const auto company = CurrentCompany(); company && record) {
            SessionAccess::ParsePreferences(*company->Preferences(), record);
        }
    }
    if (s.SessionVersion >= Amount::FromWhole(7)) {
        const auto company = CurrentCompany();
        if (!company) RaiseObjectNotSet("Quadrel", "the company root");
        // The result is dropped on purpose: the call makes the list load now, and later callers
        // get the kept answer without a request of their own. Below version 7 the question is not
        // asked during the connect.
        company->Preferences()->IsUOMEnabled();
    }
}

// Opens a session much as ConnectSession does, but with the plain OpenConnection in all cases and
// without raising ConnectionOpened. OpenedByConnect stays false, which is what allows
// CloseConnectionDB to close this session.
std::int32_t QBConnection::ConnectForDB(const std::string& app_id, const std::string& app_name,
                                        std::int32_t open_mode, const std::string& company_path) {
    detail::EndOpenSessions();
    SessionState& s = Session();
    s.AppID = app_id;
    s.AppName = app_name;
    if (!company_path.empty()) company_path_ = company_path;
    try {
        s.RequestProcessor = CreateRequestProcessor();
        platform::RequestProcessor& processor = *s.RequestProcessor;
        processor.OpenConnection(app_id, app_name);
        if (!company_path.empty()) {
            s.SessionTicket = processor.BeginSession(company_path, open_mode);
        } else {
            s.SessionTicket = processor.BeginSession("", open_mode);
            company_path_ = processor.GetCurrentCompanyFileName(s.SessionTicket);
        }
        Negotiate();
    } catch (const Error& failure) {
        // The number and text are kept and the source is "QuadrelDB". A missing component is not
        // translated here as it is in FailConnect.
        Error raised(failure.Number(), "QuadrelDB", failure.Description());
        if (s.RequestProcessor) {
            try {
                s.RequestProcessor->CloseConnection();
            } catch (const Error& close_failure) {
                // If closing fails as well, its error takes the place of the first one.
                raised = Error(close_failure.Number(), "QuadrelDB", close_failure.Description());
            }
            s.RequestProcessor.reset();
        }
        s.SessionTicket.clear();
        throw raised;
    }
    return 0;
}

// Opens a connection without beginning a session, so there is no ticket, no company root and no
// preferences to load.
void QBConnection::ConnectForSubscriptions(const std::string& app_id, const std::string& app_name) {
    SessionState& s = Session();
    s.RequestProcessor = CreateRequestProcessor();
    s.RequestProcessor->OpenConnection(app_id, app_name);
    // Tells CloseConnection and EndOpenSessions not to call EndSession, for which there would be
    // no ticket.
    s.SubscriptionMode = true;
    // This is the processor's own version, such as "6.1" for major 6 and minor 1, since no host
    // query is made here.
    host_version_text_ = VersionText(s.RequestProcessor->MajorVersion(), s.RequestProcessor->MinorVersion());
    s.VersionText = host_version_text_;
}

std::int32_t QBConnection::ConnectForSubscriptions2(const std::string& app_id, const std::string& app_name,
                                                    std::int32_t connection_preference) {
    SessionState& s = Session();
    s.RequestProcessor = CreateRequestProcessor();
    platform::RequestProcessor& processor = *s.RequestProcessor;
    const auto mine = AuthPreferences();
    platform::AuthPreferences& theirs = processor.AuthPreferences();
    // These preferences are handed over before the connection is opened, whereas OpenProcessor
    // does it afterwards.
    theirs.PutPersonalDataPref(mine->GetPersonalDataPref());
    theirs.PutIsReadOnly(mine->GetIsReadOnly());
    theirs.PutUnattendedModePref(mine->GetUnattendedModePref());
    processor.OpenConnection2(app_id, app_name, connection_preference);
    s.SubscriptionMode = true;
    host_version_text_ = VersionText(processor.MajorVersion(), processor.MinorVersion());
    s.VersionText = host_version_text_;
    return 0;
}

// Failures are not swallowed here as they are in EndOpenSessions: an error from the processor
// reaches the caller, and the steps after it, including the event, do not run.
void QBConnection::CloseConnection() {
    SessionState& s = Session();
    // The session has to end before its connection closes, and the ticket is needed for that, so
    // it is cleared afterwards.
    if (!s.SubscriptionMode && s.RequestProcessor) s.RequestProcessor->EndSession(s.SessionTicket);
    if (s.RequestProcessor) {
        s.RequestProcessor->CloseConnection();
        s.RequestProcessor.reset();
        s.SessionTicket.clear();
    }
    if (!s.LegacyTicket.empty()) {
        if (s.LegacyRequestProcessor) {
            s.LegacyRequestProcessor->EndSession(s.LegacyTicket);
            s.LegacyRequestProcessor->CloseConnection();
        }
        s.LegacyRequestProcessor.reset();
        s.LegacyTicket.clear();
    }
    company_path_.clear();
    // Raised once the processors are released, and also when nothing was open to begin with.
    ConnectionClosed.Raise();
    s.OpenedByConnect = false;
}

void QBConnection::CloseConnectionDB() {
    // Does nothing for a session that came from Connect, so database code can call it without
    // ending a session the application opened itself.
    if (!Session().OpenedByConnect) CloseConnection();
}

void QBConnection::RaiseRecordProcessed(std::int32_t& current, std::int32_t& total, bool& cancel) {
    RecordProcessed2.Raise(current, total, cancel);
}

// --- views of the session and the host ---------------------------------------------------------

std::string QBConnection::Country() const { return Session().Country; }

std::string QBConnection::QuadrelVersion() const { return std::string(LibraryVersion()); }

std::shared_ptr<quadrel::Company> QBConnection::Company() const { return CurrentCompany(); }

double QBConnection::qbXMLVersionNumber() const { return Session().SessionVersion.ToDouble(); }

// Changes the version text alone. Checks that use the numeric session version still see the
// negotiated one, and the next connect overwrites this text.
void QBConnection::qbxmlVersionOverride(std::string version) { Session().VersionText = std::move(version); }

// Before a host answer has been read the text is empty and the result is 0, not an error.
std::int16_t QBConnection::QBMajorVersion() const { return LeadingInteger(host_major_version_); }

std::int16_t QBConnection::QBMinorVersion() const { return LeadingInteger(host_minor_version_); }

bool QBConnection::IsUSProduct() const { return !Session().IsNonUS; }

std::string QBConnection::LastOpenCompanyFile() const {
    return ReadIniValue(platform::QuickBooksIniPath(), platform::kQuickBooksIniSection,
                        platform::kQuickBooksIniDataFileKey);
}

EnumPtr QBConnection::Enumeration(ywEnumerationType position) {
    // A reference into the module's table, so the object created below is stored there and later
    // calls share it. The position is used as the index unchecked and must lie within the table.
    EnumPtr& slot = Module().Enums[static_cast<std::size_t>(position)];
    if (!slot) slot = std::make_shared<YXEnum>();
    return slot;
}

// --- settings ----------------------------------------------------------------------------------

bool QBConnection::ErrorMode() const { return Session().ErrorMode; }
void QBConnection::SetErrorMode(bool on) { Session().ErrorMode = on; }
bool QBConnection::IsRemote() const { return Session().IsRemote; }
void QBConnection::SetIsRemote(bool remote) { Session().IsRemote = remote; }

std::int32_t QBConnection::RegisterEventGUID(std::string guid) {
    Session().EventSubscriberID = std::move(guid);
    return 0;
}

std::shared_ptr<UISubscriptions> QBConnection::UISubscriptions() {
    if (!ui_subscriptions_) ui_subscriptions_ = std::make_shared<quadrel::UISubscriptions>();
    return ui_subscriptions_;
}

std::shared_ptr<UIExtensionSubscriptions> QBConnection::UIExtensionSubscriptions() {
    if (!ui_extension_subscriptions_) {
        ui_extension_subscriptions_ = std::make_shared<quadrel::UIExtensionSubscriptions>();
    }
    return ui_extension_subscriptions_;
}

std::shared_ptr<DataEventSubcriptions> QBConnection::DataEventSubscriptions() {
    if (!data_event_subscriptions_) {
        data_event_subscriptions_ = std::make_shared<DataEventSubcriptions>();
        // Marked when the collection is created, so later calls return it as it is without marking
        // it again.
        FrameworkAccess::SetMasterCollection(*data_event_subscriptions_, true);
    }
    return data_event_subscriptions_;
}

std::int32_t QBConnection::RegisterDataExtensionsGUID(std::string guid) {
    // Takes effect at the next connect, when LoadCompany puts it into the company query.
    Session().DataExtOwnerID = std::move(guid);
    return 0;
}

std::string QBConnection::DebugLogPath() const { return Session().TracePath; }

void QBConnection::SetDebugLogPath(std::string path) {
    SessionState& s = Session();
    if (!s.TracePath.empty()) {
        // A running trace is ended before the new path is considered. If ending it fails, tracing
        // is switched off; an empty path switches it off in either case.
        const bool closed = detail::EndTraceFile(s.TracePath);
        s.TracePath = closed ? std::move(path) : std::string();
        return;
    }
    if (path.empty()) return;
    // The header records what is known of the host at this moment, so a trace started before the
    // first connect has nothing to show for these fields.
    TraceHeader header{company_path_,       host_version_text_, product_name_,
                       host_major_version_, host_minor_version_, QuadrelVersion()};
    // The path is moved only after StartTraceFile has used it and succeeded. On failure the
    // session's path stays empty, which means that tracing is off.
    s.TracePath = detail::StartTraceFile(path, header) ? std::move(path) : std::string();
}

}  // namespace quadrel

// The QuickBooks session of a thread, and the connection objects that open
// and close it.
//
// A connection object creates the request processor by name, opens a
// connection and a session on a company file, negotiates the qbXML version
// and the QuickBooks edition with the host, and loads the company root and
// its preferences. The session itself is the thread's SessionState: any
// number of connection objects may exist, they share it, and each keeps the
// host values and company path of its own last connect. The connection
// also carries the settings a client makes (error mode, version override,
// trace file, processor choice, owner and subscriber ids, the database
// mirror's settings) and hands out the catalogue's enumerations.
//
// A connect ends the session before it (EndSession, CloseConnection, and
// the same for the second processor of auto-numbered adds), so sessions
// never pile up; a connect that fails leaves the thread not connected.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/framework/Amount.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Errors.h"
#include "library/framework/LogFile.h"
#include "library/framework/Signal.h"
#include "library/session/AuthPreferences.h"
#include "platform/xml/XmlDocument.h"

namespace platform {
class Database;
class RequestProcessor;
}

namespace quadrel {

class Company;
class UISubscriptions;
class UIExtensionSubscriptions;
class DataEventSubcriptions;

class QBConnection {
public:
    QBConnection();
    // The last connection object of the thread to end closes an open
    // session and the trace and releases the company root.
    ~QBConnection();
    QBConnection(const QBConnection&) = delete;
    QBConnection& operator=(const QBConnection&) = delete;

    // --- choosing the processor --------------------------------------------------
    bool UseRequestProcessor1() const noexcept { return use_request_processor1_; }
    void SetUseRequestProcessor1(bool value) noexcept { use_request_processor1_ = value; }
    const std::shared_ptr<void>& MainForm() const noexcept { return main_form_; }
    void SetMainForm(std::shared_ptr<void> form) { main_form_ = std::move(form); }
    const std::string& RequestProcessorProgId() const noexcept { return request_processor_prog_id_; }
    void SetRequestProcessorProgId(std::string prog_id) { request_processor_prog_id_ = std::move(prog_id); }
    std::shared_ptr<quadrel::AuthPreferences> AuthPreferences();

    // --- connecting ------------------------------------------------------------------
    // OpenMode: qbOpenModeSingleUser 0, qbOpenModeMultiUser 1,
    // qbOpenModeDontCare 2. An empty company path is the company file open
    // in QuickBooks. Each returns 0, or raises.
    std::int32_t Connect(const std::string& app_id, const std::string& app_name, std::int32_t open_mode,
                         const std::string& company_path = {});
    // As Connect, opening with OpenConnection2 and the authorisation
    // preferences (and so every later connect of this object).
    std::int32_t Connect2(const std::string& app_id, const std::string& app_name, std::int32_t open_mode,
                          const std::string& company_path, std::int32_t connection_preference);
    std::int32_t ConnectForWeb(const std::string& app_id, const std::string& app_name, std::int32_t open_mode,
                               const std::string& company_path = {});
    // The plain open for the database mirror: no preferences, no event.
    std::int32_t ConnectForDB(const std::string& app_id, const std::string& app_name, std::int32_t open_mode,
                              const std::string& company_path = {});
    // A connection without a session, for subscription requests.
    void ConnectForSubscriptions(const std::string& app_id, const std::string& app_name);
    std::int32_t ConnectForSubscriptions2(const std::string& app_id, const std::string& app_name,
                                          std::int32_t connection_preference);
    void CloseConnection();
    // CloseConnection unless the session was opened by a Connect.
    void CloseConnectionDB();

    Signal<> ConnectionOpened;
    Signal<> ConnectionClosed;
    // The database mirror's progress (current record, record count, cancel).
    Signal<std::int32_t&, std::int32_t&, bool&> RecordProcessed2;

    // --- the session and the host ------------------------------------------------------
    std::string Country() const;
    bool IsAutomaticLogin() const noexcept { return is_automatic_login_; }
    const std::string& QBFileMode() const noexcept { return qb_file_mode_; }
    std::string QuadrelVersion() const;
    std::string version() const { return QuadrelVersion(); }
    const std::string& CompanyPath() const noexcept { return company_path_; }
    // The session's company root, without any check.
    std::shared_ptr<quadrel::Company> Company() const;
    double qbXMLVersionNumber() const;
    // The host's last supported qbXML version, with its edition prefix.
    const std::string& qbxmlVersion() const noexcept { return host_version_text_; }
    // Later requests declare `version` in their envelope; the numeric
    // version and the edition stay.
    void qbxmlVersionOverride(std::string version);
    const std::string& ProductName() const noexcept { return product_name_; }
    // The host's version texts as 16-bit numbers: their leading number,
    // rounded; one beyond the 16-bit range raises the overflow error.
    std::int16_t QBMajorVersion() const;
    std::int16_t QBMinorVersion() const;
    bool IsUSProduct() const;
    // The last company file QuickBooks opened (its settings file), read anew.
    std::string LastOpenCompanyFile() const;

    // --- settings of the thread ------------------------------------------------------------
    bool ErrorMode() const;
    void SetErrorMode(bool on);
    bool IsRemote() const;
    void SetIsRemote(bool remote);
    std::int32_t RegisterEventGUID(std::string guid);
    // The subscription collections of this connection object, made on first
    // use and handed out again afterwards; the data-event collection is made
    // the master collection.
    std::shared_ptr<quadrel::UISubscriptions> UISubscriptions();
    std::shared_ptr<quadrel::UIExtensionSubscriptions> UIExtensionSubscriptions();
    std::shared_ptr<quadrel::DataEventSubcriptions> DataEventSubscriptions();
    std::int32_t RegisterDataExtensionsGUID(std::string guid);
    // Starts, switches or (with "") stops the request trace.
    void SetDebugLogPath(std::string path);
    // The file the request trace is written to; empty while there is no
    // trace (none set, or its file could not be written).
    std::string DebugLogPath() const;

    // --- the database mirror's settings --------------------------------------------------
    std::shared_ptr<LogFile> DBLog() const;
    bool DBLogDetail() const;
    void SetDBLogDetail(bool value);
    bool DBUseTxns() const;
    void SetDBUseTxns(bool value);
    bool DBExcludeJobs() const;
    void SetDBExcludeJobs(bool value);
    std::int32_t DatabaseMode() const;
    void SetDatabaseMode(std::int32_t mode);
    const std::string& adoConnStr() const;
    void SetadoConnStr(std::string connection_string);
    // The client's own open database for the path "ADOCON" (any number of
    // connection objects share it); none until one is set. The mirror
    // writes through it and never closes it.
    const std::shared_ptr<platform::Database>& adoConnection() const;
    void SetadoConnection(std::shared_ptr<platform::Database> connection);
    // Writes the response of `document` (its root's message set's first
    // response) into `database_path` (a database file, or "ADOCON") for
    // `table_name`, in the mode DatabaseMode chooses. The mirror's
    // failures are raised; the mirror's progress is RecordProcessed2.
    void UpdateDatabase(const platform::XmlDocument& document, std::string_view database_path,
                        std::string_view table_name);

    // --- catalogue accessors ------------------------------------------------------------------
    EnumPtr MatchTypes() const { return Enumeration(yweMatchType); }
    EnumPtr Operators() const { return Enumeration(yweOperator); }
    EnumPtr FieldNames() const { return Enumeration(yweField); }
    EnumPtr ItemTypes() const { return Enumeration(yweItemType); }
    EnumPtr AccountTypes() const { return Enumeration(yweAccountType); }
    EnumPtr Months() const { return Enumeration(yweMonth); }
    EnumPtr ListTypes() const { return Enumeration(yweListType); }
    EnumPtr TxnTypes() const { return Enumeration(yweTxnType); }
    EnumPtr DateMacros() const { return Enumeration(yweDateMacro); }
    EnumPtr AvailableFields() const { return Enumeration(yweReportField); }
    EnumPtr AvailableReports() const { return Enumeration(yweReport); }
    EnumPtr ReportGroups() const { return Enumeration(yweReportGroup); }
    EnumPtr ReportDateMacros() const { return Enumeration(yweReportDateMacro); }
    EnumPtr ReportColumnSortFields() const { return Enumeration(yweReportColSortFields); }
    EnumPtr EmployeeTypes() const { return Enumeration(yweEmployeeType); }
    EnumPtr GenderTypes() const { return Enumeration(yweGenderType); }
    EnumPtr EntityTypes() const { return Enumeration(yweEntityType); }
    EnumPtr DataExtensionDataTypes() const { return Enumeration(yweDataExtDataTypes); }
    EnumPtr ObjectTypes() const { return Enumeration(yweObjectType); }
    EnumPtr ReportAccountFilters() const { return Enumeration(yweReportAccountFilters); }

    // Asks QuickBooks to show its own form for a customer, vendor, other
    // name or employee (FormType 14, 20, 21, 26) or a transaction, new or
    // (with an id) an existing one. From qbXML 3.0; QuickBooks' refusal is
    // raised with its status.
    void DisplayQBForm(std::int32_t form_type, std::string_view list_or_txn_id = {});

private:
    friend class SessionAccess;
    // Raises RecordProcessed2.
    void RaiseRecordProcessed(std::int32_t& current, std::int32_t& total, bool& cancel);

    std::shared_ptr<platform::RequestProcessor> CreateRequestProcessor() const;
    void OpenProcessor(platform::RequestProcessor& processor, const std::string& app_id,
                       const std::string& app_name);
    std::int32_t ConnectSession(const std::string& app_id, const std::string& app_name, std::int32_t open_mode,
                                const std::string& company_path);
    void Negotiate();
    void ReadAuthPreferences(platform::RequestProcessor& processor);
    void LoadHostInfo();
    void ParseHostRet(platform::XmlNode host);
    void LoadCompany();
    void LoadPreferences();
    [[noreturn]] void FailConnect(const Error& failure);
    static EnumPtr Enumeration(ywEnumerationType position);

    bool use_request_processor1_ = false;
    std::shared_ptr<void> main_form_;
    std::string request_processor_prog_id_;
    std::string company_path_;
    std::string product_name_;
    std::string host_major_version_;
    std::string host_minor_version_;
    std::string host_version_text_;
    bool is_automatic_login_ = false;
    std::string qb_file_mode_;
    std::int32_t connection_preference_ = 0;
    bool use_open_connection2_ = false;
    std::shared_ptr<quadrel::AuthPreferences> auth_preferences_;
    std::shared_ptr<quadrel::UISubscriptions> ui_subscriptions_;
    std::shared_ptr<quadrel::UIExtensionSubscriptions> ui_extension_subscriptions_;
    std::shared_ptr<quadrel::DataEventSubcriptions> data_event_subscriptions_;
};

namespace detail {
// The leading decimal number of a text as an amount (0 when there is none):
// "8.0" gives 8, "3.0 beta" 3, "ca3.0" 0.
Amount LeadingNumber(std::string_view text);
// Ends the thread's open sessions, quietly: the one of RequestProcessor
// (EndSession unless in subscription mode, CloseConnection) and the second
// processor's. Failures are ignored.
void EndOpenSessions();
}  // namespace detail

}  // namespace quadrel

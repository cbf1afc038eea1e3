// The program's QuickBooks session, as the program sees it.
//
// The program reaches QuickBooks only through the library's one global
// connection object. This interface names the few operations the program
// calls on it (connect, the Simple Start preferences, the second connect,
// close, the trace file) and the facts it reads back (version, country,
// product, company features, custom-field definitions, the use of account
// numbers), so that the
// start-up, the retrieval connection and the unattended run are written
// and tested without the library. LibrarySession implements it over
// quadrel::QBConnection; tests use a fake. Every failure is raised as a
// quadrel::Error carrying the connection's number and description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/grid/CustomFieldTable.h"
#include "exporter/options/Edition.h"
#include "exporter/options/RunOptions.h"

namespace tessaly {

// The fixed arguments of every connect of the program.
struct ConnectArguments {
    std::string applicationId;
    std::string applicationName;
    std::int32_t openMode = 2;  // qbOpenModeDontCare
    std::string companyPath;    // "": the company file open in QuickBooks
};

// The program's arguments: application id and name "Vellacott Rudedazozi".
ConnectArguments ProgramConnectArguments();

// Values the program hands the library.
inline constexpr std::int32_t kConnectionPreferenceLocalQBD = 1;   // qbConnectionType localQBD
inline constexpr std::int32_t kSimpleStartAuthFlags =
    static_cast<std::int32_t>(0x8000000Fu);                      // every edition, dialog forced
inline constexpr std::int32_t kPersonalDataRequired = 1;          // pdpRequired
inline constexpr std::int32_t kUnattendedModeRequired = 1;        // umpRequired

// How the answer to one request comes along: before it goes out
// (`answered` false), when the answer is in (`received` 0 of `size`
// bytes), and as a query answer is read piece by piece. `request` names
// the request ("InvoiceQueryRq").
struct ExchangeProgress {
    std::string_view request;
    bool answered = false;
    std::size_t received = 0;
    std::size_t size = 0;
};
using ExchangeWatcher = std::function<void(const ExchangeProgress&)>;

class ProgramSession {
public:
    virtual ~ProgramSession() = default;

    // `watcher` is told how each answer of the session comes along until
    // it is replaced (an empty one ends the watching). A session that
    // cannot tell tells nothing.
    virtual void WatchExchanges(ExchangeWatcher watcher) { (void)watcher; }

    // Starts the request trace in `path`; true when the trace now runs
    // there, false when the file could not be written (the trace is off).
    virtual bool SetDebugLogPath(const std::string& path) = 0;
    virtual void Connect(const ConnectArguments& arguments) = 0;

    // The authorisation preferences of the connection object.
    virtual void PutAuthFlags(std::int32_t flags) = 0;
    virtual void PutIsReadOnly(bool readOnly) = 0;
    virtual void PutPersonalDataPref(std::int32_t preference) = 0;
    virtual void PutUnattendedModePref(std::int32_t preference) = 0;
    virtual void Connect2(const ConnectArguments& arguments, std::int32_t connectionPreference) = 0;

    virtual void CloseConnection() = 0;

    // What the open session tells of the edition.
    virtual SessionInfo Info() = 0;
    // The company's features (read after the first connection).
    virtual CompanyFeatures& Features() = 0;
    // The company's custom-field definitions.
    virtual std::vector<CustomFieldDefinition> CustomFieldDefinitions() = 0;
    // `Preferences.IsUsingAccountNumbers` of the open session's company.
    virtual bool IsUsingAccountNumbers() = 0;
};

}  // namespace tessaly

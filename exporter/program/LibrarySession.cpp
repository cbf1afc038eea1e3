// The program's session on the library's global connection object.
#include "exporter/program/LibrarySession.h"

#include "exporter/readers/LibraryQuery.h"
#include "library/framework/SessionState.h"
#include "library/lists/UnitOfMeasureSets.h"
#include "library/qbxml/AnswerProgress.h"
#include "library/qbxml/Editions.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly {

// The connection is taken here so that the debug log path and the authorisation preferences can be
// put before any connect. Connect alone replaces the pointer; the other methods use the one held.
LibrarySession::LibrarySession() : connection_(quadrel::QuadrelGlobals::QBConnection()) {}

// The path is read back from the connection, so the answer is false when the connection kept
// another value than the one put.
bool LibrarySession::SetDebugLogPath(const std::string& path) {
    connection_->SetDebugLogPath(path);
    return connection_->DebugLogPath() == path;
}

void LibrarySession::Connect(const ConnectArguments& a) {
    connection_ = quadrel::QuadrelGlobals::QBConnection();
    connection_->Connect(a.applicationId, a.applicationName, a.openMode, a.companyPath);
}

void LibrarySession::PutAuthFlags(std::int32_t flags) { connection_->AuthPreferences()->PutAuthFlags(flags); }
void LibrarySession::PutIsReadOnly(bool readOnly) { connection_->AuthPreferences()->PutIsReadOnly(readOnly); }
void LibrarySession::PutPersonalDataPref(std::int32_t preference) {
    connection_->AuthPreferences()->PutPersonalDataPref(preference);
}
void LibrarySession::PutUnattendedModePref(std::int32_t preference) {
    connection_->AuthPreferences()->PutUnattendedModePref(preference);
}

// Unlike Connect, this stays with the object already held, so preferences put through the setters
// above and this connect meet on one object.
void LibrarySession::Connect2(const ConnectArguments& a, std::int32_t connectionPreference) {
    connection_->Connect2(a.applicationId, a.applicationName, a.openMode, a.companyPath,
                          connectionPreference);
}

void LibrarySession::CloseConnection() { connection_->CloseConnection(); }

void LibrarySession::WatchExchanges(ExchangeWatcher watcher) {
    if (!watcher) {
        // An empty watcher must be passed on as empty. Wrapped in the lambda below it would look
        // set, and the first answer would call it.
        quadrel::WatchAnswers({});
        return;
    }
    quadrel::WatchAnswers([watcher = std::move(watcher)](const quadrel::AnswerProgress& progress) {
        watcher(ExchangeProgress{progress.request, progress.answered, progress.received, progress.size});
    });
}

SessionInfo LibrarySession::Info() {
    SessionInfo info;
    info.qbxmlVersion = connection_->qbxmlVersion();
    info.versionNumber = connection_->qbXMLVersionNumber();
    info.country = connection_->Country();
    info.productName = connection_->ProductName();
    // The flag follows the global session's version, not connection_. MainWindowModel::Init asks
    // for the custom-field definitions only when it is true.
    info.customFields = quadrel::EditionTakesCustomFields(quadrel::Session().SessionVersion);
    return info;
}

bool LibrarySession::IsMultiCurrencyOn() {
    return connection_->Company()->Preferences()->IsMultiCurrencyOn();
}
bool LibrarySession::IsMultiLocationInventoryAvailable() {
    return connection_->Company()->Preferences()->IsMultiLocationInventoryAvailable();
}
bool LibrarySession::IsMultiLocationInventoryEnabled() {
    return connection_->Company()->Preferences()->IsMultiLocationInventoryEnabled();
}

bool LibrarySession::IsUsingAccountNumbers() {
    return connection_->Company()->Preferences()->IsUsingAccountNumbers();
}

bool LibrarySession::HasActiveUnitOfMeasureSet() {
    const auto sets = quadrel::QuadrelGlobals::UnitOfMeasureSets();
    // The query has to come before Count, which then tells whether it found at least one set.
    sets->GetActive(0, {});
    return sets->Count() > 0;
}

std::vector<CustomFieldDefinition> LibrarySession::CustomFieldDefinitions() {
    std::vector<CustomFieldDefinition> definitions;
    // The result follows the order of kCustomFieldOwners. A definition assigned to two kinds comes
    // back from two queries and gives two entries: "A" on customers and vendors is listed once for
    // each.
    for (const CustomFieldOwnerInfo& owner : kCustomFieldOwners) {
        const auto fields = connection_->Company()->CustomFields();
        fields->GetByAssignedToObject(owner.objectType);
        // A refused query is a failure, never "no custom fields".
        readers::RaiseIfRefused(*fields->Errors(), "DataExtDef");
        // Item counts positions from 1, so the loop includes Count itself; an empty answer gives
        // no pass and adds nothing.
        for (long position = 1; position <= fields->Count(); ++position) {
            definitions.push_back(CustomFieldDefinition{fields->Item(position)->Name(), {owner.owner}});
        }
    }
    return definitions;
}

}  // namespace tessaly

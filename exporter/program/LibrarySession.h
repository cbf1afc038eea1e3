// The program's session over the library: ProgramSession on the thread's
// global connection object (QuadrelGlobals::QBConnection).
//
// The connection object is taken afresh for every call, as the program
// always read it through the global object; the company features come from
// the session's preferences and, for units of measure, from the company's
// active unit-of-measure sets. The custom-field definitions are read from
// the company's public definitions, one query per kind of record.
#pragma once

#include <memory>

#include "exporter/program/ProgramSession.h"

namespace quadrel {
class QBConnection;
}

namespace tessaly {

class LibrarySession : public ProgramSession, private CompanyFeatures {
public:
    LibrarySession();

    bool SetDebugLogPath(const std::string& path) override;
    void Connect(const ConnectArguments& arguments) override;
    void PutAuthFlags(std::int32_t flags) override;
    void PutIsReadOnly(bool readOnly) override;
    void PutPersonalDataPref(std::int32_t preference) override;
    void PutUnattendedModePref(std::int32_t preference) override;
    void Connect2(const ConnectArguments& arguments, std::int32_t connectionPreference) override;
    void CloseConnection() override;
    // What the library tells of each answer (quadrel::WatchAnswers).
    void WatchExchanges(ExchangeWatcher watcher) override;
    SessionInfo Info() override;
    CompanyFeatures& Features() override { return *this; }
    // The definitions assigned to customers, vendors, employees and items,
    // each kind asked afresh, in that order: one entry per kind and name. A
    // query QuickBooks refuses (an entry in the definitions' Errors) is
    // raised with its number and message.
    std::vector<CustomFieldDefinition> CustomFieldDefinitions() override;
    bool IsUsingAccountNumbers() override;

private:
    bool IsMultiCurrencyOn() override;
    // UnitOfMeasureSets.GetActive on the global object: a set was found.
    bool HasActiveUnitOfMeasureSet() override;
    bool IsMultiLocationInventoryAvailable() override;
    bool IsMultiLocationInventoryEnabled() override;

    std::shared_ptr<quadrel::QBConnection> connection_;
};

}  // namespace tessaly

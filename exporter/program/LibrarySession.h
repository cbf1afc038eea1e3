// The program's session over the library: ProgramSession on the thread's
// global connection object (QuadrelGlobals::QBConnection).
//
// The connection object is taken afresh for every call, as the program
// always read it through the global object; the company features come from
// the session's preferences. Custom-field definitions are not read yet
// (the library's custom-field collection comes later): the table stays
// empty and no custom-field columns are added.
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

    void SetDebugLogPath(const std::string& path) override;
    void Connect(const ConnectArguments& arguments) override;
    void PutAuthFlags(std::int32_t flags) override;
    void PutIsReadOnly(bool readOnly) override;
    void PutPersonalDataPref(std::int32_t preference) override;
    void PutUnattendedModePref(std::int32_t preference) override;
    void Connect2(const ConnectArguments& arguments, std::int32_t connectionPreference) override;
    void CloseConnection() override;
    SessionInfo Info() override;
    CompanyFeatures& Features() override { return *this; }
    std::vector<CustomFieldDefinition> CustomFieldDefinitions() override { return {}; }

private:
    bool IsMultiCurrencyOn() override;
    bool HasActiveUnitOfMeasureSet() override { return false; }
    bool IsMultiLocationInventoryAvailable() override;
    bool IsMultiLocationInventoryEnabled() override;

    std::shared_ptr<quadrel::QBConnection> connection_;
};

}  // namespace tessaly

// Shared pieces of the program's tests: a fake session that records the
// calls made on it and fails as told, a fake retrieval driver that fills
// the grid, and a fixture that builds the main window's model in a
// temporary home.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exporter/output/testing/RecordingFileOpener.h"
#include "exporter/program/MainWindowModel.h"
#include "exporter/program/ProgramSession.h"
#include "exporter/program/RetrievalDispatch.h"
#include "exporter/program/RetrievalDriver.h"
#include "exporter/testing/CoreTestSupport.h"
#include "platform/error/Error.h"

namespace tessaly::testing {

class FakeFeatures : public CompanyFeatures {
public:
    bool multiCurrency = false;
    bool IsMultiCurrencyOn() override { return multiCurrency; }
    bool HasActiveUnitOfMeasureSet() override { return false; }
    bool IsMultiLocationInventoryAvailable() override { return false; }
    bool IsMultiLocationInventoryEnabled() override { return false; }
};

class FakeSession : public ProgramSession {
public:
    std::vector<std::string> calls;
    // Failures the next connects raise, in order (none: they succeed).
    std::deque<quadrel::Error> connectFailures;
    SessionInfo info{"13.0", 13.0, "US", "QuickBooks Pro"};
    FakeFeatures features;
    int openSessions = 0;

    // Trace paths whose file cannot be written.
    std::vector<std::string> unwritableTracePaths;
    bool SetDebugLogPath(const std::string& path) override {
        calls.push_back("DebugLogPath " + path);
        return std::find(unwritableTracePaths.begin(), unwritableTracePaths.end(), path) ==
               unwritableTracePaths.end();
    }
    void Connect(const ConnectArguments& a) override {
        calls.push_back("Connect " + a.applicationId + "/" + a.applicationName + "/" +
                        std::to_string(a.openMode) + "/" + a.companyPath);
        Open();
    }
    void PutAuthFlags(std::int32_t flags) override {
        calls.push_back("PutAuthFlags " + std::to_string(static_cast<std::uint32_t>(flags)));
    }
    void PutIsReadOnly(bool readOnly) override {
        calls.push_back(std::string("PutIsReadOnly ") + (readOnly ? "true" : "false"));
    }
    void PutPersonalDataPref(std::int32_t p) override { calls.push_back("PutPersonalDataPref " + std::to_string(p)); }
    void PutUnattendedModePref(std::int32_t p) override {
        calls.push_back("PutUnattendedModePref " + std::to_string(p));
    }
    void Connect2(const ConnectArguments& a, std::int32_t preference) override {
        calls.push_back("Connect2 " + a.applicationId + "/" + std::to_string(preference));
        Open();
    }
    void CloseConnection() override {
        calls.push_back("CloseConnection");
        openSessions = 0;
    }
    SessionInfo Info() override { return info; }
    CompanyFeatures& Features() override { return features; }
    std::vector<CustomFieldDefinition> CustomFieldDefinitions() override { return {}; }
    bool accountNumbers = false;
    bool IsUsingAccountNumbers() override { return accountNumbers; }

private:
    void Open() {
        if (!connectFailures.empty()) {
            quadrel::Error failure = connectFailures.front();
            connectFailures.pop_front();
            throw failure;
        }
        openSessions = 1;  // a connect replaces the session before it
    }
};

// The lookup loads of the tests: each load is noted ("Accounts",
// "Customers", "Customers with currency", "Vendors") and fills `rows`
// rows of its table.
class FakeLookupSource : public LookupSource {
public:
    std::vector<std::string> loads;
    std::size_t rows = 0;
    void LoadAccounts(AccountCache& table) override {
        loads.push_back("Accounts");
        Fill(table, 2);
    }
    void LoadCustomers(CustomerCache& table, bool fillCurrency) override {
        loads.push_back(fillCurrency ? "Customers with currency" : "Customers");
        Fill(table, 4);
    }
    void LoadVendors(VendorCache& table) override {
        loads.push_back("Vendors");
        Fill(table, 2);
    }

private:
    void Fill(LookupTable& table, std::size_t width) {
        table.Clear();
        for (std::size_t r = 0; r < rows; ++r) table.AddRow(std::vector<std::string>(width, "n" + std::to_string(r)));
    }
};

// The readers of the tests: every reader the dispatch table names fills the
// grid with `records` rows (one numbered cell per column) and notes its name.
struct FakeReaders {
    int records = 0;
    int retrievals = 0;
    std::vector<std::string> called;
    // Runs first in every reader (a test's watch, or a throw).
    std::function<void(ReaderContext&)> onRead;
    FakeLookupSource lookupSource;
    std::vector<ReaderEntry> entries;

    FakeReaders() {
        for (const DispatchRow& row : kDispatchTable) {
            for (const std::string_view name : {row.reader, row.alternative}) {
                if (name.empty() || FindReader(entries, name) != nullptr) continue;
                entries.push_back({name, [this, name](ReaderContext& context) { Read(name, context); }});
            }
        }
    }

    void Read(std::string_view name, ReaderContext& context) {
        ++retrievals;
        called.emplace_back(name);
        if (onRead) onRead(context);
        for (int r = 1; r <= records; ++r) {
            ExportRow row;
            for (std::size_t c = 0; c < context.grid.ColumnCount(); ++c) {
                row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
            }
            context.grid.AddRow(std::move(row));
        }
    }
};

// The program's own driver over the fake readers and lookup loads.
class FakeDriver : public FakeReaders, public RetrievalDriver {
public:
    FakeDriver() : RetrievalDriver(lookupSource, entries) {}
};

// A model in a temporary home, with the shipped column-type file.
class ProgramTest : public ::testing::Test {
protected:
    void Make(std::vector<std::string> arguments, ProgramEdition edition = {}) {
        commandLine_ = CommandLine(std::move(arguments));
        folders_ = ProgramFolders::Find(edition);
        CheckUserFolders(folders_, ui_);
        folders_.shipped = std::filesystem::path(QUADREL_SOURCE_DIR) / "samples";
        model_ = std::make_unique<MainWindowModel>(MainWindowModel::Services{
            commandLine_, edition, folders_, ui_, session_, driver_, store_, opener_});
        model_->hooks.closeWindow = [this] { closed_ = true; };
    }
    bool UiShowed(std::string_view text) const {
        for (const auto& box : ui_.boxes) {
            if (box.text == text) return true;
        }
        return false;
    }

    TemporaryHome home_;
    RecordingUserInterface ui_;
    FakeSession session_;
    FakeDriver driver_;
    RecordingFileOpener opener_;
    platform::SettingsStore store_{std::string(kSettingsApplication)};
    CommandLine commandLine_;
    ProgramFolders folders_;
    std::unique_ptr<MainWindowModel> model_;
    bool closed_ = false;
};

}  // namespace tessaly::testing

// Shared pieces of the program's tests: a fake session that records the
// calls made on it and fails as told, a fake retrieval driver that fills
// the grid, and a fixture that builds the main window's model in a
// temporary home.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exporter/app/FileOpener.h"
#include "exporter/app/TestSupport.h"
#include "exporter/program/MainWindowModel.h"
#include "exporter/program/ProgramSession.h"
#include "exporter/program/RetrievalDriver.h"
#include "platform/error/Error.h"

namespace tessaly::testing {

// Stands in for QuickBooks and the retrieval, so that the program's tests run without the library.
// FakeSession writes connects, preferences, trace path and closes into one ordered list, and both
// of its connects go through Open, which raises the next queued failure or marks the session open.
// FakeDriver fills the request's grid with numbered rows. ProgramTest owns these fakes and hands
// them to the model that Make builds; a test then reads back calls, rows and boxes.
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
    // One text per call, in the order made. Tests compare whole strings, so a change of format
    // here breaks them. Reads such as Info and Features leave no entry.
    std::vector<std::string> calls;
    // Failures the next connects raise, in order (none: they succeed).
    std::deque<quadrel::Error> connectFailures;
    // A US company by default. The version stands here as text and as a number, and a test that
    // changes one must change the other.
    SessionInfo info{"13.0", 13.0, "US", "QuickBooks Pro"};
    FakeFeatures features;
    // Either 0 or 1, not a running count: two connects without a close still leave 1.
    int openSessions = 0;

    void SetDebugLogPath(const std::string& path) override { calls.push_back("DebugLogPath " + path); }
    // Recorded before Open may throw, so a failed connect appears in `calls` as well.
    void Connect(const ConnectArguments& a) override {
        calls.push_back("Connect " + a.applicationId + "/" + a.applicationName + "/" +
                        std::to_string(a.openMode) + "/" + a.companyPath);
        Open();
    }
    void PutAuthFlags(std::int32_t flags) override {
        // Printed unsigned, since flags with the top bit set are negative as int32: 0x8000000F
        // would read -2147483633.
        calls.push_back("PutAuthFlags " + std::to_string(static_cast<std::uint32_t>(flags)));
    }
    void PutIsReadOnly(bool readOnly) override {
        calls.push_back(std::string("PutIsReadOnly ") + (readOnly ? "true" : "false"));
    }
    void PutPersonalDataPref(std::int32_t p) override { calls.push_back("PutPersonalDataPref " + std::to_string(p)); }
    void PutUnattendedModePref(std::int32_t p) override {
        calls.push_back("PutUnattendedModePref " + std::to_string(p));
    }
    // Takes from the same failure queue as Connect, so a second queued failure hits the retry.
    // Only the id and the preference are recorded.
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

private:
    void Open() {
        if (!connectFailures.empty()) {
            // Copied before the pop, which destroys the queue's own element. The throw leaves
            // `openSessions` as it was.
            quadrel::Error failure = connectFailures.front();
            connectFailures.pop_front();
            throw failure;
        }
        openSessions = 1;  // a connect replaces the session before it
    }
};

// Fills the grid with `records` rows (one numbered cell per column).
class FakeDriver : public RetrievalDriver {
public:
    int records = 0;
    // When false, Retrieve adds its rows without calling the request's reconnect.
    bool reconnect = true;
    // Counts attempts, including those that fail at the reconnect.
    int retrievals = 0;
    RetrievalOutcome Retrieve(RetrievalRequest& request) override {
        ++retrievals;
        if (reconnect && !request.reconnect()) return RetrievalOutcome::Failed;
        for (int r = 1; r <= records; ++r) {
            ExportRow row;
            // The width comes from the grid, so the columns must be laid out beforehand. Rows
            // count from 1 and columns from 0: the second row of a three-column grid is r2c0,
            // r2c1, r2c2.
            for (std::size_t c = 0; c < request.grid.ColumnCount(); ++c) {
                row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
            }
            request.grid.AddRow(std::move(row));
        }
        return RetrievalOutcome::Completed;
    }
};

// A model in a temporary home, with the shipped column-type file.
class ProgramTest : public ::testing::Test {
protected:
    // May be called again for a new model, but `session_`, `ui_` and `closed_` keep what they
    // recorded before.
    void Make(std::vector<std::string> arguments, ProgramEdition edition = {}) {
        commandLine_ = CommandLine(std::move(arguments));
        folders_ = ProgramFolders::Find(edition);
        CheckUserFolders(folders_, ui_);
        folders_.shipped = std::filesystem::path(QUADREL_SOURCE_DIR) / "samples";
        model_ = std::make_unique<MainWindowModel>(MainWindowModel::Services{
            commandLine_, edition, folders_, ui_, session_, driver_, store_, opener_});
        // Set after construction, so a close requested by the model's constructor would not be
        // noted.
        model_->hooks.closeWindow = [this] { closed_ = true; };
    }
    // Looks through all boxes so far for one whose whole text is equal; a part of the text does
    // not match.
    bool UiShowed(std::string_view text) const {
        for (const auto& box : ui_.boxes) {
            if (box.text == text) return true;
        }
        return false;
    }

    // Declared first, so the temporary home is in place before the other members are built and is
    // removed after they are gone.
    TemporaryHome home_;
    RecordingUserInterface ui_;
    FakeSession session_;
    FakeDriver driver_;
    RecordingFileOpener opener_;
    platform::SettingsStore store_{std::string(kSettingsApplication)};
    CommandLine commandLine_;
    ProgramFolders folders_;
    // Declared after the fakes and the store it is given, so it is destroyed before them.
    std::unique_ptr<MainWindowModel> model_;
    bool closed_ = false;
};

}  // namespace tessaly::testing

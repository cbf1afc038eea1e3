// What the export tests against the sandbox host share: the program's
// model on a copy of the sample company, with the program's own retrieval
// driver, lookup loads, filter lists and readers, and the unattended run's
// file read back as RFC 4180 text (CsvTestSupport.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exporter/program/LibraryLists.h"
#include "exporter/program/LibrarySession.h"
#include "exporter/program/ProgramTestSupport.h"
#include "exporter/readers/BuiltReaders.h"
#include "exporter/readers/CsvTestSupport.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/clock/Clock.h"
#include "sandbox/SandboxProcessor.h"

namespace tessaly {

using testing::ParseCsv;
using testing::Table;

class SandboxExportTest : public testing::ProgramTest {
protected:
    SandboxExportTest() {
        std::filesystem::copy_file(std::filesystem::path(TESSALY_SAMPLES_DIR) / "sample-company.xml", Company());
        env_.Set("QBSANDBOX_QBW_INI", (home_ / "qbw.ini").string());
        env_.Set("QBSANDBOX_COMPANY", Company().string());
        qbsandbox::RegisterSandboxProcessors();
    }
    ~SandboxExportTest() override {
        platform::SetClockForTesting(nullptr);
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
        qbsandbox::RegisterSandboxProcessors();
    }

    // The test's copy of the sample company, the company open in QuickBooks.
    std::filesystem::path Company() const { return home_ / "company.xml"; }

    // The sandbox's answer to one request of the test's own on the company
    // copy, in a session of its own.
    std::string AskSandbox(const std::string& request) const {
        qbsandbox::SandboxProcessor processor;
        processor.OpenConnection("", "test");
        const std::string ticket = processor.BeginSession(Company().string(), 0);
        const std::string response = processor.ProcessRequest(
            ticket, "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" +
                        request + "</QBXMLMsgsRq></QBXML>");
        processor.EndSession(ticket);
        processor.CloseConnection();
        return response;
    }

    void Open(std::vector<std::string> arguments) {
        commandLine_ = CommandLine(std::move(arguments));
        folders_ = ProgramFolders::Find(ProgramEdition{});
        CheckUserFolders(folders_, ui_);
        folders_.shipped = std::filesystem::path(QUADREL_SOURCE_DIR) / "samples";
        model_ = std::make_unique<MainWindowModel>(MainWindowModel::Services{
            commandLine_, ProgramEdition{}, folders_, ui_, library_, driver_, store_, opener_, &filters_});
        model_->hooks.closeWindow = [this] { closed_ = true; };
        ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    }

    std::vector<std::string> Row(std::size_t row) const {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < model_->grid.ColumnCount(); ++c) cells.push_back(model_->grid.Cell(row, c));
        return cells;
    }
    platform::ScopedEnvironment env_;
    LibrarySession library_;
    LibraryLookupSource lookups_;
    LibraryFilterSource filters_;
    RetrievalDriver driver_{lookups_, readers::BuiltReaders()};
};

}  // namespace tessaly

// What the export tests against the sandbox host share: the program's
// model on a copy of the sample company, with the program's own retrieval
// driver, lookup loads, filter lists and readers, and the unattended run's
// file read back as RFC 4180 text (CsvTestSupport.h); WatchedExportTest
// adds a host that notes each request and refuses one query on demand, and
// one that waits for QuickBooks to call in as the Web Connector processor
// does (AwaitQuickBooks).
#pragma once

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/program/LibraryLists.h"
#include "exporter/program/LibrarySession.h"
#include "exporter/program/testing/ProgramTestSupport.h"
#include "exporter/readers/BuiltReaders.h"
#include "exporter/readers/testing/CsvTestSupport.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/clock/Clock.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/requestprocessor/SessionWait.h"
#include "sandbox/SandboxProcessor.h"

namespace tessaly {

using testing::ParseCsv;
using testing::Table;

// How the hosts of AwaitQuickBooks wait, and what they saw.
struct QuickBooksAwaited {
    int firstAwaited = 1;  // the first connection that waits (1: the program's first)
    int ticks = 3;         // the processor's calls of the observer before the outcome
    bool comes = false;    // whether QuickBooks calls in (or answers) after them
    int connections = 0;   // sessions begun so far
    int cancelledAt = -1;  // the tick the observer answered false at; -1: never
    // The request whose answer is awaited ("CustomerQueryRq"), its session
    // begun at once; empty: the session's start is awaited.
    std::string request{};
};

// The texts the Web Connector processor shows while it waits for QBWC to
// call in, and for QuickBooks' answer to a request.
inline constexpr const char* kAwaitedText =
    "Waiting for QuickBooks Web Connector on https://localhost:8443/qbwc: run Update Selected in the Web "
    "Connector on the QuickBooks computer";
inline constexpr const char* kAnswerAwaitedText =
    "Waiting for QuickBooks' answer through the QuickBooks Web Connector on https://localhost:8443/qbwc: "
    "Cancel, or closing the window, gives the request up";

// The sandbox host behind a wait for QuickBooks, as the Web Connector
// processor waits: its session begins (or the answer to the request named
// comes) after the observer was told `ticks` times, or fails as the Web
// Connector processor fails when nothing came, or the user cancelled.
class AwaitedSandbox : public qbsandbox::SandboxProcessor {
public:
    explicit AwaitedSandbox(std::shared_ptr<QuickBooksAwaited> plan) : plan_(std::move(plan)) {}
    std::string BeginSession(const std::string& path, std::int32_t openMode) override {
        if (plan_->request.empty() && ++plan_->connections >= plan_->firstAwaited) {
            Await(kAwaitedText, "The wait for the Web Connector was cancelled.",
                  "The QuickBooks Web Connector did not call https://localhost:8443/qbwc within 1 seconds.");
        }
        return qbsandbox::SandboxProcessor::BeginSession(path, openMode);
    }
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        if (!plan_->request.empty() && request.find("<" + plan_->request) != std::string::npos) {
            Await(kAnswerAwaitedText, "The request was cancelled by the user while QuickBooks answered it.",
                  "The QuickBooks Web Connector stopped calling https://localhost:8443/qbwc.");
        }
        return qbsandbox::SandboxProcessor::Answer(ticket, request, pieces);
    }

private:
    void Await(const char* text, const char* cancelled, const char* ended) {
        for (int tick = 0; tick < plan_->ticks; ++tick) {
            if (!platform::NotifySessionWait(text)) {
                plan_->cancelledAt = tick;
                platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, "WebConnector",
                                              cancelled);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!plan_->comes) {
            platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, "WebConnector",
                                          ended);
        }
    }

    std::shared_ptr<QuickBooksAwaited> plan_;
};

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

    // A customer named `name` joins the company, as a user of QuickBooks
    // would add one.
    void AddCustomer(std::string_view name) const {
        const std::string answer =
            AskSandbox("<CustomerAddRq><CustomerAdd><Name>" + std::string(name) + "</Name></CustomerAdd></CustomerAddRq>");
        ASSERT_NE(answer.find("statusCode=\"0\""), std::string::npos) << answer;
    }

    // Invoice `ref` changes in the company, as another user of QuickBooks
    // would change it: its memo becomes `memo` and its modified time the
    // clock's.
    void ChangeInvoiceMemo(std::string_view ref, std::string_view memo) const {
        pugi::xml_document found;
        ASSERT_TRUE(found.load_string(
            AskSandbox("<InvoiceQueryRq><RefNumber>" + std::string(ref) + "</RefNumber></InvoiceQueryRq>").c_str()));
        const pugi::xml_node invoice = found.select_node("//InvoiceRet").node();
        ASSERT_TRUE(invoice) << ref;
        const std::string changed = AskSandbox(
            std::string("<InvoiceModRq><InvoiceMod><TxnID>") + invoice.child_value("TxnID") + "</TxnID><EditSequence>" +
            invoice.child_value("EditSequence") + "</EditSequence><Memo>" + std::string(memo) +
            "</Memo></InvoiceMod></InvoiceModRq>");
        ASSERT_NE(changed.find("statusCode=\"0\""), std::string::npos) << changed;
    }

    // The host waits for QuickBooks to call in as `plan` says.
    std::shared_ptr<QuickBooksAwaited> AwaitQuickBooks(QuickBooksAwaited plan) {
        auto shared = std::make_shared<QuickBooksAwaited>(plan);
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [shared] { return std::make_shared<AwaitedSandbox>(shared); });
        }
        return shared;
    }

    void Open(std::vector<std::string> arguments) {
        MakeModel(std::move(arguments));
        ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    }
    // The unattended export of `exportType` fails (kExitFailed) and leaves
    // no file where it was told to write.
    void ExpectUnattendedExportFails(std::string_view exportType) {
        const auto output = home_ / "failed.csv";
        Open({"/AUTORUN", "/TXN=" + std::string(exportType), "/EXPORTFORMAT=CSV", "/NOEXCEL",
              "/FILENAME=" + output.string()});
        model_->Activate();
        EXPECT_EQ(model_->ExitCode(), kExitFailed);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    // The model before its Init (a window that shows it comes first).
    void MakeModel(std::vector<std::string> arguments) {
        commandLine_ = CommandLine(std::move(arguments));
        folders_ = ProgramFolders::Find(ProgramEdition{});
        CheckUserFolders(folders_, ui_);
        folders_.shipped = std::filesystem::path(QUADREL_SOURCE_DIR) / "samples";
        model_ = std::make_unique<MainWindowModel>(MainWindowModel::Services{
            commandLine_, ProgramEdition{}, folders_, *modelUi_, library_, driver_, store_, opener_, &filters_});
        model_->hooks.closeWindow = [this] { closed_ = true; };
    }

    std::vector<std::string> Row(std::size_t row) const {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < model_->grid.ColumnCount(); ++c) cells.emplace_back(model_->grid.Cell(row, c));
        return cells;
    }
    // The interface the model shows its boxes and dialogs through: the
    // recording one, unless a test puts the windows' own in its place.
    UserInterface* modelUi_ = &ui_;
    platform::ScopedEnvironment env_;
    LibrarySession library_;
    LibraryLookupSource lookups_;
    LibraryFilterSource filters_;
    RetrievalDriver driver_{lookups_, readers::BuiltReaders()};
};

// The sandbox host noting the requests it is sent; it refuses with status
// 3250 the query named `refused`.
// The status a watched host answers a query with instead of its records.
struct WatchedAnswer {
    const char* code;
    const char* severity;
    const char* message;
};
inline constexpr WatchedAnswer kNotEnabled{
    "3250", "Error", "This feature is not enabled or not available in this version of QuickBooks."};
// The status a retrieval refused with kNotEnabled ends with: the rows
// shown before stay, and the refusal is said.
inline std::string NotEnabledStatus() {
    return std::string(kNothingRetrievedStatus) + ": " + kNotEnabled.message + " (Error #" + kNotEnabled.code + ")";
}
inline constexpr WatchedAnswer kObjectNotFound{
    "500", "Warn", "The query request has not been fully completed. There was a required element that could not "
                   "be found in QuickBooks."};

class WatchedSandbox : public qbsandbox::SandboxProcessor {
public:
    WatchedSandbox(std::string refused, WatchedAnswer answer, std::shared_ptr<std::vector<std::string>> requests)
        : refused_(std::move(refused)), answer_(answer), requests_(std::move(requests)) {}
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        requests_->push_back(request);
        if (!refused_.empty() && request.find("<" + refused_) != std::string::npos) {
            const std::string rs = refused_.substr(0, refused_.size() - 1) + "s";
            return {"<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><" + rs + " requestID=\"1\" statusCode=\"" +
                    answer_.code + "\" statusSeverity=\"" + answer_.severity + "\" statusMessage=\"" +
                    answer_.message + "\"/></QBXMLMsgsRs></QBXML>"};
        }
        return qbsandbox::SandboxProcessor::Answer(ticket, request, pieces);
    }

private:
    std::string refused_;
    WatchedAnswer answer_;
    std::shared_ptr<std::vector<std::string>> requests_;
};

// The export tests that watch the host: every request it is sent noted,
// one query refused on demand, and the retrievals and unattended exports
// the tests run, with the grid read back by titles.
class WatchedExportTest : public SandboxExportTest {
protected:
    using Cells = std::vector<std::string>;

    WatchedExportTest() { Watch({}); }

    // The host sees every request; `refused` names a query it answers with
    // `answer` alone (by default a refusal).
    void Watch(std::string refused, WatchedAnswer answer = kNotEnabled) {
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [this, refused, answer] {
                return std::make_shared<WatchedSandbox>(refused, answer, requests_);
            });
        }
    }

    // The company numbers its accounts.
    void UseAccountNumbers() {
        ReplaceInCompany("<IsUsingAccountNumbers>false</IsUsingAccountNumbers>",
                         "<IsUsingAccountNumbers>true</IsUsingAccountNumbers>");
    }

    // Replaces the first `from` of the test's company file by `to`: a
    // record the sample's own books cannot hold, given to the test alone.
    void ReplaceInCompany(std::string_view from, std::string_view to) {
        std::string text = platform::ReadFileBytes(Company());
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        platform::WriteFileAtomically(Company(), text);
    }

    // A windowed retrieval of every record of `exportType`.
    RetrievalOutcome RetrieveAll(std::string_view exportType, bool suppress = false) {
        EXPECT_TRUE(model_->choices.SelectExportTypeNamed(exportType));
        model_->ChooseFilter(FilterOption::RefNo);
        model_->SetSuppress(suppress);
        ui_.answers.push_back(BoxAnswer::Yes);  // get all records
        return model_->RetrieveData();
    }

    // The unattended export of `exportType` read back, its exit code
    // checked; "/SUPPRESS" or the lines shown (the window's last choice is
    // kept between runs).
    Table ExportUnattended(std::string_view exportType, bool suppress, std::vector<std::string> more = {}) {
        const auto output = home_ / "export.csv";
        std::filesystem::remove(output);
        std::vector<std::string> arguments = {"/AUTORUN", "/TXN=" + std::string(exportType), "/EXPORTFORMAT=CSV",
                                              "/NOEXCEL", "/FILENAME=" + output.string()};
        if (suppress) arguments.emplace_back("/SUPPRESS");
        arguments.insert(arguments.end(), more.begin(), more.end());
        Open(arguments);
        if (!suppress) model_->SetSuppress(false);
        model_->Activate();
        EXPECT_EQ(model_->ExitCode(), kExitOk) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
        return ParseCsv(platform::ReadFileBytes(output));
    }

    Cells Titles() const {
        Cells titles;
        for (const LayoutColumn& column : model_->Layout().columns) titles.push_back(column.title);
        return titles;
    }
    // The grid's rows whose "RefNumber" is `ref`.
    std::vector<Cells> RowsOf(std::string_view ref) const {
        std::vector<Cells> rows;
        const auto column = model_->grid.FindColumn("RefNumber");
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) {
            if (model_->grid.Cell(r, *column) == ref) rows.push_back(Row(r));
        }
        return rows;
    }
    std::string CellOf(const Cells& row, std::string_view key) const { return row[*model_->grid.FindColumn(key)]; }

    // The text of the first box shown under `title`; empty when none was.
    std::string BoxText(std::string_view title) const {
        for (const MessageBox& box : ui_.boxes) {
            if (box.title == title) return box.text;
        }
        return {};
    }

    // The requests sent that hold `part`.
    std::vector<std::string> RequestsWith(std::string_view part) const {
        std::vector<std::string> found;
        for (const std::string& request : *requests_) {
            if (request.find(part) != std::string::npos) found.push_back(request);
        }
        return found;
    }

    std::shared_ptr<std::vector<std::string>> requests_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace tessaly

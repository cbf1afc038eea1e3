// Helpers for the sandbox tests: fixture companies, request envelopes and
// reading responses.
#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/Company.h"
#include "sandbox/Handlers.h"
#include "sandbox/MessageDefinitions.h"

// Skips a test that needs Intuit's definitions when none are found (every
// test CTest runs has QBSANDBOX_QBXML_DIR pointed at them).
#define QBSANDBOX_REQUIRE_DEFINITIONS()                                                                 \
    if (const std::string problem = ::qbsandbox::DefinitionsProblem(); !problem.empty())                \
    GTEST_SKIP() << "the qbXML definitions this test checks against are missing: " << problem

namespace qbsandbox::testing {

std::filesystem::path TestData(std::string_view name);   // sandbox/testdata/<name>
std::filesystem::path SampleCompany();                    // samples/sample-company.xml
// The folder of real QuickBooks traffic QUADREL_REALDATA_DIR names (CTest
// sets it); empty when it is not set.
std::filesystem::path RealData();

// One of Intuit's ops files, read for its own edition: the Canadian file
// for Canada, every other for the US.
struct DefinitionsFile {
    std::filesystem::path path;
    Edition edition;
    double version;  // 13.0; 3.0 for "CA3.0"
    std::unique_ptr<MessageDefinitions> definitions;
};
// Every ops file of DefinitionsFolder(), read afresh, in the folder's order.
std::vector<DefinitionsFile> ReadEveryDefinitionsFile();

// A qbXML message set around `requests`.
std::string Envelope(std::string_view requests, std::string_view onError = "continueOnError",
                     std::string_view version = "13.0");

// A parsed response and its response elements by position.
struct Answer {
    pugi::xml_document document;
    pugi::xml_node Set() const { return document.child("QBXML").first_child(); }
    pugi::xml_node Response(int index = 0) const;
    int Status(int index = 0) const { return Response(index).attribute("statusCode").as_int(-1); }
    std::size_t Count(int index = 0) const;           // records in a response
    std::vector<std::string> Texts(int index, const char* recordChild) const;  // one per record
};
std::unique_ptr<Answer> ParseAnswer(const std::string& response);

// A company copied into a temporary folder, with a session on it.
class CompanyFixture {
public:
    explicit CompanyFixture(const std::filesystem::path& source);
    Company& company() { return *company_; }
    const std::filesystem::path& path() const { return path_; }
    // Sends one message set (built with Envelope when `wrap`).
    std::unique_ptr<Answer> Send(std::string_view requests, std::string_view onError = "continueOnError");
    std::string SendRaw(std::string_view message);

private:
    platform::TemporaryFolder folder_;
    std::filesystem::path path_;
    std::unique_ptr<Company> company_;
    SessionState session_;
};

}  // namespace qbsandbox::testing

// The sandbox test helpers.
#include "sandbox/testing/sandbox_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files/Files.h"
#include "sandbox/Dispatcher.h"

namespace qbsandbox::testing {

// Gives the tests their input paths, a private copy of a company to work on, and a way to send it
// messages and read the answers. CompanyFixture::Send wraps the requests with Envelope, passes
// them through SendRaw to ProcessMessageSet and has ParseAnswer read the result. Messages sent
// through one fixture share its company and session, so their order matters.
std::filesystem::path TestData(std::string_view name) {
    return std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / name;
}

std::filesystem::path SampleCompany() {
    return std::filesystem::path(QUADREL_SOURCE_DIR) / "samples" / "sample-company.xml";
}

std::filesystem::path RealData() {
    const char* folder = std::getenv("QUADREL_REALDATA_DIR");
    return folder == nullptr ? std::filesystem::path() : std::filesystem::path(folder);
}

std::vector<DefinitionsFile> ReadEveryDefinitionsFile() {
    std::vector<DefinitionsFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(DefinitionsFolder())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("qbxmlops") || !name.ends_with(".xml")) continue;
        // The Canadian prefix begins with the general one, so such a file has already passed the
        // filter above.
        const Edition edition = name.starts_with("qbxmlopsCA") ? Edition::Canada : Edition::US;
        auto definitions = MessageDefinitions::Read(entry.path(), edition);
        const std::string& text = definitions->Version();
        // Reads from the first digit on, so "CA3.0" gives 3.0; a version without a digit makes
        // substr throw.
        const double version = std::stod(text.substr(text.find_first_of("0123456789")));
        files.push_back({entry.path(), edition, version, std::move(definitions)});
    }
    return files;
}

std::string Envelope(std::string_view requests, std::string_view onError, std::string_view version) {
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    text += "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD " + std::string(version) + "//EN' >";
    text += "<QBXML><QBXMLMsgsRq onError = \"" + std::string(onError) + "\">";
    // Inserted unescaped, so the requests must already be well-formed XML.
    text += requests;
    text += "</QBXMLMsgsRq></QBXML>";
    return text;
}

// Counts from zero; an index out of range gives a null node, for which Status reads -1 and Count
// 0.
pugi::xml_node Answer::Response(int index) const {
    int position = 0;
    for (pugi::xml_node node : Set().children()) {
        if (position++ == index) return node;
    }
    return {};
}

std::size_t Answer::Count(int index) const {
    std::size_t count = 0;
    for (pugi::xml_node child : Response(index).children()) {
        if (child.type() == pugi::node_element) ++count;
    }
    return count;
}

std::vector<std::string> Answer::Texts(int index, const char* recordChild) const {
    std::vector<std::string> texts;
    // A record without the child adds an empty string, so positions still match the records.
    for (pugi::xml_node record : Response(index).children()) texts.emplace_back(record.child(recordChild).text().get());
    return texts;
}

std::unique_ptr<Answer> ParseAnswer(const std::string& response) {
    auto answer = std::make_unique<Answer>();
    const pugi::xml_parse_result parsed = answer->document.load_string(response.c_str());
    // A parse failure fails the test but does not stop it: the answer is still returned.
    EXPECT_TRUE(parsed) << parsed.description() << "\n" << response;
    return answer;
}

// The path is built from folder_, which must stay declared before path_ in the class. Loading the
// copy keeps the source file out of the test's reach.
CompanyFixture::CompanyFixture(const std::filesystem::path& source) : path_(folder_ / source.filename()) {
    platform::WriteFileAtomically(path_, platform::ReadFileBytes(source));
    company_ = Company::Load(path_);
}

std::unique_ptr<Answer> CompanyFixture::Send(std::string_view requests, std::string_view onError) {
    const std::vector<std::string> versions = company_->SupportedVersions();
    // Speaks the last version the company lists, or 1.0 when it lists none.
    return ParseAnswer(SendRaw(Envelope(requests, onError, versions.empty() ? "1.0" : versions.back())));
}

std::string CompanyFixture::SendRaw(std::string_view message) {
    return ProcessMessageSet(*company_, session_, message);
}

}  // namespace qbsandbox::testing

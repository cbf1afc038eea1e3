// The qbsandbox command: answers a request, leaves the company alone
// unless told to save, and fails with a non-zero exit for bad requests;
// it checks requests against Intuit's definitions with nothing in its
// environment, and says once when it cannot (--strict: answers nothing).
// Its command line and qbsandbox-gen's: help, version, what is wrong named.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// The definitions folder the program's environment names: nullopt leaves
// the variable out.
struct DefinitionsSetting {
    std::optional<std::string> folder;
};

// Runs `program` with `args`; the environment is the test's own (CTest
// points QBSANDBOX_QBXML_DIR at the definitions) unless `definitions` says
// otherwise.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& folder,
                   std::optional<DefinitionsSetting> definitions = std::nullopt) {
    const fs::path outPath = folder / "stdout.txt";
    const fs::path errPath = folder / "stderr.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (definitions && definitions->folder) {
            ::setenv("QBSANDBOX_QBXML_DIR", definitions->folder->c_str(), 1);
        } else if (definitions) {
            ::unsetenv("QBSANDBOX_QBXML_DIR");
        }
        std::vector<char*> argv;
        std::string tool = program;
        argv.push_back(tool.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, platform::ReadFileBytes(outPath),
            platform::ReadFileBytes(errPath)};
}

// qbsandbox itself.
ToolRun RunTool(const std::vector<std::string>& args, const fs::path& folder,
                std::optional<DefinitionsSetting> definitions = std::nullopt) {
    return RunProgram(QBSANDBOX_TOOL, args, folder, definitions);
}

constexpr std::string_view kUnchecked = "requests are not checked against the qbXML definitions: ";

std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class sandbox_Tool : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WriteFileAtomically(company, platform::ReadFileBytes(fs::path(QUADREL_SOURCE_DIR) / "sandbox/testdata/us-13.xml"));
    }
    fs::path Request(const std::string& text) {
        const fs::path path = folder / "request.xml";
        platform::WriteFileAtomically(path, text);
        return path;
    }

    platform::TemporaryFolder folder;
    fs::path company = folder / "company.xml";
};

constexpr const char* kAdd =
    "<?xml version=\"1.0\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 13.0//EN' ><QBXML>"
    "<QBXMLMsgsRq onError=\"stopOnError\"><CustomerAddRq requestID=\"1\"><CustomerAdd><Name>From Tool</Name>"
    "</CustomerAdd></CustomerAddRq></QBXMLMsgsRq></QBXML>";

TEST_F(sandbox_Tool, AnswersAndSavesOnlyWhenAsked) {
    const std::string before = platform::ReadFileBytes(company);
    ToolRun run = RunTool({"--company", company.string(), Request(kAdd).string()}, folder.Path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("CustomerAddRs requestID=\"1\" statusCode=\"0\""), std::string::npos) << run.out;
    EXPECT_EQ(platform::ReadFileBytes(company), before);

    run = RunTool({"--company", company.string(), "--save", Request(kAdd).string()}, folder.Path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(platform::ReadFileBytes(company).find("From Tool"), std::string::npos);
}

TEST_F(sandbox_Tool, MalformedRequestExitsNonZeroAndLeavesTheFile) {
    const std::string before = platform::ReadFileBytes(company);
    ToolRun run = RunTool({"--company", company.string(), "--save", Request("<QBXML><QBXMLMsgsRq>").string()}, folder.Path());
    EXPECT_NE(run.exit_code, 0);
    EXPECT_EQ(platform::ReadFileBytes(company), before);
    EXPECT_NE(RunTool({"--bogus"}, folder.Path()).exit_code, 0);
}

// --help explains every option (help2man makes the manual of it, its
// synopsis from the usage lines), a wrong command line names what is wrong,
// --version says the name and version; qbsandbox-gen alike.
TEST_F(sandbox_Tool, HelpExplainsEachOptionAndVersionNamesTheProgram) {
    struct Program {
        const char* path;
        const char* name;
        std::vector<const char*> explained;
    };
    const std::vector<Program> programs = {
        {QBSANDBOX_TOOL, "qbsandbox",
         {"--company FILE", "--save", "--strict", "-h, --help", "--version", "QBSANDBOX_COMPANY", "QBSANDBOX_QBXML_DIR",
          "Exit status:"}},
        {QBSANDBOX_GEN_TOOL, "qbsandbox-gen",
         {"--seed N", "--customers C", "--invoices I", "--lines L", "--items K", "-o FILE", "-h, --help", "--version",
          "Exit status:"}},
    };
    for (const Program& program : programs) {
        const ToolRun help = RunProgram(program.path, {"--help"}, folder.Path());
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_TRUE(help.out.starts_with(std::string("Usage: ") + program.name + " ")) << help.out;
        EXPECT_NE(help.out.find(std::string("\n  or:  ") + program.name + " --help | --version\n"), std::string::npos)
            << help.out;
        for (const char* option : program.explained) {
            EXPECT_NE(help.out.find(option), std::string::npos) << program.name << ": " << option;
        }
        const ToolRun version = RunProgram(program.path, {"--version"}, folder.Path());
        EXPECT_EQ(version.exit_code, 0);
        EXPECT_TRUE(version.out.starts_with(std::string(program.name) + " (Quadrel) ")) << version.out;
    }
    const ToolRun wrong = RunTool({"--saev"}, folder.Path());
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_TRUE(wrong.err.starts_with("qbsandbox: \"--saev\" is not an option.")) << wrong.err;
}

// Every wrong command line of either program ends with 2, names what is
// wrong and writes nothing.
TEST_F(sandbox_Tool, WrongCommandLinesEndWithTwoAndAreNamed) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string says;
    };
    const std::string written = (folder / "made.xml").string();
    const std::vector<Case> cases = {
        {QBSANDBOX_TOOL, {"-v"}, "qbsandbox: \"-v\" is not an option."},
        {QBSANDBOX_TOOL, {"--company"}, "qbsandbox: --company needs a FILE."},
        {QBSANDBOX_TOOL, {"a.xml", "b.xml"}, "qbsandbox: one REQUEST-FILE only; \"b.xml\" is a second."},
        {QBSANDBOX_GEN_TOOL, {"--bogus", "1", "-o", written}, "qbsandbox-gen: \"--bogus\" is not an option."},
        {QBSANDBOX_GEN_TOOL, {"-v"}, "qbsandbox-gen: \"-v\" is not an option."},
        {QBSANDBOX_GEN_TOOL, {"--seed", "x", "-o", written}, "qbsandbox-gen: --seed takes a whole number from 0"},
        {QBSANDBOX_GEN_TOOL, {"--customers", "0", "-o", written}, "qbsandbox-gen: --customers takes a whole number from 1"},
        {QBSANDBOX_GEN_TOOL, {"--invoices", "99999999999", "-o", written}, "not \"99999999999\""},
        {QBSANDBOX_GEN_TOOL, {"-o", written, "--lines"}, "qbsandbox-gen: --lines needs a value."},
        {QBSANDBOX_GEN_TOOL, {"--customers", "3"}, "qbsandbox-gen: -o FILE is needed"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunProgram(c.program, c.args, folder.Path());
        EXPECT_EQ(run.exit_code, 2) << c.says << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.says;
    }
    EXPECT_FALSE(platform::FileExists(written));
    // The same options right write the company.
    EXPECT_EQ(RunProgram(QBSANDBOX_GEN_TOOL, {"--customers", "3", "--invoices", "2", "--lines", "1", "-o", written},
                         folder.Path())
                  .exit_code,
              0);
    EXPECT_NE(platform::ReadFileBytes(written).find("<Customer"), std::string::npos);
}

// A message set of `version` around `requests`.
std::string Message(const std::string& requests, const std::string& version = "13.0") {
    return "<?xml version=\"1.0\"?><?qbxml version=\"" + version +
           "\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" + requests + "</QBXMLMsgsRq></QBXML>";
}

// With nothing in its environment the built program reads the definitions
// of the folder the build was configured with, and refuses what
// QuickBooks' parser refuses; the same requests in the form QuickBooks
// takes are answered.
TEST_F(sandbox_Tool, ChecksRequestsAgainstTheDefinitionsWithNothingInTheEnvironment) {
    const std::string bill = "<VendorRef><FullName>Cedar Ltd</FullName></VendorRef>";
    const std::string date = "<TxnDate>2024-03-01</TxnDate>";
    const std::string line = "<ExpenseLineAdd><AccountRef><FullName>Labour</FullName></AccountRef><Amount>10.00</Amount></ExpenseLineAdd>";
    struct Case {
        const char* what;
        std::string request;
        bool refused;
    };
    const Case cases[] = {
        {"a list type QuickBooks lacks",
         "<ListDelRq requestID=\"1\"><ListDelType>TaxCode</ListDelType><ListID>80000001-1</ListID></ListDelRq>", true},
        {"a list type it has",
         "<ListDelRq requestID=\"1\"><ListDelType>SalesTaxCode</ListDelType><ListID>80000001-1</ListID></ListDelRq>", false},
        {"a bill dated before its vendor",
         "<BillAddRq requestID=\"1\"><BillAdd>" + date + bill + line + "</BillAdd></BillAddRq>", true},
        {"a bill in the order of its definition",
         "<BillAddRq requestID=\"1\"><BillAdd>" + bill + date + line + "</BillAdd></BillAddRq>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunTool({"--company", company.string(), Request(Message(c.request)).string()}, folder.Path(),
                                    DefinitionsSetting{});
        EXPECT_EQ(run.err.find(kUnchecked), std::string::npos) << run.err;
        if (c.refused) {
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_NE(run.err.find("0x80040400"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_EQ(run.exit_code, 0) << run.err;
            EXPECT_NE(run.out.find("requestID=\"1\" statusCode="), std::string::npos) << run.out;
        }
    }
}

// A folder without definitions is said once, with why, and requests are
// then checked for well-formedness only; --strict answers nothing.
TEST_F(sandbox_Tool, WithoutDefinitionsSaysSoOnceAndStrictAnswersNothing) {
    platform::WriteFileAtomically(folder / "a-file", "not a folder");
    fs::create_directory(folder / "empty");
    fs::create_directory(folder / "broken");
    platform::WriteFileAtomically(folder / "broken" / "qbxmlops130.xml", "<QBXML><QBXMLMsgsRq>");
    struct Case {
        std::string setting;
        std::string why;  // a part of the warning
    };
    std::vector<Case> cases = {
        {(folder / "missing").string(), "the folder \"" + (folder / "missing").string() + "\" (named by QBSANDBOX_QBXML_DIR) cannot be read"},
        {(folder / "a-file").string(), "\"" + (folder / "a-file").string() + "\" (named by QBSANDBOX_QBXML_DIR) cannot be read"},
        {(folder / "empty").string(), "holds no ops files (qbxmlopsNN.xml)"},
        {(folder / "broken").string(), (folder / "broken" / "qbxmlops130.xml").string()},
        {"", "QBSANDBOX_QBXML_DIR is set but empty"},
    };
    if (::geteuid() != 0) {  // the superuser reads any folder
        fs::create_directory(folder / "unreadable");
        ::chmod((folder / "unreadable").c_str(), 0);
        cases.push_back({(folder / "unreadable").string(), "cannot be read"});
    }
    // A 12.0 message to a 13.0 host: the definitions of both versions are
    // looked for (the message's, and the host's for what it stores).
    const std::string query = "<CustomerQueryRq requestID=\"1\"><MaxReturned>1</MaxReturned></CustomerQueryRq>"
                              "<CustomerQueryRq requestID=\"2\"><MaxReturned>1</MaxReturned></CustomerQueryRq>";
    const fs::path request = Request(Message(query, "12.0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ToolRun run = RunTool({"--company", company.string(), request.string()}, folder.Path(), DefinitionsSetting{c.setting});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.out.find("CustomerQueryRs requestID=\"2\""), std::string::npos) << run.out;
        EXPECT_EQ(Occurrences(run.err, kUnchecked), 1u) << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;

        run = RunTool({"--strict", "--company", company.string(), request.string()}, folder.Path(), DefinitionsSetting{c.setting});
        EXPECT_NE(run.exit_code, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("no request is answered without the qbXML definitions"), std::string::npos) << run.err;
    }
    if (::geteuid() != 0) ::chmod((folder / "unreadable").c_str(), 0700);

    // With them, --strict answers as ever.
    const ToolRun run = RunTool({"--strict", "--company", company.string(), request.string()}, folder.Path(), DefinitionsSetting{});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("CustomerQueryRs requestID=\"2\""), std::string::npos) << run.out;
}

}  // namespace

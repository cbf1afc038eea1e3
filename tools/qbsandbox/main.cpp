// qbsandbox: answers one qbXML request from a company file, as QuickBooks
// would, and prints the response (kHelpText below says each option).
//
// The request is read from REQUEST-FILE, or standard input. The company is
// FILE, else the company open in QuickBooks (QBSANDBOX_COMPANY, else the
// sample company). Requests are checked against Intuit's qbXML definitions
// as QuickBooks checks them (qbsandbox::DefinitionsFolder); without them
// they are checked for well-formedness only, unless --strict is given: then
// nothing is answered. Changes are written back only with --save. A request
// that cannot be processed prints the processor's error and exits with 1;
// wrong usage exits with 2.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "sandbox/Company.h"
#include "sandbox/Dispatcher.h"
#include "sandbox/MessageDefinitions.h"
#include "sandbox/SandboxProcessor.h"

namespace {

// "program (package) version", as tessaly-exporter says it and help2man reads it.
constexpr std::string_view kVersionText = "qbsandbox (Quadrel) " QUADREL_VERSION "\n";

constexpr std::string_view kHelpText =
    "Usage: qbsandbox [--company FILE] [--save] [--strict] [REQUEST-FILE]\n"
    "  or:  qbsandbox --help | --version\n"
    "Answers one qbXML request (REQUEST-FILE, or standard input) from a company file\n"
    "as QuickBooks would, and prints the response on standard output.\n"
    "\n"
    "Options:\n"
    "  --company FILE  the company file to answer from; without it, the company open\n"
    "                  in QuickBooks: the file QBSANDBOX_COMPANY names, else the\n"
    "                  sample company installed with the program\n"
    "  --save          write the changes the request made back into the company file\n"
    "                  (without it the file is left as it was)\n"
    "  --strict        answer nothing unless Intuit's qbXML definitions can be read\n"
    "                  to check the request against (without it, a request is then\n"
    "                  checked for well-formed XML only, and standard error says so)\n"
    "  -h, --help      print this help and end\n"
    "  --version       print the program's name and version and end\n"
    "\n"
    "Environment:\n"
    "  QBSANDBOX_COMPANY    the company open in QuickBooks (a company file)\n"
    "  QBSANDBOX_QBXML_DIR  the folder of Intuit's qbXML definitions (set but empty:\n"
    "                       none); default: those installed with the program\n"
    "\n"
    "Exit status:\n"
    "  0  the request was answered (the response may still carry QuickBooks' status)\n"
    "  1  it could not be processed (the processor's error is printed)\n"
    "  2  the command line was wrong\n";

int Usage(std::string_view why) {
    std::cerr << "qbsandbox: " << why << "\n\n" << kHelpText;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string companyPath, requestPath;
    bool save = false, strict = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--company") {
            if (i + 1 >= argc) return Usage("--company needs a FILE.");
            companyPath = argv[++i];
        } else if (argument == "--save") {
            save = true;
        } else if (argument == "--strict") {
            strict = true;
        } else if (argument == "--help" || argument == "-h") {
            std::cout << kHelpText;
            return 0;
        } else if (argument == "--version") {
            std::cout << kVersionText;
            return 0;
        } else if (argument.size() > 1 && argument.starts_with('-')) {
            return Usage("\"" + argument + "\" is not an option.");
        } else if (requestPath.empty()) {
            requestPath = argument;
        } else {
            return Usage("one REQUEST-FILE only; \"" + argument + "\" is a second.");
        }
    }
    try {
        if (strict) qbsandbox::RequireDefinitions();
        if (companyPath.empty()) companyPath = qbsandbox::CompanyOpenInQuickBooks().path.string();
        if (companyPath.empty()) {
            std::cerr << "qbsandbox: no company file: set QBSANDBOX_COMPANY or give --company\n";
            return 1;
        }
        const std::string request =
            requestPath.empty() ? std::string(std::istreambuf_iterator<char>(std::cin), {})
                                : platform::ReadFileBytes(requestPath);
        auto company = qbsandbox::Company::Load(companyPath);
        qbsandbox::SessionState session;
        const bool subscription = request.find("QBXMLSubscriptionMsgsRq") != std::string::npos;
        const std::string response = subscription ? qbsandbox::ProcessSubscriptionSet(*company, session, request)
                                                  : qbsandbox::ProcessMessageSet(*company, session, request);
        std::cout << response;
        if (save && company->IsDirty()) company->Save();
        return 0;
    } catch (const quadrel::Error& error) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%08X", error.Number());
        std::cerr << "qbsandbox: error " << number << ": " << error.Description() << "\n";
        return 1;
    }
}

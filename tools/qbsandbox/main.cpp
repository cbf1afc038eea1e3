// qbsandbox: answers one qbXML request from a company file, as QuickBooks
// would, and prints the response.
//
//   qbsandbox [--company FILE] [--save] [--strict] [REQUEST-FILE]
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

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "sandbox/Company.h"
#include "sandbox/Dispatcher.h"
#include "sandbox/MessageDefinitions.h"
#include "sandbox/SandboxProcessor.h"

namespace {

int Usage() {
    std::cerr << "usage: qbsandbox [--company FILE] [--save] [--strict] [REQUEST-FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string companyPath, requestPath;
    bool save = false, strict = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--company" && i + 1 < argc) {
            companyPath = argv[++i];
        } else if (argument == "--save") {
            save = true;
        } else if (argument == "--strict") {
            strict = true;
        } else if (argument == "--help" || argument == "-h") {
            Usage();
            return 0;
        } else if (!argument.starts_with("--") && requestPath.empty()) {
            requestPath = argument;
        } else {
            return Usage();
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

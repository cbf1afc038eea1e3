// quadrel-list-classes: a client of the object library. It registers the
// sandbox host as its request processor (and the Web Connector processor,
// which answers when the user chose a real QuickBooks), connects to the company open in
// QuickBooks, and prints the company file, the number of classes and each
// class's full name.
#include <cstdio>

#include "library/lists/Classes.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/Registration.h"

int main() {
    qbsandbox::RegisterSandboxProcessors();
    webconnector::RegisterWebConnectorProcessors();
    try {
        quadrel::QuadrelGlobals::QBConnect("quadrel-list-classes", "Quadrel sample client", 2);
        std::printf("company: %s\n", quadrel::QuadrelGlobals::QBConnection()->CompanyPath().c_str());
        const auto classes = quadrel::QuadrelGlobals::Classes();
        classes->GetAll();
        if (classes->Errors()->Count() > 0) {
            std::fprintf(stderr, "quadrel-list-classes: QuickBooks refused the query: %s\n",
                         classes->Errors()->Item(1)->Description().c_str());
            return 1;
        }
        std::printf("classes: %ld\n", classes->Count());
        for (const auto& entry : *classes) std::printf("  %s\n", entry->FullName().c_str());
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
    } catch (const quadrel::Error& e) {
        std::fprintf(stderr, "quadrel-list-classes: %s (%d)\n", e.Description().c_str(),
                     static_cast<int>(e.Number()));
        return 1;
    }
    return 0;
}

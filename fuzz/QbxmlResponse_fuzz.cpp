// A qbXML response as the list and transaction collections load it.
//
// The session opens on the scripted host's ordinary answers; then every
// request of every collection of the company root's table, and of the
// engine's test invoice kind, is answered with the input: status
// attributes, iterators, Ret records of any kind in any collection, commit
// answers, custom-field definitions.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(response) {
    UseTemporaryHome();
    ResetLibrarySession();
    ScriptHost({});
    if (auto connection = Connect(kScriptedHostProgId)) {
        AnswerOtherRequests(input);
        if (auto company = connection->Company()) DriveCompanyCollections(*company);
        DriveTestInvoices();
    } else {
        Require(false, "the scripted host's ordinary answers open a session");
    }
    ResetLibrarySession();
}

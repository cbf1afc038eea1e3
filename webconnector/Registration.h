// Putting the Web Connector processor behind the request-processor names.
#pragma once

namespace webconnector {

// Registers the Web Connector processor under "quadrelRqP.RequestProcessor"
// always, and, when ChosenProcessor() is kWebConnector, under
// "QBXMLRP.RequestProcessor", "QBXMLRP2.RequestProcessor" and the legacy
// name too (replacing the sandbox's). Program entry points call it right
// after qbsandbox::RegisterSandboxProcessors().
void RegisterWebConnectorProcessors();

}  // namespace webconnector

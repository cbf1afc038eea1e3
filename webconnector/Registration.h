// The Web Connector processor in the request-processor registry.
#pragma once

namespace webconnector {

// Registers the Web Connector processor under "quadrelRqP.RequestProcessor"
// always, and, when ChosenProcessor() is kWebConnector, under
// "QBXMLRP.RequestProcessor", "QBXMLRP2.RequestProcessor" and the legacy
// name too (replacing the sandbox's). A wrong choice in the environment or
// the settings is raised, naming it, when one of those names is created.
// Program entry points call it right after qbsandbox::RegisterSandboxProcessors().
void RegisterWebConnectorProcessors();

}  // namespace webconnector

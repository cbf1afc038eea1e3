// The registration of the Web Connector processor.
#include "webconnector/Registration.h"

namespace webconnector {

// The processor is registered with the service it runs on; until then the
// names keep the processors already registered.
void RegisterWebConnectorProcessors() {}

}  // namespace webconnector

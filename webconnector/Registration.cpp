// Registering the Web Connector processor.
#include "webconnector/Registration.h"

#include <exception>
#include <memory>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "webconnector/Settings.h"
#include "webconnector/WebConnectorProcessor.h"

namespace webconnector {

// Registers factories, so no processor is built until a name is created. The choice is read once,
// here, not at each creation. A quadrel::Error while reading it is put into a factory that throws,
// so registration itself goes on.
void RegisterWebConnectorProcessors() {
    const platform::RequestProcessorFactory factory = [] { return std::make_shared<WebConnectorProcessor>(); };
    platform::RegisterRequestProcessor(platform::kRemoteRequestProcessorProgId, factory);
    platform::RequestProcessorFactory chosen;
    try {
        // Returning here leaves the three names below with whatever was registered before; the
        // remote name is already set.
        if (ChosenProcessor() != ProcessorChoice::kWebConnector) return;
        chosen = factory;
    } catch (const quadrel::Error& wrong) {
        // The program learns of it where it creates its processor.
        chosen = [wrong]() -> std::shared_ptr<platform::RequestProcessor> { throw wrong; };
    }
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId,
                                  platform::kLegacyRequestProcessorProgId}) {
        platform::RegisterRequestProcessor(name, chosen);
    }
}

}  // namespace webconnector

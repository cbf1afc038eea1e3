// The retrieval driver of a build without readers.
#include "exporter/ui/PendingRetrievalDriver.h"

namespace tessaly::ui {

RetrievalOutcome PendingRetrievalDriver::Retrieve(RetrievalRequest& request) {
    if (!request.reconnect()) return RetrievalOutcome::Failed;
    MessageBox box;
    box.text = "Retrieving \"" + request.choices.ExportType() + "\" records is not available in this build.";
    box.icon = BoxIcon::Exclamation;
    request.ui.Show(std::move(box));
    request.ui.SetStatus(kStatusIdle);
    return RetrievalOutcome::Failed;
}

}  // namespace tessaly::ui

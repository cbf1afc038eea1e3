// The retrieval driver of this build: it opens the retrieval's session and
// says that the export type's reader is not part of the build yet, so a
// retrieval never reads as an empty success.
#pragma once

#include "exporter/program/RetrievalDriver.h"

namespace tessaly::ui {

class PendingRetrievalDriver : public RetrievalDriver {
public:
    RetrievalOutcome Retrieve(RetrievalRequest& request) override;
};

}  // namespace tessaly::ui

// The relay between a transaction and its lines.
#include "library/engine/TxnEventSink.h"

#include "library/engine/TxnObject.h"
#include "library/framework/Catalogue.h"

namespace quadrel {

std::string WarningText(std::int32_t code) { return EnumCodeToDescription(code, yweWarnings); }

void yxEventSink::Deliver(ywEnumEventTypes& event_id, std::string& event_param) const {
    if (owner_) owner_->OnLineEvent(event_id, event_param);
    event_.Raise(event_id, event_param);
}

void yxEventSink::RaiseAlways(ywEnumEventTypes& event_id, std::string& event_param) {
    struct Restore {
        yxEventSink& sink;
        bool saved;
        ~Restore() { sink.disabled_ = saved; }
    } restore{*this, disabled_};
    disabled_ = false;
    Deliver(event_id, event_param);
}

}  // namespace quadrel

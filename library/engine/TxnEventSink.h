// The relay between a transaction and its lines.
//
// Lines never hold the transaction that owns them. The transaction creates
// one yxEventSink naming itself its owner, hands it to each of its line
// collections (which hand it to every line), and hears the relay's one
// event, ywEvent, first, before any handler connected to it. A line
// that needs its owner (its amount changed, a tax item wants approval, a
// warning, an item short on hand) calls Raise; the owner's handler runs at
// once, on the same thread, and may change the event's parameter, which
// the line reads back after Raise returns. Disabled silences the relay, so
// that one line operation changing several fields reports once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "library/framework/Signal.h"

namespace quadrel {

// What a line tells its owner (ywEnumEventTypes).
enum ywEnumEventTypes : std::int32_t {
    ywEventAmountChange = 1,      // amount, quantity, cost, markup, item or tax code changed; param empty
    ywEventItemTaxCodeQuery = 2,  // param: the tax item's FullName; the owner empties it to refuse
    ywEventWarning = 3,           // param: the ywEnumWarning code as decimal text
    ywEventNoQuantity = 4,        // param: the inventory item's FullName
};

// The warnings a line passes on (ywEnumWarning); their texts are the
// descriptions of the catalogue's Warnings enumeration.
enum ywEnumWarning : std::int32_t {
    ywWarningItemHasExpenseAccount = 1,
    ywWarningJournalEntryDebitCreditError = 2,
};

// The text of a warning code, from the catalogue.
std::string WarningText(std::int32_t code);

class TxnObjectBase;

class yxEventSink {
public:
    // A handler: both arguments by reference, so a change the handler makes
    // is what the raiser sees afterwards.
    using Handler = std::function<void(ywEnumEventTypes& event_id, std::string& event_param)>;

    yxEventSink() = default;
    // The relay of `owner`, whose OnLineEvent hears every event first while
    // the owner lives (ForgetOwner). A transaction of a large query holds
    // one relay, so the owner is named, not connected as a handler.
    explicit yxEventSink(TxnObjectBase& owner) noexcept : owner_(&owner) {}
    yxEventSink(const yxEventSink&) = delete;
    yxEventSink& operator=(const yxEventSink&) = delete;

    // Subscribes a handler (a test's) to ywEvent; returns its number.
    std::size_t Connect(Handler handler) { return event_.Connect(std::move(handler)); }
    void Disconnect(std::size_t number) { event_.Disconnect(number); }
    // The owner is gone: its lines, still held, must not reach it.
    void ForgetOwner() noexcept { owner_ = nullptr; }
    // The number listening: the owner while it lives, and the handlers.
    std::size_t Listeners() const noexcept { return (owner_ ? 1 : 0) + event_.Connected(); }

    // Raises ywEvent to the owner and every handler while the relay is
    // enabled; does nothing while it is disabled. A failure passes through.
    void Raise(ywEnumEventTypes& event_id, std::string& event_param) const {
        if (disabled_ || (event_id == ywEventAmountChange && amount_holds_ > 0)) return;
        Deliver(event_id, event_param);
    }
    // The same with an empty parameter, for a raiser that reads nothing back.
    void Raise(ywEnumEventTypes event_id) const {
        std::string event_param;
        Raise(event_id, event_param);
    }

    // Raises even while disabled: the switch is set off for the event and
    // put back as it was afterwards, also when a handler fails.
    void RaiseAlways(ywEnumEventTypes& event_id, std::string& event_param);

    bool Disabled() const noexcept { return disabled_; }
    void SetDisabled(bool disabled) noexcept { disabled_ = disabled; }

private:
    friend class AmountChangeHold;

    // The owner's OnLineEvent, then the handlers.
    void Deliver(ywEnumEventTypes& event_id, std::string& event_param) const;

    TxnObjectBase* owner_ = nullptr;
    RareSignal<ywEnumEventTypes&, std::string&> event_;
    bool disabled_ = false;
    int amount_holds_ = 0;
};

// A raiser that holds no relay raises nothing.
inline void RaiseTxnEvent(const std::shared_ptr<yxEventSink>& sink, ywEnumEventTypes event_id,
                          std::string& event_param) {
    if (sink) sink->Raise(event_id, event_param);
}
inline void RaiseTxnEvent(const std::shared_ptr<yxEventSink>& sink, ywEnumEventTypes event_id) {
    std::string param;
    RaiseTxnEvent(sink, event_id, param);
}

// Holds back the amount changes of a relay while a line collection fills a
// new line through the line's own setters, so that the collection reports
// the new line once, when it is in; the other events still reach the
// owner (a tax item's approval, a warning, an item short on hand).
class AmountChangeHold {
public:
    explicit AmountChangeHold(std::shared_ptr<yxEventSink> sink) : sink_(std::move(sink)) {
        if (sink_) ++sink_->amount_holds_;
    }
    ~AmountChangeHold() {
        if (sink_) --sink_->amount_holds_;
    }
    AmountChangeHold(const AmountChangeHold&) = delete;
    AmountChangeHold& operator=(const AmountChangeHold&) = delete;

private:
    std::shared_ptr<yxEventSink> sink_;
};

// Silences a relay for one line operation and enables it again when the
// operation ends, however it ends. A missing relay is left alone.
class SinkSilence {
public:
    explicit SinkSilence(std::shared_ptr<yxEventSink> sink) : sink_(std::move(sink)) {
        if (sink_) sink_->SetDisabled(true);
    }
    ~SinkSilence() {
        if (sink_) sink_->SetDisabled(false);
    }
    SinkSilence(const SinkSilence&) = delete;
    SinkSilence& operator=(const SinkSilence&) = delete;

private:
    std::shared_ptr<yxEventSink> sink_;
};

}  // namespace quadrel

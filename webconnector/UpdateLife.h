// The life of one QBWC update, as the bridge keeps it: its phase, its
// ticket and number, the QBWC calls under way and the last one (for the
// call time), and the record of how the last update ended (the ticket of
// one that failed stays known until QBWC closes it).
//
// Every change of phase goes through MoveTo, which holds it to the table of
// transitions (Transitions()) and stops the program on any other: a change
// the table does not list is a fault of this code.
//
// Threads: none of its own. The bridge holds it under its mutex (Bridge.h),
// which every caller holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "webconnector/ServiceClock.h"

namespace webconnector {

class UpdateLife {
public:
    enum class Phase : std::uint8_t {
        kIdle,           // no update: authenticate starts one when the library has work
        kAuthenticated,  // QBWC has the update's ticket; its first sendRequestXML has not come
        kConnected,      // QuickBooks is open and its facts known: the library's sessions run on it
        kDone,           // QBWC was told the work is done; its closeConnection is awaited
        kUnopened,       // QBWC's connectionError: QuickBooks could not be opened
    };
    struct Transition {
        Phase from, to;
        const char* by;  // what moves the update so
    };
    // Every move an update may make.
    static std::span<const Transition> Transitions();
    static const char* Name(Phase phase);

    Phase Now() const noexcept { return phase_; }
    void MoveTo(Phase next);
    // Authenticated or connected: QBWC works on it.
    bool Running() const noexcept { return phase_ == Phase::kAuthenticated || phase_ == Phase::kConnected; }
    // The updates begun so far; the one under way, or the last.
    std::uint64_t Number() const noexcept { return number_; }
    const std::string& Ticket() const noexcept { return ticket_; }
    // The update's ticket; that of the update that failed, until QBWC closed it.
    bool LiveTicket(const std::string& ticket) const;
    bool EndedTicket(const std::string& ticket) const;

    // authenticate began a new update with `ticket`.
    void Start(std::string ticket, Clock::time_point now);
    // The update ends: with `why` as a failure (QBWC's getLastError and
    // closeConnection say it; `forLibrary` is the library's error), else
    // cleanly. Done after the library's work when its phase was kDone.
    void End(const std::optional<std::string>& why, const std::string& forLibrary);
    // QBWC closed the failed update: its ticket is known no more.
    void ForgetEnded() noexcept { ended_ticket_.clear(); }
    // Whether the update that failed is still to be closed by QBWC.
    bool EndedOpen() const noexcept { return !ended_ticket_.empty(); }

    // QBWC's calls: one began, one ended; the call time counts from the
    // last begin or end, and only while none is under way.
    void CallBegan(const char* method, Clock::time_point now);
    void CallEnded(Clock::time_point now);
    void Touched(Clock::time_point now) noexcept { last_call_ = now; }
    void Touched(const char* method, Clock::time_point now) {
        last_call_ = now;
        last_method_ = method;
    }
    bool CallUnderWay() const noexcept { return calls_ > 0; }
    // Whether QBWC has made no call for `callTime` (none under way).
    bool Silent(Clock::time_point now, Milliseconds callTime) const noexcept {
        return calls_ == 0 && now - last_call_ >= callTime;
    }
    const std::string& LastMethod() const noexcept { return last_method_; }

    // How the last update ended.
    std::uint64_t EndedNumber() const noexcept { return ended_number_; }
    const std::string& EndedWhy() const noexcept { return ended_why_; }
    const std::string& EndedForLibrary() const noexcept { return ended_for_library_; }
    bool LastEndedDone() const noexcept { return last_ended_done_; }
    bool LastEndedFailed() const noexcept { return last_ended_failed_; }

private:
    Phase phase_ = Phase::kIdle;
    std::string ticket_;
    std::uint64_t number_ = 0;
    int calls_ = 0;
    Clock::time_point last_call_{};
    std::string last_method_;
    std::string ended_ticket_;
    std::string ended_why_;
    std::uint64_t ended_number_ = 0;
    std::string ended_for_library_;
    bool last_ended_done_ = false;
    bool last_ended_failed_ = false;
};

}  // namespace webconnector

// The phases of QBWC's update and the table of their moves.
#include "webconnector/UpdateLife.h"

#include <cstdio>
#include <cstdlib>

#include "webconnector/Ticket.h"

namespace webconnector {
namespace {

using Phase = UpdateLife::Phase;

// MoveTo searches these rows by their from and to; the text is only a description. No row leads
// from a phase to itself, so even kIdle to kIdle aborts. End relies on each other phase having a
// row to kIdle.
constexpr UpdateLife::Transition kTransitions[] = {
    {Phase::kIdle, Phase::kAuthenticated, "authenticate: a new update"},
    {Phase::kAuthenticated, Phase::kConnected, "the first sendRequestXML"},
    {Phase::kAuthenticated, Phase::kUnopened, "connectionError"},
    {Phase::kConnected, Phase::kDone, "the library's work is done (100, or \"\" and its message)"},
    {Phase::kAuthenticated, Phase::kIdle, "the update ends: closed, late, failed or given way"},
    {Phase::kConnected, Phase::kIdle, "the update ends: closed, late, failed or given way"},
    {Phase::kDone, Phase::kIdle, "closeConnection, or a new update in its stead"},
    {Phase::kUnopened, Phase::kIdle, "closeConnection, a new update in its stead, or no call within the call time"},
};

}  // namespace

std::span<const UpdateLife::Transition> UpdateLife::Transitions() { return kTransitions; }

const char* UpdateLife::Name(Phase phase) {
    switch (phase) {
        case Phase::kIdle: return "idle";
        case Phase::kAuthenticated: return "authenticated";
        case Phase::kConnected: return "connected";
        case Phase::kDone: return "done";
        case Phase::kUnopened: return "unopened";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

void UpdateLife::MoveTo(Phase next) {
    for (const Transition& transition : kTransitions) {
        if (transition.from == phase_ && transition.to == next) {
            phase_ = next;
            return;
        }
    }
    std::fprintf(stderr, "Web Connector bridge: the update may not go from phase %s to phase %s\n", Name(phase_),
                 Name(next));
    // abort runs no destructors or atexit handlers, so nothing acts on the update after a wrong
    // move.
    std::abort();
}

bool UpdateLife::LiveTicket(const std::string& ticket) const {
    // End clears ticket_, so an idle update has no ticket to compare.
    return phase_ != Phase::kIdle && SameTicket(ticket, ticket_);
}

bool UpdateLife::EndedTicket(const std::string& ticket) const {
    return !ended_ticket_.empty() && SameTicket(ticket, ended_ticket_);
}

// Must be called when idle, as only kIdle leads to kAuthenticated. The ended_ fields stay, so a
// failed update's ticket is still known during the next one.
void UpdateLife::Start(std::string ticket, Clock::time_point now) {
    ++number_;
    ticket_ = std::move(ticket);
    MoveTo(Phase::kAuthenticated);
    last_call_ = now;
    last_method_ = "authenticate";
}

void UpdateLife::End(const std::optional<std::string>& why, const std::string& forLibrary) {
    // Copied before ticket_ is cleared below; a clean end also drops an earlier failure's ticket.
    ended_ticket_ = why ? ticket_ : std::string();
    ended_why_ = why.value_or("");
    ended_number_ = number_;
    ended_for_library_ = forLibrary;
    // Read before MoveTo makes the phase idle. A clean end from kConnected leaves both flags
    // false.
    last_ended_done_ = !why && phase_ == Phase::kDone;
    last_ended_failed_ = why.has_value();
    MoveTo(Phase::kIdle);
    ticket_.clear();
}

void UpdateLife::CallBegan(const char* method, Clock::time_point now) {
    // A count, not a flag, since calls may overlap: after two begin and one ends, calls_ is 1 and
    // Silent stays false.
    ++calls_;
    last_call_ = now;
    last_method_ = method;
}

void UpdateLife::CallEnded(Clock::time_point now) {
    --calls_;
    last_call_ = now;
}

}  // namespace webconnector

// The standing service's end of one program's link (StandingService.h):
// the program's messages mapped to the bridge's library side, in the
// program's turn (ProgramTurns.h).
//
// A session's start waits for the program's turn, then for QBWC's update,
// within the one wait the program asked for; an exchange of a program that
// no longer holds the turn (a window whose linger ran out between its
// retrievals) asks for it again, and waits for QBWC's next update as its
// session says; the waits' texts go to the program and its cancel comes
// back. Only the program that holds the turn reaches QBWC's update with its
// reports and failures. A program that ends, or drops its link, in the
// middle of a session has that session failed to QBWC at once; a program
// that ends after its sessions holds the update no longer: QBWC is told it
// is done at its next call. Every send to the program, and every answer
// awaited of it, has the call time as its deadline, so that a program
// stopped or stuck holds nothing for longer.
//
// Threads: Serve runs on the thread the service starts for the link, which
// alone uses the link's state (marked with its sequence checker); Shut may
// come from the thread that stops the service.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "webconnector/Bridge.h"
#include "webconnector/LocalSocket.h"
#include "webconnector/PeerProgram.h"
#include "webconnector/ProgramTurns.h"
#include "webconnector/Settings.h"
#include "webconnector/ThreadSafety.h"

namespace webconnector {

// What the links of one service share; each part is safe for every link's thread.
struct LinkShared {
    const Settings& settings;
    Bridge& bridge;
    ProgramTurns& turns;
    const BridgeTimes times;
    std::function<void(const std::string&)> log;  // may be empty
    std::function<bool()> stopping;
    // A session of the program named began (true) or ended (false).
    std::function<void(const std::string& program, bool began)> session;
};

class ServedLink {
public:
    ServedLink(std::shared_ptr<LocalConnection> connection, LinkShared& shared);

    // Serves the program until it goes or the service stops.
    void Serve();
    // The service stops: the link's reading ends, and so does the watch of
    // its program.
    void Shut() noexcept;

private:
    void Note(const std::string& line) const;
    void Send(const LocalMessage& message);
    // The text of a program that failed.
    std::string Failed(const std::string& why) const;
    // The program's waits' texts, its cancel answered; `gone` is set when
    // the program went meanwhile.
    WaitNotice Notice(bool* gone);
    SessionFacts Begin(const std::string& path, std::chrono::seconds wait) REQUIRES(sequence_);
    void Exchange(const std::string& request) REQUIRES(sequence_);
    // The program's turn for a call of it, within `wait`.
    void EnterTurn(std::chrono::seconds wait, const WaitNotice& notice, bool& gone);
    void EndSessions(const std::string& why) REQUIRES(sequence_);
    void WatchProgramEnd();

    SequenceChecker sequence_;
    const std::shared_ptr<LocalConnection> connection_;
    LinkShared& shared_;
    const PeerProgram program_;
    int sessions_ GUARDED_BY(sequence_) = 0;  // begun on this link and not ended
    Rejoin rejoin_ GUARDED_BY(sequence_);     // how its exchanges meet QBWC's updates
};

}  // namespace webconnector

// A processor that waits for its peer while a session begins says so here.
//
// QuickBooks behind the Web Connector is not reached at once: BeginSession
// waits until the Web Connector on the QuickBooks computer calls in. While
// it waits, the processor tells the program what it waits for, so that a
// window can show it with a Cancel and an unattended run can print it. The
// observer is process-wide, set by the program and removed by setting an
// empty one.
//
// Threads: a processor tells its waits on the thread that called it (the
// one that waits); a processor with threads of its own (fetching a page
// ahead) hands their waits to that thread. So the observer may touch the
// program's window.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Called once when a wait starts and then about every quarter second while
// it lasts, with the text to show the user; answering false cancels the wait.
using SessionWaitObserver = std::function<bool(const std::string& message)>;

// Sets (or, with an empty observer, removes) the observer of every wait.
void SetSessionWaitObserver(SessionWaitObserver observer);

// For processors: tells the observer what the wait is for. True to go on
// waiting (also when no observer is set), false when the user cancelled.
bool NotifySessionWait(const std::string& message);

}  // namespace platform

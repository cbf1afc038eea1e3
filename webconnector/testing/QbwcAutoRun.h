// QBWC's Auto-Run for tests: an update every `every` on a thread of its
// own, each update's log kept, until the test stops it. An update with no
// program at work is QBWC's short "none" update, so the updates follow one
// another as a scheduled QBWC's do.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "webconnector/testing/QbwcStandIn.h"

namespace webconnector::testing {

class QbwcAutoRun {
public:
    // `options` gives each update's stand-in options (read on the thread).
    QbwcAutoRun(std::function<StandInOptions()> options, std::chrono::milliseconds every)
        : thread_([this, options = std::move(options), every] { Run(options, every); }) {}
    ~QbwcAutoRun() { Stop(); }
    QbwcAutoRun(const QbwcAutoRun&) = delete;
    QbwcAutoRun& operator=(const QbwcAutoRun&) = delete;

    // Waits, at most `limit`, until `count` updates have ended (of those
    // that `which` says yes to, when given).
    bool AwaitRuns(std::size_t count, std::chrono::seconds limit,
                   const std::function<bool(const UpdateLog&)>& which = {}) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            return static_cast<std::size_t>(which ? std::count_if(runs_.begin(), runs_.end(), which)
                                                  : static_cast<std::ptrdiff_t>(runs_.size())) >= count;
        });
    }
    // Stops after the update under way; the updates' logs.
    std::vector<UpdateLog> Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    void Run(const std::function<StandInOptions()>& options, std::chrono::milliseconds every) {
        for (;;) {
            const auto next = std::chrono::steady_clock::now() + every;
            UpdateLog log = QbwcStandIn(options()).RunUpdate();
            std::unique_lock lock(mutex_);
            runs_.push_back(std::move(log));
            changed_.notify_all();
            if (changed_.wait_until(lock, next, [this] { return stopping_; })) return;
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<UpdateLog> runs_;  // guarded by mutex_
    bool stopping_ = false;        // guarded by mutex_
    std::thread thread_;           // last: it starts once the rest is made
};

}  // namespace webconnector::testing

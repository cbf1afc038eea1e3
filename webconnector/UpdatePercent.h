// The percent QBWC shows while an update runs: it rises with every answer
// and never falls, reaches 99 at most while the library works (100 is the
// end, which the bridge tells), and follows the share of the work the
// library reports (a query's records received of its total), filling what
// is left above the percent shown when the report began; without reports,
// an estimate that rises with each answer and never reaches the end.
//
// Threads: none of its own. The bridge holds it under its mutex (Bridge.h).
#pragma once

#include <algorithm>
#include <cstdint>

namespace webconnector {

class UpdatePercent {
public:
    void Reset() { *this = UpdatePercent{}; }
    void Answered() { ++answered_; }
    void Report(std::uint64_t done, std::uint64_t total) {
        // A new report (another query, or the first) fills the share left
        // above what QBWC was shown so far.
        if (total_ == 0 || total != total_) base_ = shown_;
        done_ = done;
        total_ = total;
    }
    // The percent to show now.
    int Next() {
        int estimate = 0;
        if (total_ > 0) {
            const std::uint64_t share = std::min(done_, total_) * 100 / total_;
            estimate = base_ + static_cast<int>(static_cast<std::uint64_t>(100 - base_) * share / 100);
        } else {
            estimate = 99 * answered_ / (answered_ + 10);
        }
        shown_ = std::clamp(std::max(shown_, estimate), 0, 99);
        return shown_;
    }

private:
    int shown_ = 0;
    int answered_ = 0;
    std::uint64_t done_ = 0, total_ = 0;
    int base_ = 0;  // the percent shown when the report under way began
};

}  // namespace webconnector

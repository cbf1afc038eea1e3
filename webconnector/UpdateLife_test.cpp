// The moves of QBWC's update: each move of the table is made from its own
// phase, every phase is reached from idle and leads back to it, and a move
// the table does not list stops the program, naming both phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "webconnector/UpdateLife.h"

namespace webconnector {
namespace {

using Phase = UpdateLife::Phase;

constexpr Phase kPhases[] = {Phase::kIdle, Phase::kAuthenticated, Phase::kConnected, Phase::kDone, Phase::kUnopened};

// The shortest walk of the table from `from` to `to`; none when it has none.
std::optional<std::vector<Phase>> Walk(Phase from, Phase to) {
    std::map<Phase, Phase> cameFrom;
    std::deque<Phase> next{from};
    while (!next.empty()) {
        const Phase at = next.front();
        next.pop_front();
        if (at == to) {
            std::vector<Phase> walk;
            for (Phase step = to; step != from; step = cameFrom.at(step)) walk.push_back(step);
            std::reverse(walk.begin(), walk.end());
            return walk;
        }
        for (const UpdateLife::Transition& move : UpdateLife::Transitions()) {
            if (move.from == at && move.to != from && !cameFrom.contains(move.to)) {
                cameFrom[move.to] = at;
                next.push_back(move.to);
            }
        }
    }
    return std::nullopt;
}

// An update brought to `phase` by the table's own moves.
UpdateLife At(Phase phase) {
    UpdateLife life;
    const std::optional<std::vector<Phase>> walk = Walk(Phase::kIdle, phase);
    if (!walk) ADD_FAILURE() << UpdateLife::Name(phase) << " is never reached";
    for (const Phase step : walk.value_or(std::vector<Phase>{})) life.MoveTo(step);
    return life;
}

bool Listed(Phase from, Phase to) {
    const auto moves = UpdateLife::Transitions();
    return std::any_of(moves.begin(), moves.end(),
                       [&](const UpdateLife::Transition& move) { return move.from == from && move.to == to; });
}

TEST(UpdateLifeTest, EveryMoveOfTheTableIsMadeFromItsPhase) {
    for (const UpdateLife::Transition& move : UpdateLife::Transitions()) {
        SCOPED_TRACE(std::string(UpdateLife::Name(move.from)) + " to " + UpdateLife::Name(move.to) + " by " + move.by);
        ASSERT_TRUE(Walk(Phase::kIdle, move.from)) << "the phase is never reached";
        UpdateLife life = At(move.from);
        life.MoveTo(move.to);
        EXPECT_EQ(life.Now(), move.to);
    }
    // No phase is a trap: each leads back to idle, where the next update starts.
    for (const Phase phase : kPhases) {
        EXPECT_TRUE(Walk(Phase::kIdle, phase)) << UpdateLife::Name(phase);
        if (phase != Phase::kIdle) {
            EXPECT_TRUE(Walk(phase, Phase::kIdle)) << UpdateLife::Name(phase);
        }
    }
}

TEST(UpdateLifeDeathTest, AMoveTheTableDoesNotListStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Phase from : kPhases) {
        for (const Phase to : kPhases) {
            if (Listed(from, to)) continue;
            SCOPED_TRACE(std::string(UpdateLife::Name(from)) + " to " + UpdateLife::Name(to));
            EXPECT_DEATH(At(from).MoveTo(to), std::string("may not go from phase ") + UpdateLife::Name(from) +
                                                  " to phase " + UpdateLife::Name(to));
        }
    }
}

}  // namespace
}  // namespace webconnector

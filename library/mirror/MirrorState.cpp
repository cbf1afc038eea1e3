// The mirror's per-thread state and settings, and the host the session layer installs.
#include "library/mirror/MirrorState.h"

#include <utility>

#include "library/mirror/MirrorSettings.h"
#include "platform/text/CaseFold.h"

namespace quadrel {
namespace {

MirrorHost& HostSlot() {
    static MirrorHost host;
    return host;
}

}  // namespace

void SetMirrorHost(MirrorHost host) { HostSlot() = std::move(host); }
const MirrorHost& CurrentMirrorHost() { return HostSlot(); }

MirrorSettings& Mirror() noexcept {
    thread_local MirrorSettings settings;
    return settings;
}

MirrorRunState& MirrorRun() noexcept {
    thread_local MirrorRunState state;
    return state;
}

void UniqueKeys::Add(std::string_view key) {
    if (folded_.insert(platform::FoldCase(key)).second) keys_.emplace_back(key);
}

}  // namespace quadrel

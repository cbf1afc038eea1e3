// The three forms of the modification guard.
#include "library/engine/MarkDirty.h"

#include <string>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"

namespace quadrel {
namespace {

// Settles, before a value is stored, whether an object's state permits the change, and moves an
// object that is not New to Dirty when it does. ApplyFieldGuard picks the rule by the guard's form
// and hands most forms to the MarkDirty functions. The refusing paths raise before they assign the
// state, so a refused change leaves it untouched.
[[noreturn]] void Refuse(std::string_view class_name) { Raise(ErrorId::FieldNotModifiable, std::string(class_name)); }

}  // namespace

void MarkDirtyNewOnly(ywEnumObjectState& state, bool new_only, std::string_view class_name) {
    if (state == ywObjectStateNew) return;
    if (new_only) Refuse(class_name);
    state = ywObjectStateDirty;
}

bool IsRefusedAt(RefusalLevel level, Amount session_version) noexcept {
    switch (level) {
        case RefusalLevel::AtOrBelow2_0: return session_version <= Amount::FromWhole(2);
        case RefusalLevel::Below3_0: return session_version < Amount::FromWhole(3);
        case RefusalLevel::AtOrBelow5_0: return session_version <= Amount::FromWhole(5);
    }
    // Reached only by a value outside the three enumerators, which refuses nothing.
    return false;
}

void MarkDirtyFlagged(ywEnumObjectState& state, bool flagged, RefusalLevel level, std::string_view class_name) {
    if (state == ywObjectStateNew) return;
    // The flag is tested first, so an unflagged change doesn't read the session.
    if (flagged && IsRefusedAt(level, Session().SessionVersion)) Refuse(class_name);
    state = ywObjectStateDirty;
}

void MarkDirtyMinVersion(ywEnumObjectState& state, Amount min_version, std::string_view class_name) {
    if (state == ywObjectStateNew) return;
    if (Session().SessionVersion < min_version) Refuse(class_name);
    state = ywObjectStateDirty;
}

void ApplyFieldGuard(const FieldGuard& guard, ywEnumObjectState& state, std::string_view class_name,
                     bool changed) {
    switch (guard.form) {
        case SetterForm::Free: return;
        case SetterForm::NewOnly:
        // A FieldGuard carries no RefusalLevel, so Flagged refuses here whatever the session's
        // version.
        case SetterForm::Flagged: MarkDirtyNewOnly(state, true, class_name); return;
        case SetterForm::MarksDirty: MarkDirtyNewOnly(state, false, class_name); return;
        case SetterForm::MinVersion: MarkDirtyMinVersion(state, guard.version, class_name); return;
        case SetterForm::CheckModVersion:
            if (state == ywObjectStateNew) return;
            if (Session().SessionVersion < guard.version) Raise(ErrorId::VersionNotSupported);
            state = ywObjectStateDirty;
            return;
        case SetterForm::WhenDifferent:
            // Only this form looks at `changed`; MarksDirty makes the object Dirty even for an
            // equal value.
            if (changed && state != ywObjectStateNew) state = ywObjectStateDirty;
            return;
    }
}

}  // namespace quadrel

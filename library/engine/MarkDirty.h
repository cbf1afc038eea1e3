// The modification guard of the library's objects, in its three forms.
//
// A property setter calls its class's guard before it stores the value, so
// a refused change leaves the field as it was. Each class uses one form:
//
//   New-only flag:   with the flag, an object that is not New refuses the
//                    change; without it, a stored object becomes Dirty.
//   Version-gated:   a flagged change of a stored object is refused while
//                    the session's qbXML version is at the class's refusal
//                    level, else it makes the object Dirty.
//   Minimum version: a stored object becomes Dirty from the setter's
//                    minimum version on and refuses the change below it.
//
// A New object is never changed and never refused. A refusal raises
// 0x800403EA "Field cannot be modified" with the class's name as source.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/framework/Amount.h"
#include "library/framework/ObjectState.h"

namespace quadrel {

// Form 1.
void MarkDirtyNewOnly(ywEnumObjectState& state, bool new_only, std::string_view class_name);

// The refusal levels of form 2: a flagged change of a stored object is
// refused while the session's version is ...
enum class RefusalLevel {
    AtOrBelow2_0,  // 2.0 or lower (invoices, credit memos, bills, ...)
    Below3_0,      // lower than 3.0 (estimates, sales orders)
    AtOrBelow5_0,  // 5.0 or lower (journal entries)
};

// True when a flagged change is refused at the session's version.
bool IsRefusedAt(RefusalLevel level, Amount session_version) noexcept;

// Form 2.
void MarkDirtyFlagged(ywEnumObjectState& state, bool flagged, RefusalLevel level, std::string_view class_name);

// Form 3.
void MarkDirtyMinVersion(ywEnumObjectState& state, Amount min_version, std::string_view class_name);

// The rule a field's setter applies before it stores a value. A New object
// passes every rule unchanged.
enum class SetterForm : std::uint8_t {
    Free,             // stores; the state stays as it is
    NewOnly,          // an object that is not New refuses (0x800403EA)
    MarksDirty,       // an object that is not New becomes Dirty
    MinVersion,       // from `version` on as MarksDirty; below it refused (0x800403EA)
    CheckModVersion,  // as MinVersion, but refused with 0x800403ED
    WhenDifferent,    // a different value makes an object that is not New Dirty,
                      // at any version; the same value changes nothing
    Flagged,          // the guard of the object's class with its flag raised: a
                      // transaction applies its kind's form (new-only or version-
                      // gated); anything else refuses as NewOnly does
};

struct FieldGuard {
    SetterForm form = SetterForm::Free;
    Amount version{};

    static constexpr FieldGuard NewOnly() { return {SetterForm::NewOnly, {}}; }
    static constexpr FieldGuard MarksDirty() { return {SetterForm::MarksDirty, {}}; }
    static constexpr FieldGuard FromVersion(std::int64_t whole) {
        return {SetterForm::MinVersion, Amount::FromWhole(whole)};
    }
    static constexpr FieldGuard CheckedFromVersion(std::int64_t whole) {
        return {SetterForm::CheckModVersion, Amount::FromWhole(whole)};
    }
    static constexpr FieldGuard WhenDifferent() { return {SetterForm::WhenDifferent, {}}; }
    static constexpr FieldGuard Flagged() { return {SetterForm::Flagged, {}}; }

    constexpr bool IsFree() const noexcept { return form == SetterForm::Free; }
    constexpr bool operator==(const FieldGuard&) const noexcept = default;
};

// Applies `guard` to an object in `state` before a change (`changed`: the
// new value differs from the one held): refuses it (the source
// `class_name` for 0x800403EA) or leaves the state as the rule says.
void ApplyFieldGuard(const FieldGuard& guard, ywEnumObjectState& state, std::string_view class_name,
                     bool changed = true);

}  // namespace quadrel

// A duration in hours, minutes and seconds, with its qbXML text form
// "PT<h>H<m>M<s>S" (the employee's accrued-time hours).
//
// The parts are held as given: no range is enforced, so 90 minutes stay 90
// minutes. Like the entity objects, an interval may only be changed while it
// is New; the accrued-time record never moves it on, so its intervals stay
// changeable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/ObjectState.h"

namespace quadrel {

class yxTimeInterval;

namespace detail {
// The owner's internal state setter.
void SetObjectState(yxTimeInterval& interval, ywEnumObjectState state) noexcept;
}  // namespace detail

class yxTimeInterval {
public:
    ywEnumObjectState ObjectState() const noexcept { return state_; }

    std::int32_t Hours() const noexcept { return hours_; }
    std::int32_t Minutes() const noexcept { return minutes_; }
    std::int32_t Seconds() const noexcept { return seconds_; }
    // Raise 0x800403EA "Field cannot be modified" (source "yxTimeInterval")
    // unless the interval is New.
    void SetHours(std::int32_t hours);
    void SetMinutes(std::int32_t minutes);
    void SetSeconds(std::int32_t seconds);

    // True when the three parts add up to 0; raises an overflow when the
    // sum leaves 32 bits.
    bool IsZero() const;

    // Reads "PT8H30M0S" and its shortened forms ("PT45M", "PT2H30S"); a
    // missing part is 0. The first two characters are dropped whatever they
    // are, so a day part ("P1DT2H") is not understood. Sets the parts
    // directly, without the guard and without changing the state.
    void FromString(std::string_view text);

    // "PT" hours "H" minutes "M" seconds "S", every part written.
    std::string ToQBString() const;

private:
    friend void detail::SetObjectState(yxTimeInterval&, ywEnumObjectState) noexcept;
    void Guard() const;

    std::int32_t hours_ = 0;
    std::int32_t minutes_ = 0;
    std::int32_t seconds_ = 0;
    ywEnumObjectState state_ = ywObjectStateNew;
};

}  // namespace quadrel

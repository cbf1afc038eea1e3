// What the lines of a transaction need from their surroundings: the event
// relay to the owning transaction, and the account type of a resolved
// account.
//
// Lines never hold their owner: they report through the relay the owner
// hands down (amount changed, tax-code query, warning, no quantity).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quadrel {

// ywEnumEventTypes
enum ywEnumEventTypes : std::int32_t {
    ywEventAmountChange = 1,
    ywEventItemTaxCodeQuery = 2,
    ywEventWarning = 3,
    ywEventNoQuantity = 4,
};

// The relay from a line collection to its transaction: called with the
// event id and its parameter (which the owner may change); empty when the
// line has no owner yet.
using LineEventSink = std::function<void(std::int32_t event_id, std::string& param)>;

inline void RaiseLineEvent(const LineEventSink& sink, std::int32_t event_id) {
    if (!sink) return;
    std::string param;
    sink(event_id, param);
}

// What a line needs of a resolved account: its qbEnumAccountType. An
// account object that does not answer it is not checked by type.
class yxAccountKind {
public:
    virtual ~yxAccountKind() = default;
    virtual std::int32_t AccountType() const = 0;
};

}  // namespace quadrel

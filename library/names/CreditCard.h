// The credit card of a customer: the "CreditCardInfo" aggregate of a
// customer's record and of its add and modify requests.
//
// A plain record owned by one customer, which creates it on first use,
// parses it with its own record and writes it into its requests when the
// card holds data (and, in a modify, when it changed). Any change of a
// parsed card makes it Dirty, and a Dirty card makes its customer read
// Dirty. The card has no error list and no checks of its own; the
// authorisation code is the caller's and never travels.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "library/engine/ListEngine.h"
#include "library/framework/ObjectState.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

class CreditCard {
public:
    const std::string& AuthCode() const noexcept { return auth_code_; }
    void SetAuthCode(std::string code) { auth_code_ = std::move(code); }
    ywEnumObjectState ObjectState() const noexcept { return state_; }
    const std::string& CardNumber() const noexcept { return card_number_; }
    void SetCardNumber(std::string v) { Change(card_number_, std::move(v)); }
    std::int16_t ExpirationMonth() const noexcept { return expiration_month_; }
    void SetExpirationMonth(std::int16_t v) { Change(expiration_month_, v); }
    std::int16_t ExpirationYear() const noexcept { return expiration_year_; }
    void SetExpirationYear(std::int16_t v) { Change(expiration_year_, v); }
    const std::string& NameOnCard() const noexcept { return name_on_card_; }
    void SetNameOnCard(std::string v) { Change(name_on_card_, std::move(v)); }
    const std::string& Address() const noexcept { return address_; }
    void SetAddress(std::string v) { Change(address_, std::move(v)); }
    const std::string& PostalCode() const noexcept { return postal_code_; }
    void SetPostalCode(std::string v) { Change(postal_code_, std::move(v)); }

    // True when no card field but the authorisation code holds a value.
    bool IsEmpty() const noexcept;

private:
    friend class Customer;
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    // Fills the card from a "CreditCardInfo" element, which replaces every
    // field (one it lacks is empty afterwards) rather than keeping what the
    // card held before: a field QuickBooks cleared must not come back with a
    // later modify. The card ends Clean.
    void ParseCardInfo(platform::XmlNode node);
    // A re-read of a record without the element: every field empty, Clean.
    void ParseNone();
    // The children of a "CreditCardInfo" aggregate the owner has opened.
    void WriteCardBody(xmlBldr& builder) const;

    static std::span<const Field<CreditCard>> Fields();

    // A card that is not New becomes Dirty at any set, also of the same value.
    template <class V, class A>
    void Change(V& field, A&& value) {
        if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
        field = std::forward<A>(value);
    }

    std::string auth_code_;
    std::string card_number_;
    std::int16_t expiration_month_ = 0;
    std::int16_t expiration_year_ = 0;
    std::string name_on_card_;
    std::string address_;
    std::string postal_code_;
    ywEnumObjectState state_ = ywObjectStateNew;
};

}  // namespace quadrel

// The customer's credit card: its field table, parser and writer.
#include "library/names/CreditCard.h"

namespace quadrel {

// One field table serves the card in both directions: the parser clears and fills the members its
// rows name, and the writer sends the same rows in an add body. Parsing goes past the public
// setters and ends Clean, while any setter marks a card that is not New as Dirty.
std::span<const Field<CreditCard>> CreditCard::Fields() {
    // The expiration parts are written only when set; the texts always.
    static constexpr Field<CreditCard> kRows[] = {
        {"CreditCardNumber", &CreditCard::card_number_, kParse | kAdd},
        {"ExpirationMonth", &CreditCard::expiration_month_, kParse | kAdd, WriteWhen::NotEmpty},
        {"ExpirationYear", &CreditCard::expiration_year_, kParse | kAdd, WriteWhen::NotEmpty},
        {"NameOnCard", &CreditCard::name_on_card_, kParse | kAdd},
        {"CreditCardAddress", &CreditCard::address_, kParse | kAdd},
        {"CreditCardPostalCode", &CreditCard::postal_code_, kParse | kAdd},
    };
    return kRows;
}

// The customer's writer leaves out a card for which this holds, so an authorisation code alone
// sends nothing.
bool CreditCard::IsEmpty() const noexcept {
    return card_number_.empty() && name_on_card_.empty() && address_.empty() && postal_code_.empty() &&
           expiration_month_ == 0 && expiration_year_ == 0;
}

void CreditCard::ParseCardInfo(platform::XmlNode node) {
    // Built once, at the first parse, and shared by all cards.
    static const FieldIndex index(Fields());
    ClearParsedFields(*this, Fields());
    ParseFields(*this, Fields(), index, node, "Address");
    state_ = ywObjectStateClean;
}

void CreditCard::ParseNone() {
    ClearParsedFields(*this, Fields());
    state_ = ywObjectStateClean;
}

void CreditCard::WriteCardBody(xmlBldr& builder) const { WriteFields(*this, Fields(), builder, kAdd); }

}  // namespace quadrel

// An address aggregate as a row of a field table.
//
// A transaction's (or a list entry's) addresses sit among its plain fields
// in qbXML order, so they are rows of its field table too:
//
//   {"BillAddress", &kAddressField<Invoice, &Invoice::bill_to_>, kRecord | kAdd | kMod},
//
// The row parses the aggregate with ParseAddress and writes it always
// opened and closed: five address lines in add and record bodies, four in
// modify bodies, where QuickBooks takes no fifth. Forms whose requests
// carry four lines in both bodies (estimates, sales orders) use
// kFourLineAddressField, which can also start at a qbXML version (an
// estimate's ship-to address, from 7.0); its record body keeps five.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/Address.h"

namespace quadrel {

namespace detail {

// What the address rows of the field tables (here and in NameRecord.h) do
// with the address an owner holds (a shared address, or an OwnedAddress).
struct AddressRows {
    template <class Holder>
    static void Parse(const Holder& address, platform::XmlNode node) {
        address->ParseAddress(node);
    }
    template <class Holder>
    static void ParseNone(const Holder& address) {
        address->ParseNone();
    }
    template <class Holder>
    static void Write(const Holder& address, xmlBldr& builder, bool with_fifth_line) {
        address->WriteAddressBody(builder, with_fifth_line);
    }
};

}  // namespace detail

// A record read without the aggregate: its address empties. An address
// made on first use (OwnedAddress) and not made yet is left unmade: most
// records carry no address, and it reads empty when made.
template <class T, auto Member>
void ParseNoAddress(T& object) {
    if constexpr (requires { (object.*Member).ParseNone(); }) {
        (object.*Member).ParseNone();
    } else {
        detail::AddressRows::ParseNone(object.*Member);
    }
}

// Member: the address member of T or of one of its bases. A re-read of a
// record without the aggregate empties the address. FifthLineInRecord
// false: the record body holds four lines too (a purchase order's).
template <class T, auto Member, bool FifthLineInRecord = true>
inline constexpr FieldCodec<T> kAddressField{
    [](T& object, platform::XmlNode child) { detail::AddressRows::Parse(object.*Member, child); },
    [](const T& object, xmlBldr& builder, std::string_view element, Body body) {
        builder.OpenAggregateOnly(element);
        detail::AddressRows::Write(object.*Member, builder, body == kAdd || (body == kRet && FifthLineInRecord));
        builder.EndAggregate(element);
    },
    &ParseNoAddress<T, Member>,
};

// FromVersion: the first qbXML version whose requests carry the aggregate.
template <class T, auto Member, std::int64_t FromVersion = 0>
inline constexpr FieldCodec<T> kFourLineAddressField{
    [](T& object, platform::XmlNode child) { detail::AddressRows::Parse(object.*Member, child); },
    [](const T& object, xmlBldr& builder, std::string_view element, Body body) {
        if (body != kRet && builder.GateVersion() < Amount::FromWhole(FromVersion)) return;
        builder.OpenAggregateOnly(element);
        detail::AddressRows::Write(object.*Member, builder, body == kRet);
        builder.EndAggregate(element);
    },
    &ParseNoAddress<T, Member>,
};

}  // namespace quadrel

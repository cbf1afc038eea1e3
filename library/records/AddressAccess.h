// The library's way to the internal members of an address: what its
// owners (names, sites, the company, transactions) set, parse, write and
// check. Not installed: a client reads and sets an address through its
// public members.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "library/records/Address.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

class AddressAccess {
public:
    static void SetOwnerType(Address& a, std::int32_t object_type) noexcept { a.SetOwnerType(object_type); }
    static std::int32_t OwnerType(const Address& a) noexcept { return a.OwnerType(); }
    static void SetListOwned(Address& a, bool flag) noexcept { a.SetListOwned(flag); }
    static bool ListOwned(const Address& a) noexcept { return a.ListOwned(); }
    static void SetObjectState(Address& a, ywEnumObjectState state) noexcept { a.SetObjectState(state); }
    static void ParseAddress(Address& a, platform::XmlNode node) { a.ParseAddress(node); }
    static void ParseNone(Address& a) { a.ParseNone(); }
    static void WriteAddressBody(Address& a, xmlBldr& builder, bool with_fifth_line) {
        a.WriteAddressBody(builder, with_fifth_line);
    }
    static bool ValidateInto(Address& a, std::string_view label, yxErrors& owner_errors) {
        return a.ValidateInto(label, owner_errors);
    }
};

}  // namespace quadrel

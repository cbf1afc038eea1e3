// The ship method list: the company's shipping methods, a flat name list
// whose entries carry a name and an active flag. Ship methods are added,
// queried and deleted, never modified; sales and purchase transactions
// point at them through their ShipMethodRef (list type 9).
#pragma once

#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class ShipMethod final : public ListObject<ShipMethod> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "ShipMethod",
        .class_name = "ShipMethod",
        .collection_context = "ShipMethod",
        .object_context = "ShipMethod",
        .mirror_table = "ShipMethod",
        .registry_key = "ShipMethod",
        .object_type = ywObjectTypeShipMethod,
        .list_type = ywListShipMethods,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::GuardNewOnly,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not supported",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<ShipMethod>> Fields();
};

class ShipMethods final : public ListCollection<ShipMethod> {};

}  // namespace quadrel

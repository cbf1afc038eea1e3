// The customer message list: the messages sales transactions print for
// their customer (CustomerMsgRef, list type 20), a flat list of names of up
// to 101 characters. Its qbXML kind is "CustomerMsg"; the company root files
// it under "CustomerMessage". Where it departs from the ship method list: a
// public Name setter, an add body that leaves out an empty name, and Add
// empties the collection's errors first.
#pragma once

#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class CustomerMessage final : public ListObject<CustomerMessage> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "CustomerMsg",
        .class_name = "CustomerMsg",
        .collection_context = "CustomerMsg",
        .object_context = "CustomerMessage",
        .mirror_table = "CustomerMsg",
        .registry_key = "CustomerMessage",
        .object_type = ywObjectTypeCustomerMsg,
        .list_type = ywListCustomerMessages,
        .shape = ListShape::Flat,
        .name_limit = 101,
        .name_too_long = ErrorId::CustomerMsgTooLong,
        .setters = SetterRule::GuardNewOnly,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
        .add_clears_errors = true,
    };
    static std::span<const Field<CustomerMessage>> Fields();

    // The name of a message not yet added; qbXML has no modify of a customer
    // message, so a stored one refuses a new name (0x800403EA) and keeps its
    // own.
    void SetName(std::string name) override { ListObjectBase::SetName(std::move(name)); }
};

class CustomerMessages final : public ListCollection<CustomerMessage> {};

}  // namespace quadrel

// The payment method list: the company's payment methods (cash, check,
// card kinds), a flat name list built as the ship method list is. Received
// payments, sales receipts, deposit lines, payment items and a customer's
// preferred payment method point at them (list type 11).
#pragma once

#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class PaymentMethod final : public ListObject<PaymentMethod> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "PaymentMethod",
        .class_name = "PaymentMethod",
        .collection_context = "PaymentMethod",
        .object_context = "PaymentMethod",
        .mirror_table = "PaymentMethod",
        .registry_key = "PaymentMethod",
        .object_type = ywObjectTypePaymentMethod,
        .list_type = ywListPaymentMethods,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::GuardNewOnly,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not supported",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<PaymentMethod>> Fields();
};

class PaymentMethods final : public ListCollection<PaymentMethod> {};

}  // namespace quadrel

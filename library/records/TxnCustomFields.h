// The custom fields of one transaction.
//
// A transaction keeps two sets of values, each made on first use: its
// public custom fields (owner id "0", on invoices, sales receipts, credit
// memos, estimates, sales orders and purchase orders) and the values of the
// application's own fields (owner id the one the session registered). The
// parse files a "DataExtRet" element under one or the other by its owner
// id; after a commit the owner's class saves the changed values with the
// transaction's TxnID, its item lines' values with their TxnLineID.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "library/framework/Boxed.h"
#include "library/records/DataExtension.h"
#include "library/records/ItemLines.h"

namespace quadrel {

class TxnCustomFields {
public:
    explicit TxnCustomFields(std::int32_t owner_type) : owner_type_(owner_type) {}

    // Told owner id "0" and the owner type at every get.
    std::shared_ptr<DataExtensions> CustomFields();
    // Told the owner type and the session's registered owner id at every get.
    std::shared_ptr<DataExtensions> ApplicationFields();

    // Stores the changed public values of transaction `txn_id`, then, line
    // by line, those of each item line (told the owner type again) under
    // its TxnLineID; the number of errors those commits recorded.
    std::int32_t CommitCustomFields(std::string_view txn_id, const txnItemLines* item_lines);
    // Stores the changed application values; the number of errors that
    // commit recorded.
    std::int32_t CommitApplicationFields(std::string_view txn_id);
    // The save after a commit: the public values of the transaction and
    // its lines, then the application's; true when a commit recorded
    // errors.
    bool Save(std::string_view txn_id, const txnItemLines* item_lines);

private:
    // Both sets are made on first use; a loaded transaction whose custom
    // fields nobody reads keeps one pointer for them.
    struct Values {
        std::shared_ptr<DataExtensions> custom;
        std::shared_ptr<DataExtensions> application;
    };
    std::int32_t owner_type_;
    Boxed<Values> values_;
};

}  // namespace quadrel

// The qbXML versions of the requests that change what QuickBooks holds.
//
// QuickBooks' parser refuses a whole message set that holds a request its
// qbXML version does not have, so the library never sends one: every add
// and modify it writes, and every type its list deletes, transaction
// deletes and voids name, is looked up in one table (RequestVersions.def)
// of the first qbXML version that has it, and refused before anything is
// sent while the session (or a builder's own route) speaks an older one. A
// type the table does not hold, no version has; so is an add or modify the
// table does not hold of a kind it holds others of (a card bill payment's
// modify). The table knows every kind of qbXML the library declares (a test
// walks them); an add or modify of a kind it knows nothing of at all is no
// request of qbXML's, and passes unjudged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/framework/Amount.h"

namespace quadrel {

// What a row names.
enum class WriteForm : std::uint8_t {
    Request,     // an add or modify request element ("CreditMemoModRq")
    ListDelete,  // a ListDelType of ListDelRq
    TxnDelete,   // a TxnDelType of TxnDelRq
    TxnVoid,     // a TxnVoidType of TxnVoidRq
};

struct WriteRequestVersion {
    WriteForm form;
    std::string_view name;
    Amount first;  // the first qbXML version that has it
};

// Every row of the table, in its order.
std::span<const WriteRequestVersion> WriteRequestVersions();

// The first qbXML version that has `name` in `form`; none when no version has.
std::optional<Amount> FirstVersionOf(WriteForm form, std::string_view name);

// The version as qbXML writes it: "2.1", "13.0".
std::string QbxmlVersionText(Amount version);

// Raises 0x800403ED ("The version of QuickBooks you are running does not
// support this feature.", the request and the versions named) when
// `version` is below the first version of `name`, or no version has it.
// An add or modify ("...AddRq", "...ModRq") of a kind the table holds no
// row of passes.
void RequireWriteRequest(WriteForm form, std::string_view name, Amount version);

}  // namespace quadrel

// Where a line's tax code travels.
//
// A line of a non-US edition has a TaxCodeRef up to qbXML 5.0 (and in the
// library's own records); from 6.0 no edition's line has one: the line's
// tax code is its sales tax code there (SalesTaxCodeRef), and setting
// either sets both (item lines and expense lines alike).
#pragma once

#include "library/framework/Amount.h"
#include "library/framework/SessionState.h"

namespace quadrel {

inline bool LineTaxCodeIsSalesTaxCode(Amount version) noexcept {
    return Session().IsNonUS && version >= Amount::FromWhole(6);
}

}  // namespace quadrel

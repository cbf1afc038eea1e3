// Helpers that the parsers and request writers of almost every class share.
//
// Decoding of the entity references in commit status texts, the reader of
// custom-field values in a response, the test that tells transaction object
// types from list object types, and the writer of the tax-included flag.
// They hold no state. The unknown-field hook (IgnoreUnknownField) and the
// flag and number readers live with the list engine (ListEngine.h); the key
// rule of the catalogue (StripSpaces) with the catalogue (Catalogue.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;
class yxDataExtOwner;

// One left-to-right pass replacing &amp; &lt; &gt; &quot; &apos; and &#64;
// by their characters; text produced by a replacement is not scanned again,
// and an ampersand that begins none of the six is copied.
std::string XmlUnescape(std::string_view text);
// XmlUnescape of every element, in place.
void XmlUnescapeArray(std::span<std::string> texts);

// Fills one custom-field value of `owner` from a "DataExtRet" element:
// "OwnerID" "0" (or none) picks the public custom fields, any other id the
// application's fields (for the company root, its CompanyApplicationFields);
// "DataExtValue" then loads the value named by "DataExtName".
void ReadDataExtRet(yxDataExtOwner& owner, platform::XmlNode node);

// For a re-read of a record into `owner` (an object that already holds
// custom-field values): the values of a request that asked for them are
// replaced whole, so both sets are emptied before the record is read
// (ClearDataExtValues); a request that may not have asked for them
// (FromDom) replaces only the sets the record carries values of
// (ClearDataExtValuesIn), and the others stay as they were.
void ClearDataExtValues(yxDataExtOwner& owner);
void ClearDataExtValuesIn(yxDataExtOwner& owner, platform::XmlNode record);
// True when a value of either set holds a change not yet saved.
bool DataExtValuesChanged(yxDataExtOwner& owner);

// True for the 17 object types of transactions that take the "Txn" form of
// data-event subscriptions.
bool IsTxnObjectType(std::int32_t object_type) noexcept;

// "AmountIncludesVAT" below qbXML 6.0, "IsTaxIncluded" from 6.0, with "1" or
// "0".
void WriteIsTaxIncluded(xmlBldr& builder, bool flag);

}  // namespace quadrel

// Checking a request or a stored record against its qbXML definition, and
// writing a record in the form its definition gives.
//
// A request is checked as QuickBooks reads it. Its structure decides
// whether the message set is parsed at all: every element known where it
// stands, in the order of the definition, the required ones present, one
// alternative of each choice, enumeration values among those listed,
// attributes declared, nothing newer than the message's qbXML version.
// Its values are converted next (booleans "true"/"false" or "1"/"0", dates,
// date-times or dates alone, amounts, numbers, ids, time intervals, texts
// within their maximum length); the first value that fails gives the
// request's status, naming the field.
//
// A stored record is held to the form QuickBooks answers in: booleans
// "true" or "false" and amounts with two decimals.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>

#include "sandbox/MessageDefinitions.h"
#include "sandbox/Status.h"

namespace qbsandbox {

struct CheckResult {
    std::string fault;             // what breaks the structure; empty when nothing does
    std::optional<Status> status;  // the first value that does not convert
    bool Refused() const noexcept { return !fault.empty(); }
};

enum class CheckOf {
    Request,  // values as a request may send them
    Record,   // values in QuickBooks' own form; the company file's own attributes allowed
};

// Checks `element` (named as `definition`) and everything under it.
// `version` is the message's qbXML version number (or the host's for a
// record).
CheckResult CheckElement(const ElementDefinition& definition, pugi::xml_node element, double version,
                         CheckOf what = CheckOf::Request);

// Rewrites a record as QuickBooks writes it: children in the order of the
// definition (request-only elements the definition lacks are dropped),
// booleans as "true"/"false", amounts with two decimals rounded half away
// from zero.
void WriteInForm(const ElementDefinition& definition, pugi::xml_node record);

// An amount text with two decimals, rounded half away from zero ("1.005"
// gives "1.01", "-2" gives "-2.00"); the text as it stands when it is not
// a decimal number.
std::string TwoDecimals(std::string_view amount);

}  // namespace qbsandbox

// Status codes and messages as QuickBooks writes them.
#include "sandbox/Status.h"

namespace qbsandbox {

std::string_view Status::Severity() const noexcept {
    if (!severity.empty()) return severity;
    if (code < 500) return "Info";
    if (code < 1000) return "Warn";
    return "Error";
}

namespace status {
namespace {
// Appended rather than "\"" + std::string(...): GCC 12 at -O3 warns falsely
// (-Wrestrict) about the latter.
std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}
}  // namespace

Status Ok() { return {0, "Status OK"}; }

Status NoMatch() { return {1, "A query request did not find a matching object in QuickBooks"}; }

Status NotFoundInList(std::string_view what) {
    return {500, "The query request has not been fully completed. There was a required element (" +
                     Quoted(what) + ") that could not be found in QuickBooks."};
}

Status InvalidObjectId(std::string_view id, std::string_view field) {
    return {3000, "The given object ID " + Quoted(id) + " in the field " + Quoted(field) +
                      " is invalid."};
}

Status InvalidBoolean(std::string_view value, std::string_view field) {
    return {3010, "There was an error when converting the boolean value " + Quoted(value) +
                      " in the field " + Quoted(field) + "."};
}

Status InvalidDate(std::string_view value, std::string_view field) {
    return {3020, "There was an error when converting the date value " + Quoted(value) +
                      " in the field " + Quoted(field) + "."};
}

Status InvalidTimeInterval(std::string_view value, std::string_view field) {
    return {3035, "There was an error when converting the time interval value " + Quoted(value) +
                      " in the field " + Quoted(field) + "."};
}

// QuickBooks ends this one with a blank after the full stop.
Status InvalidAmount(std::string_view value, std::string_view field) {
    return {3040, "There was an error when converting the amount " + Quoted(value) + " in the field " +
                      Quoted(field) + ". "};
}

Status InvalidNumber(std::string_view value, std::string_view field) {
    return {3050, "There was an error when converting the number " + Quoted(value) + " in the field " +
                      Quoted(field) + "."};
}

Status StringTooLong(std::string_view value, std::string_view field) {
    return {3070, "The string " + Quoted(value) + " in the field " + Quoted(field) + " is too long."};
}

Status NameInUse(std::string_view name) {
    return {3100, "The name " + Quoted(name) + " of the list element is already in use."};
}

Status ObjectNotFound(std::string_view id) {
    return {3120, "Object " + Quoted(id) + " specified in the request cannot be found."};
}

Status InvalidReference(std::string_view targetKind, std::string_view name,
                        std::string_view ownerKind) {
    return {3140, "There is an invalid reference to QuickBooks " + std::string(targetKind) + " " +
                      Quoted(name) + " in the " + std::string(ownerKind) +
                      ". QuickBooks error message: Invalid argument.  The specified record does "
                      "not exist in the list."};
}

Status ModifyFailed(std::string_view kind, std::string_view element, std::string_view reason) {
    return {3170, "There was an error when modifying a " + std::string(kind) +
                      " list, element " + Quoted(element) +
                      ". QuickBooks error message: " + std::string(reason)};
}

Status SaveFailed(std::string_view list, std::string_view element, std::string_view reason) {
    return {3180, "There was an error when saving a " + std::string(list) + " list, element " +
                      Quoted(element) + ". QuickBooks error message: " + std::string(reason)};
}

// QuickBooks ends this one with a blank after the full stop.
Status EditSequenceOutOfDate(std::string_view sequence) {
    return {3200, "The provided edit sequence " + Quoted(sequence) + " is out-of-date. "};
}

Status InvalidValue(std::string_view field, std::string_view value) {
    return {3210, "The " + Quoted(field) + " field has an invalid value " + Quoted(value) + "."};
}

// QuickBooks puts two blanks before its own message here, and answers the
// refusal as information: its answer to a payment of more than is due says
// statusSeverity "Info" and holds no record.
Status InvalidValue(std::string_view field, std::string_view value, std::string_view reason) {
    Status invalid = InvalidValue(field, value);
    invalid.message += "  QuickBooks error message: ";
    invalid.message += reason;
    invalid.severity = "Info";
    return invalid;
}

Status NotSupportedByVersion() {
    return {3250, "This feature is not enabled or not available in this version of QuickBooks."};
}

}  // namespace status
}  // namespace qbsandbox

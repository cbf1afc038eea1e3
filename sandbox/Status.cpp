// Status codes and messages as QuickBooks writes them.
#include "sandbox/Status.h"

#include <initializer_list>
#include <iterator>

namespace qbsandbox {

std::string_view Status::Severity() const noexcept {
    if (!severity.empty()) return severity;
    if (code < 500) return "Info";
    if (code < 1000) return "Warn";
    return "Error";
}

namespace status {
namespace {

// The messages QuickBooks answers, one row each: the code and the text, in
// which each "{}" stands for the next value, in order. QuickBooks puts two
// blanks after a full stop that ends its own sentence before another ("...
// in the SalesOrder.  QuickBooks error message: Invalid argument.  The
// specified record ..."), one where the sentences are one message ("... not
// been fully completed. There was ..."), and it ends some messages with a
// blank (3040, 3200).
enum class Text {
    Ok,
    NoMatch,
    NotFoundInList,
    InvalidObjectId,
    InvalidBoolean,
    InvalidDate,
    InvalidTimeInterval,
    InvalidAmount,
    InvalidNumber,
    StringTooLong,
    NameInUse,
    ObjectNotFound,
    QueriedIdNotFound,
    InvalidReference,
    InvalidLineReference,
    ModifyFailed,
    SaveFailed,
    EditSequenceOutOfDate,
    InvalidValue,
    InvalidValueBecause,
    NotSupportedByVersion,
};

struct TextRow {
    Text text;
    int code;
    std::string_view form;
};

constexpr std::string_view kNoRecord = "Invalid argument.  The specified record does not exist in the list.";

constexpr TextRow kTexts[] = {
    {Text::Ok, 0, "Status OK"},
    {Text::NoMatch, 1, "A query request did not find a matching object in QuickBooks"},
    {Text::NotFoundInList, 500,
     "The query request has not been fully completed. There was a required element (\"{}\") that could not be "
     "found in QuickBooks."},
    {Text::InvalidObjectId, 3000, "The given object ID \"{}\" in the field \"{}\" is invalid."},
    {Text::InvalidBoolean, 3010, "There was an error when converting the boolean value \"{}\" in the field \"{}\"."},
    {Text::InvalidDate, 3020, "There was an error when converting the date value \"{}\" in the field \"{}\"."},
    {Text::InvalidTimeInterval, 3035,
     "There was an error when converting the time interval value \"{}\" in the field \"{}\"."},
    {Text::InvalidAmount, 3040, "There was an error when converting the amount \"{}\" in the field \"{}\". "},
    {Text::InvalidNumber, 3050, "There was an error when converting the number \"{}\" in the field \"{}\"."},
    {Text::StringTooLong, 3070, "The string \"{}\" in the field \"{}\" is too long."},
    {Text::NameInUse, 3100, "The name \"{}\" of the list element is already in use."},
    {Text::ObjectNotFound, 3120, "Object \"{}\" specified in the request cannot be found."},
    {Text::QueriedIdNotFound, 3120, "Object \"{}\" specified in the request cannot be found.  QuickBooks error message: {}"},
    {Text::InvalidReference, 3140,
     "There is an invalid reference to QuickBooks {} \"{}\" in the {}.  QuickBooks error message: {}"},
    {Text::InvalidLineReference, 3140,
     "There is an invalid reference to QuickBooks {} \"{}\" in the {} line.  QuickBooks error message: {}"},
    {Text::ModifyFailed, 3170, "There was an error when modifying a {} list, element \"{}\".  QuickBooks error message: {}"},
    {Text::SaveFailed, 3180, "There was an error when saving a {} list, element \"{}\".  QuickBooks error message: {}"},
    {Text::EditSequenceOutOfDate, 3200, "The provided edit sequence \"{}\" is out-of-date. "},
    {Text::InvalidValue, 3210, "The \"{}\" field has an invalid value \"{}\"."},
    {Text::InvalidValueBecause, 3210, "The \"{}\" field has an invalid value \"{}\".  QuickBooks error message: {}"},
    {Text::NotSupportedByVersion, 3250, "This feature is not enabled or not available in this version of QuickBooks."},
};

constexpr bool RowsInOrder() {
    for (std::size_t at = 0; at < std::size(kTexts); ++at) {
        if (kTexts[at].text != static_cast<Text>(at)) return false;
    }
    return true;
}
static_assert(RowsInOrder(), "a row of kTexts for each Text, in its order");

// The status of `text` with `values` put in its places, in order.
Status Make(Text text, std::initializer_list<std::string_view> values) {
    const TextRow& row = kTexts[static_cast<std::size_t>(text)];
    Status made{row.code, {}};
    std::string& message = made.message;
    std::size_t size = row.form.size();
    for (std::string_view value : values) size += value.size();
    message.reserve(size);
    const auto* next = values.begin();
    for (std::size_t at = 0; at < row.form.size(); ++at) {
        if (row.form.compare(at, 2, "{}") == 0 && next != values.end()) {
            message += *next++;
            ++at;
        } else {
            message += row.form[at];
        }
    }
    return made;
}

}  // namespace

Status Ok() { return Make(Text::Ok, {}); }

Status NoMatch() { return Make(Text::NoMatch, {}); }

Status NotFoundInList(std::string_view what) { return Make(Text::NotFoundInList, {what}); }

Status InvalidObjectId(std::string_view id, std::string_view field) {
    return Make(Text::InvalidObjectId, {id, field});
}

Status InvalidBoolean(std::string_view value, std::string_view field) {
    return Make(Text::InvalidBoolean, {value, field});
}

Status InvalidDate(std::string_view value, std::string_view field) { return Make(Text::InvalidDate, {value, field}); }

Status InvalidTimeInterval(std::string_view value, std::string_view field) {
    return Make(Text::InvalidTimeInterval, {value, field});
}

Status InvalidAmount(std::string_view value, std::string_view field) {
    return Make(Text::InvalidAmount, {value, field});
}

Status InvalidNumber(std::string_view value, std::string_view field) {
    return Make(Text::InvalidNumber, {value, field});
}

Status StringTooLong(std::string_view value, std::string_view field) {
    return Make(Text::StringTooLong, {value, field});
}

Status NameInUse(std::string_view name) { return Make(Text::NameInUse, {name}); }

Status ObjectNotFound(std::string_view id) { return Make(Text::ObjectNotFound, {id}); }

Status QueriedIdNotFound(std::string_view id) { return Make(Text::QueriedIdNotFound, {id, kNoRecord}); }

Status InvalidReference(std::string_view targetKind, std::string_view name, std::string_view ownerKind) {
    return Make(Text::InvalidReference, {targetKind, name, ownerKind, kNoRecord});
}

Status InvalidLineReference(std::string_view targetKind, std::string_view name, std::string_view ownerKind) {
    return Make(Text::InvalidLineReference, {targetKind, name, ownerKind, kNoRecord});
}

Status ModifyFailed(std::string_view kind, std::string_view element, std::string_view reason) {
    return Make(Text::ModifyFailed, {kind, element, reason});
}

Status SaveFailed(std::string_view list, std::string_view element, std::string_view reason) {
    return Make(Text::SaveFailed, {list, element, reason});
}

Status EditSequenceOutOfDate(std::string_view sequence) { return Make(Text::EditSequenceOutOfDate, {sequence}); }

Status InvalidValue(std::string_view field, std::string_view value) {
    return Make(Text::InvalidValue, {field, value});
}

// QuickBooks answers this refusal as information: its answer to a payment
// of more than is due says statusSeverity "Info" and holds no record.
Status InvalidValue(std::string_view field, std::string_view value, std::string_view reason) {
    Status invalid = Make(Text::InvalidValueBecause, {field, value, reason});
    invalid.severity = "Info";
    return invalid;
}

Status NotSupportedByVersion() { return Make(Text::NotSupportedByVersion, {}); }

}  // namespace status
}  // namespace qbsandbox

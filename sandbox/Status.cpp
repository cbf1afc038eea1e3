// Status codes and messages as QuickBooks writes them.
#include "sandbox/Status.h"

#include <initializer_list>
#include <iterator>

#include "platform/requestprocessor/StatusCodes.h"

namespace qbsandbox {

std::string_view Status::Severity() const noexcept {
    if (!severity.empty()) return severity;
    if (code < platform::qb_status::kFirstWarning) return "Info";
    if (code < platform::qb_status::kFirstError) return "Warn";
    return "Error";
}

namespace status {
namespace {

namespace qb_status = platform::qb_status;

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
    InternalError,
};

struct TextRow {
    Text text;
    int code;
    std::string_view form;
};

constexpr std::string_view kNoRecord = "Invalid argument.  The specified record does not exist in the list.";

constexpr TextRow kTexts[] = {
    {Text::Ok, qb_status::kOk, "Status OK"},
    {Text::NoMatch, qb_status::kNoMatch, "A query request did not find a matching object in QuickBooks"},
    {Text::NotFoundInList, qb_status::kNotFoundInList,
     "The query request has not been fully completed. There was a required element (\"{}\") that could not be "
     "found in QuickBooks."},
    {Text::InvalidObjectId, qb_status::kInvalidObjectId, "The given object ID \"{}\" in the field \"{}\" is invalid."},
    {Text::InvalidBoolean, qb_status::kInvalidBoolean,
     "There was an error when converting the boolean value \"{}\" in the field \"{}\"."},
    {Text::InvalidDate, qb_status::kInvalidDate,
     "There was an error when converting the date value \"{}\" in the field \"{}\"."},
    {Text::InvalidTimeInterval, qb_status::kInvalidTimeInterval,
     "There was an error when converting the time interval value \"{}\" in the field \"{}\"."},
    {Text::InvalidAmount, qb_status::kInvalidAmount,
     "There was an error when converting the amount \"{}\" in the field \"{}\". "},
    {Text::InvalidNumber, qb_status::kInvalidNumber,
     "There was an error when converting the number \"{}\" in the field \"{}\"."},
    {Text::StringTooLong, qb_status::kStringTooLong, "The string \"{}\" in the field \"{}\" is too long."},
    {Text::NameInUse, qb_status::kNameInUse, "The name \"{}\" of the list element is already in use."},
    {Text::ObjectNotFound, qb_status::kObjectNotFound, "Object \"{}\" specified in the request cannot be found."},
    {Text::QueriedIdNotFound, qb_status::kObjectNotFound,
     "Object \"{}\" specified in the request cannot be found.  QuickBooks error message: {}"},
    {Text::InvalidReference, qb_status::kInvalidReference,
     "There is an invalid reference to QuickBooks {} \"{}\" in the {}.  QuickBooks error message: {}"},
    {Text::InvalidLineReference, qb_status::kInvalidReference,
     "There is an invalid reference to QuickBooks {} \"{}\" in the {} line.  QuickBooks error message: {}"},
    {Text::ModifyFailed, qb_status::kModifyFailed,
     "There was an error when modifying a {} list, element \"{}\".  QuickBooks error message: {}"},
    {Text::SaveFailed, qb_status::kSaveFailed,
     "There was an error when saving a {} list, element \"{}\".  QuickBooks error message: {}"},
    {Text::EditSequenceOutOfDate, qb_status::kEditSequenceOutOfDate,
     "The provided edit sequence \"{}\" is out-of-date. "},
    {Text::InvalidValue, qb_status::kInvalidValue, "The \"{}\" field has an invalid value \"{}\"."},
    {Text::InvalidValueBecause, qb_status::kInvalidValue,
     "The \"{}\" field has an invalid value \"{}\".  QuickBooks error message: {}"},
    {Text::NotSupportedByVersion, qb_status::kNotSupportedByVersion,
     "This feature is not enabled or not available in this version of QuickBooks."},
    {Text::InternalError, qb_status::kInternalError, "There has been an internal error when processing the request."},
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

Status InternalError() { return Make(Text::InternalError, {}); }

}  // namespace status
}  // namespace qbsandbox

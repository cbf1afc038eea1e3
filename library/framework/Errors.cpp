// The error table's helpers, the error list and the raise helpers.
#include "library/framework/Errors.h"

#include <utility>

#include "library/framework/SessionState.h"

namespace quadrel {

// --- The error table ------------------------------------------------------

std::string ErrorText(ErrorId id, std::string_view name) {
    std::string text(ErrorDetails(id).text);
    // Only the first placeholder is filled; a text without one comes back unchanged and `name`
    // goes unused. The name is inserted as it stands, with no quoting.
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

Error MakeError(ErrorId id) {
    const auto& row = ErrorDetails(id);
    // The text is copied raw, so a "{}" in it stays as it is; ErrorText is the helper that fills
    // one in.
    return Error(row.number, std::string(row.where), std::string(row.text));
}

Error MakeError(ErrorId id, std::string source) {
    return Error(ErrorNumber(id), std::move(source), std::string(ErrorDetails(id).text));
}

Error MakeError(ErrorId id, std::string source, std::string description) {
    return Error(ErrorNumber(id), std::move(source), std::move(description));
}

void Raise(ErrorId id) { throw MakeError(id); }
void Raise(ErrorId id, std::string source) { throw MakeError(id, std::move(source)); }
void Raise(ErrorId id, std::string source, std::string description) {
    throw MakeError(id, std::move(source), std::move(description));
}

Error TypeMismatch(std::string_view what) {
    return Error(platform_errors::kTypeMismatch, "Quadrel",
                 "Type mismatch: \"" + std::string(what) + "\" cannot be converted");
}

Error Overflow(std::string_view what) {
    return Error(platform_errors::kOverflow, "Quadrel",
                 "Overflow: \"" + std::string(what) + "\" is out of range");
}

// --- The error list -------------------------------------------------------

namespace detail {
std::shared_ptr<yxError> NewErrorEntry(std::string key, std::uint32_t number, std::string field,
                                       std::string description) {
    // Plain `new` is needed because the constructor is private: this function is a friend of
    // yxError, while std::make_shared would construct the entry from library code that is not.
    std::shared_ptr<yxError> entry(new yxError());
    entry->SetKey(std::move(key));
    entry->SetNumber(number);
    entry->SetField(std::move(field));
    entry->SetDescription(std::move(description));
    return entry;
}
}  // namespace detail

yxErrors::Entry yxErrors::Add(std::uint32_t number, std::string field, std::string description) {
    // The empty key files the entry by position alone, so adding the same error twice gives two
    // entries.
    return entries_.Add(detail::NewErrorEntry({}, number, std::move(field), std::move(description)));
}

yxErrors::Entry yxErrors::Add(ErrorId id) {
    const auto& row = ErrorDetails(id);
    // The column that MakeError uses as an error's source serves here as the entry's field.
    return Add(row.number, std::string(row.where), std::string(row.text));
}

yxErrors::Entry yxErrors::Add(ErrorId id, std::string field) {
    return Add(ErrorNumber(id), std::move(field), std::string(ErrorDetails(id).text));
}

yxErrors::Entry yxErrors::AddNotFound(ErrorId id, std::string field, std::string_view missing) {
    Entry entry = detail::NewErrorEntry({}, ErrorNumber(id), std::move(field), std::string(ErrorDetails(id).text));
    entry->SetDetail(std::string(missing));
    return entries_.Add(std::move(entry));
}

long yxErrors::AddObject(Entry entry) {
    // The key is copied before `entry` is moved from; reading it within the call would depend on
    // the order in which the arguments are evaluated.
    const std::string key = entry->CollectionKey();
    entries_.Add(std::move(entry), key);
    return entries_.Count();
}

// --- Raise helpers --------------------------------------------------------

void RaiseLibraryError(std::string_view context, std::string_view text) {
    Raise(ErrorId::LibraryError, "Quadrel: " + std::string(context), std::string(text));
}

void RequireQbxmlVersion(std::int16_t min_version) {
    // The minimum itself passes: with `min_version` 4, a session at 3.0 raises and one at 4.0 does
    // not.
    if (Session().SessionVersion < Amount::FromWhole(min_version)) Raise(ErrorId::VersionNotSupported);
}

void RaiseOptionNotTaken(std::string source, std::string_view option, std::string_view request) {
    std::string text(option);
    text.append(" cannot be sent: QuickBooks' ").append(request);
    // Without a version text the phrase is left out, and the sentence still reads on to "has no
    // place for it".
    if (!Session().VersionText.empty()) text.append(" of qbXML ").append(Session().VersionText);
    text.append(" has no place for it");
    Raise(ErrorId::OptionNotTaken, std::move(source), std::move(text));
}

void CheckModVersion(std::int16_t min_version, ywEnumObjectState& state) {
    const bool reached = Session().SessionVersion >= Amount::FromWhole(min_version);
    switch (state) {
        case ywObjectStateClean:
            // The check comes before the assignment below, so a refused change leaves the object
            // Clean.
            if (!reached) Raise(ErrorId::VersionNotSupported);
            state = ywObjectStateDirty;
            break;
        case ywObjectStateDirty:
            if (!reached) Raise(ErrorId::VersionNotSupported);
            break;
        // A New object gets here and passes even when the version is too low, since `reached` is
        // not consulted.
        default:
            break;
    }
}

void RequirePersonalDataAccess() {
    const auto& s = Session();
    // Both conditions must hold: below 2.0 the permission flag is ignored, and from 2.0 on a
    // cleared flag raises.
    if (s.SessionVersion >= Amount::FromWhole(2) && !s.PersonalDataAllowed) Raise(ErrorId::PersonalDataDenied);
}

void RequireNonUS(bool non_us_only) {
    if (non_us_only && !Session().IsNonUS) Raise(ErrorId::NonUSOnly);
}

}  // namespace quadrel

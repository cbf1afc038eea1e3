// The grid helpers of an item line: a client shows and edits a line as a
// row of ten columns without knowing the item rules. Texts use fixed forms
// (comma thousands, point decimals, mm/dd/yyyy), whatever the region.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "library/engine/ListRefs.h"
#include "library/framework/Convert.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/records/ItemLine.h"
#include "platform/error/Error.h"
#include "platform/text/DateTexts.h"
#include "platform/text/TextLines.h"

namespace quadrel {
namespace {

// The item kinds (qbEnumItemType) the grid treats alike.
using Kinds = std::initializer_list<std::int32_t>;
// A cost that may be a percentage, the quantity then not shown.
constexpr Kinds kRatedKinds = {qbItemService, qbItemNonInventory, qbItemOtherCharge};
// A quantity always shown.
constexpr Kinds kCountedKinds = {qbItemInventory, qbItemGroup, qbItemAssembly};
// A cost to mark up on an estimate.
constexpr Kinds kMarkedUpKinds = {qbItemService, qbItemInventory, qbItemNonInventory, qbItemOtherCharge,
                                  qbItemAssembly};
// No sales tax code of its own.
constexpr Kinds kUntaxedKinds = {qbItemSubtotal, qbItemGroup, qbItemPayment, qbItemSalesTax, qbItemSalesTaxGroup};

// A plain scan is enough for these short lists. A kind missing from the list gives false. A braced
// list written in the call lives only until that full expression ends, so the function must not
// keep `kinds`.
bool In(std::int32_t item_type, Kinds kinds) {
    for (std::int32_t kind : kinds) {
        if (kind == item_type) return true;
    }
    return false;
}

// Groups the digits before the point in threes.
std::string WithThousands(std::string_view text) {
    // The sign is left out of the grouping, so "-123" does not turn into "-,123": the comma rule
    // below asks for i > start.
    const std::size_t start = text.starts_with("-") ? 1 : 0;
    std::size_t point = text.find('.');
    // Without a point the whole text is digits, and the final substr(point) then appends nothing.
    if (point == std::string_view::npos) point = text.size();
    std::string out(text.substr(0, start));
    for (std::size_t i = start; i < point; ++i) {
        // A comma goes in where the digits left before the point are a multiple of three. For
        // "1234567.5" the point is at 7, so commas precede i = 1 and i = 4: "1,234,567.5".
        if (i > start && (point - i) % 3 == 0) out.push_back(',');
        out.push_back(text[i]);
    }
    out.append(text.substr(point));
    return out;
}

std::string Fixed2(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

std::string Standard(double value) { return WithThousands(Fixed2(value)); }

// "#,###,###.#####": up to five decimals, no trailing zeros or point, and
// an empty text for 0.
std::string QuantityText(double quantity) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f", quantity);
    // For 1234.5 the text starts as "1234.50000" and ends as "1,234.5". The point stops the
    // stripping of zeros, so 100 goes through "100." and keeps its own two zeros.
    std::string text(buffer);
    while (text.ends_with("0")) text.pop_back();
    if (text.ends_with(".")) text.pop_back();
    // This also catches a quantity too small for five decimals: 0.000001 prints as "0.00000" and
    // is shown as empty, and its negative arrives here as "-0".
    if (text == "0" || text == "-0") return {};
    // The form has no compulsory digit before the point, so 0.5 is shown as ".5".
    if (text.starts_with("0.")) text.erase(0, 1);
    return WithThousands(text);
}

// Keeps up to 15 significant digits and adds no commas, and unlike QuantityText it gives "0" for
// zero.
std::string PlainNumberText(double quantity) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", quantity);
    return buffer;
}

std::string DateText(OleDate date) {
    const CivilDateTime c = date.ToCivil();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", c.month, c.day, c.year);
    return buffer;
}

// The leading number of a text ("12abc" is 12); 0 when there is none.
double LeadingNumber(std::string_view text, bool* numeric = nullptr) {
    // Commas are dropped first, so a text made by WithThousands reads back: "12,962.25" gives
    // 12962.25. from_chars takes neither leading blanks nor a plus sign, hence the skipping below,
    // and it ignores the locale.
    std::string digits;
    for (char c : text) {
        if (c != ',') digits.push_back(c);
    }
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    while (first != last && *first == ' ') ++first;
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The flag asks for more than the return value does: the whole text must be used up. "12abc"
    // returns 12 with the flag false, as does "15%" with 15. An empty or out-of-range text returns
    // 0 with the flag false.
    if (numeric) *numeric = first != last && ec == std::errc() && end == last;
    return ec == std::errc() ? value : 0;
}

// The strict reading: an empty text, or a number followed by anything else, throws where
// LeadingNumber alone would return a value.
double NumberOrMismatch(std::string_view text) {
    bool numeric = false;
    const double value = LeadingNumber(text, &numeric);
    if (!numeric) throw Error(platform_errors::kTypeMismatch, "txnItemLine", "Type mismatch");
    return value;
}

// mm/dd/yyyy as shown (blanks around it let be), else the general
// year-month-day reading.
bool ReadDate(std::string_view text, OleDate& out) {
    // The shown form is tried first, so "03/04/2026" is read back as March 4. Only the date parts
    // are kept.
    if (const auto shown = platform::ReadDateTime(platform::TrimBlanks(text), platform::kUsDateForm)) {
        out = OleDate::FromParts(shown->date.year, shown->date.month, shown->date.day);
        return true;
    }
    try {
        out = ParseGeneralDate(text);
        return true;
    } catch (const Error&) {
        // The parser's own error ends here as false, which leaves the caller to raise the error
        // that suits the field.
        return false;
    }
}

}  // namespace

bool txnItemLine::FieldCanBeUpdated(std::int32_t field) const {
    // Before session version 2.1 only a line still in the New state may be edited, whatever the
    // field or the item.
    if (Session().SessionVersion < Amount::FromDouble(2.1) && v_.state != ywObjectStateNew) return false;
    const std::shared_ptr<yxItem> item = ItemObject();
    // Without an item object there are no kind rules to apply, so every column is open, markup
    // included, even where the owner has none.
    if (!item) return true;
    const std::int32_t item_type = item->ItemType();
    const bool member = IsGroupMemberLine();
    switch (field) {
        case ywFldTxnItem:
        case ywFldTxnDescription:
            return !member;
        case ywFldTxnQuantity:
            // This asks the item whether its sales cost is a percentage, while FieldDisplayString
            // asks the line's own cost_is_percent.
            if (In(item_type, kRatedKinds)) return !item->SalesCostIsPercent();
            return In(item_type, kCountedKinds);
        case ywFldTxnCost:
            return In(item_type, kMarkedUpKinds) || item_type == qbItemDiscount;
        case ywFldTxnServiceDate:
        case ywFldTxnClass:
            return !member && item_type != qbItemSubtotal;
        case ywFldTxnAmount:
            // A group's amount comes from its members and a subtotal's from the lines above it, so
            // neither can be typed in.
            return !v_.is_group && item_type != qbItemSubtotal;
        case ywFldTxnTax:
            return !In(item_type, kUntaxedKinds);
        case ywFldTxnMarkup:
            return Owner().markup && In(item_type, kMarkedUpKinds);
        case ywFldTxnCustomer:
            return IsPurchaseSide();
        default:
            return true;
    }
}

std::string txnItemLine::FieldDisplayString(std::int32_t field) const {
    const std::shared_ptr<yxItem> item = ItemObject();
    // qbItemEmpty stands in for a missing item, and the cases below use it to leave untouched
    // columns empty instead of showing "0.00".
    const std::int32_t item_type = item ? item->ItemType() : qbItemEmpty;
    switch (field) {
        case ywFldTxnItem:
            return Item();
        case ywFldTxnQuantity:
            if (In(item_type, kRatedKinds)) {
                // quantity_set is needed as well as the value: a line without it still holds a
                // number, such as the default 1, which must not appear as if entered.
                return v_.cost_is_percent || !v_.quantity_set ? std::string() : QuantityText(v_.quantity);
            }
            if (In(item_type, kCountedKinds) || (item_type == qbItemEmpty && v_.quantity != 1.0)) {
                return v_.quantity_set ? QuantityText(v_.quantity) : std::string();
            }
            // What reaches this point is a kind outside both lists, or no item with a quantity of
            // exactly 1. An unset 0 or 1 stays empty, and another unset value is shown in the
            // quantity form.
            if (v_.quantity_set) return PlainNumberText(v_.quantity);
            return v_.quantity == 0.0 || v_.quantity == 1.0 ? std::string() : QuantityText(v_.quantity);
        case ywFldTxnDescription:
            return Description();
        case ywFldTxnCost:
            // The percentage test comes before the kind tests, so a percentage is shown for any
            // kind, as "10.00%" and without commas.
            if (v_.cost_is_percent) return Fixed2(v_.cost) + "%";
            if (In(item_type, {qbItemSubtotal, qbItemGroup, qbItemPayment})) return {};
            if (v_.cost == 0 && item_type == qbItemEmpty) return {};
            return Standard(v_.cost);
        case ywFldTxnServiceDate:
            return item_type == qbItemSubtotal || ServiceDate().IsNone() ? std::string() : DateText(ServiceDate());
        case ywFldTxnClass:
            return In(item_type, {qbItemSubtotal, qbItemGroup}) ? std::string() : Class();
        case ywFldTxnAmount:
            return v_.amount.IsZero() && item_type == qbItemEmpty ? std::string() : Standard(v_.amount.ToDouble());
        case ywFldTxnTax:
            return In(item_type, kUntaxedKinds) || item_type == qbItemEmpty ? std::string() : SalesTaxCode();
        case ywFldTxnMarkup:
            if (v_.markup_is_percent) return Fixed2(Markup()) + "%";
            if (In(item_type, {qbItemSubtotal, qbItemGroup, qbItemSalesTax, qbItemSalesTaxGroup})) return {};
            if (v_.cost == 0 && item_type == qbItemEmpty) return {};
            return Fixed2(Markup());
        case ywFldTxnCustomer:
            return Customer();
        default:
            return {};
    }
}

bool txnItemLine::FieldUpdate(std::int32_t field, std::string& data) {
    // Text equal to what the column shows counts as no edit: no setter runs and no event goes out.
    // Putting back "10.50" over 10.50 returns false.
    if (FieldDisplayString(field) == data) return false;
    switch (field) {
        case ywFldTxnItem:
            SetItem(data);
            break;
        case ywFldTxnQuantity:
            if (data.empty()) {
                SetQuantity(1);
                // The flag is cleared after SetQuantity, so the line reckons with 1 while its
                // column shows empty.
                v_.quantity_set = false;
            } else {
                SetQuantity(NumberOrMismatch(data));
            }
            break;
        case ywFldTxnDescription:
            SetDescription(data);
            break;
        case ywFldTxnCost: {
            const bool percent = data.ends_with("%");
            // The sign must go before the check below, because "15%" would not count as numeric.
            // `data` is the caller's string, so the caller gets "15" back.
            if (percent) data.pop_back();
            SetCostIsPercent(percent);
            if (!data.empty()) NumberOrMismatch(data);
            // A line with cost 0 and an amount can have its cost derived from that amount at a
            // reckoning (100 at quantity 4 gives 25), so the old amount is cleared before the cost
            // becomes 0.
            if (data.empty() || LeadingNumber(data) == 0) v_.amount = Amount{};
            SetCost(ParseQbPercent(data));
            break;
        }
        case ywFldTxnServiceDate: {
            OleDate date;
            // The error is raised before SetServiceDate, so an unreadable text leaves the date as
            // it was. An empty text passes on a default OleDate.
            if (!data.empty() && !ReadDate(data, date)) Raise(ErrorId::InvalidDateFormat);
            SetServiceDate(date);
            break;
        }
        case ywFldTxnClass:
            SetClass(data);
            break;
        case ywFldTxnAmount: {
            if (ResolvedItemType() == qbItemDiscount) {
                // An amount typed on a discount becomes its flat cost with the sign dropped, so
                // both "5" and "-5" give a cost of 5.
                v_.cost = std::fabs(LeadingNumber(data));
                v_.cost_is_percent = false;
            }
            bool numeric = false;
            const double value = LeadingNumber(data, &numeric);
            // Unlike the quantity, an unreadable amount is not refused. The cost is zeroed, unless
            // the quantity is 0, and the leading number, or 0, becomes the amount.
            if ((data.empty() || !numeric) && v_.quantity != 0.0) v_.cost = 0;
            SetAmount(Amount::FromDouble(value));
            break;
        }
        case ywFldTxnTax:
            SetSalesTaxCode(data);
            break;
        case ywFldTxnMarkup:
            SetMarkupIsPercent(data.ends_with("%"));
            // LeadingNumber stops at the percent sign, so "15%" gives 15 without altering `data`.
            // The percentage flag is set first, so the number is taken in the right sense.
            SetMarkup(LeadingNumber(data));
            break;
        case ywFldTxnCustomer:
            SetCustomer(data);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace quadrel

// The request and record check, and records in QuickBooks' form.
#include "sandbox/MessageCheck.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "platform/text/Blank.h"
#include "platform/text/TextLines.h"
#include "sandbox/Dates.h"

namespace qbsandbox {
namespace {

// Checks a qbXML element tree against its definitions and rewrites records into the form those
// definitions ask for. CheckElement runs a Checker, which goes down the tree from Element through
// Visit to either Children, which matches the order of child elements and calls Element again, or
// Leaf, which checks a value against its type. Errors of structure become a fault text carrying
// the element's path, while badly formed values become a status; the first of each is kept.
// Records are held to stricter value forms than requests. WriteInForm walks the same definitions
// but reports nothing: it drops, reorders and normalizes.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters of a UTF-8 text (continuation bytes do not count).
std::size_t Characters(std::string_view text) {
    // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 reduces to 0x80. An "é"
    // stored as C3 A9 therefore counts once, so length limits apply to characters and not to
    // bytes.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// [+-] digits [. digits], or [+-] . digits
bool IsDecimal(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    bool digits = false, point = false;
    for (char c : text) {
        if (IsDigit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // At least one digit is required on either side of the point, so ".5" and "5." pass while "",
    // "-" and "." do not.
    return digits;
}

bool IsInteger(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    // The emptiness test is needed because all_of is true for an empty range; without it a lone
    // sign would pass as an integer.
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsFloat(std::string_view text) {
    const std::size_t exponent = text.find_first_of("eE");
    if (exponent == std::string_view::npos) return IsDecimal(text);
    // The split is at the first "e", so a second one lands in the exponent and fails the integer
    // test: "1.5e-3" passes, "1e2e3" does not.
    return IsDecimal(text.substr(0, exponent)) && IsInteger(text.substr(exponent + 1));
}

// "0", or {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
bool IsGuid(std::string_view text) {
    if (text == "0") return true;
    // 38 characters are 32 hex digits, 4 dashes and 2 braces. With the opening brace at index 0,
    // the groups of 8, 4, 4 and 4 digits put the dashes at 9, 14, 19 and 24.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
    }
    return true;
}

// An ISO 8601 duration as qbXML writes times: [-]P[nD][T[nH][nM][n[.n]S]].
bool IsTimeInterval(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty() || text.front() != 'P') return false;
    text.remove_prefix(1);
    bool time = false, any = false;
    // Holds the units that may still follow. Each unit used is cut off together with those before
    // it, which enforces the order and forbids repeats. In "PT1H30M", "T" sets "HMS", "1H" leaves
    // "MS" and "30M" leaves "S".
    std::string_view units = "D";
    while (!text.empty()) {
        if (text.front() == 'T' && !time) {
            time = true;
            units = "HMS";
            text.remove_prefix(1);
            continue;
        }
        std::size_t length = 0;
        while (length < text.size() && (IsDigit(text[length]) || (time && text[length] == '.'))) ++length;
        // Refuses a unit without a number before it, and a number at the end without its unit.
        if (length == 0 || length == text.size()) return false;
        const std::size_t unit = units.find(text[length]);
        if (unit == std::string_view::npos) return false;
        units.remove_prefix(unit + 1);
        text.remove_prefix(length + 1);
        any = true;
    }
    // "P" and "PT" alone name no quantity and are refused.
    return any;
}

bool IsTwoDecimalAmount(std::string_view text) {
    const std::size_t point = text.find('.');
    // The distance from the point to the end counts the point itself: "12.50" gives 5 - 2 = 3,
    // while "12.5" gives 2 and is refused.
    return IsDecimal(text) && point != std::string_view::npos && text.size() - point == 3;
}

// Holds the state of one check: the path to the current element and the first findings. Neither
// finding is ever reset, so each check needs a Checker of its own.
class Checker {
public:
    Checker(double version, CheckOf what) : version_(version), what_(what) {}

    void Element(const ElementDefinition& definition, pugi::xml_node node) {
        // The old length is restored after the visit, so a sibling's path does not start with this
        // element's name. The first element gets no leading slash.
        const std::size_t mark = path_.size();
        if (!path_.empty()) path_ += '/';
        path_ += node.name();
        Visit(definition, node);
        path_.resize(mark);
    }

    CheckResult result;

private:
    // The first fault, as "Path/To/Element: what", from its pieces (appended:
    // GCC 12 at -O3 warns falsely about "literal" + std::string).
    void Fault(std::initializer_list<std::string_view> what) {
        // Later faults are ignored, so the message names the earliest one in document order.
        if (!result.fault.empty()) return;
        result.fault = path_;
        result.fault += ": ";
        for (std::string_view part : what) result.fault += part;
    }

    void Value(const Status& status) {
        if (!result.status) result.status = status;
    }

    void Visit(const ElementDefinition& definition, pugi::xml_node node) {
        // The small tolerance keeps an element that came with exactly this version from being
        // refused over floating-point rounding.
        if (definition.since > version_ + 1e-9) {
            char version[32];
            std::snprintf(version, sizeof version, "%.1f", definition.since);
            return Fault({"not in this qbXML version (it came with ", version, ")"});
        }
        Attributes(definition, node);
        if (definition.type == ValueType::Aggregate) return Children(definition.content, node);

        std::string_view text;
        // Comments are passed over, and an element without text reaches Leaf as an empty value,
        // where its type decides whether that is allowed.
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) return Fault({"holds elements where a value belongs"});
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text = child.value();
        }
        Leaf(definition, node.name(), text);
    }

    void Attributes(const ElementDefinition& definition, pugi::xml_node node) {
        for (pugi::xml_attribute attribute : node.attributes()) {
            const std::string_view name = attribute.name();
            auto declared = std::find_if(definition.attributes.begin(), definition.attributes.end(),
                                         [&](const AttributeDefinition& a) { return a.name == name; });
            if (declared == definition.attributes.end()) {
                // The company file keeps its own notes (clearedStatus) as attributes.
                if (what_ == CheckOf::Record) continue;
                return Fault({"has no attribute \"", name, "\""});
            }
            // An empty list of values means the definition does not restrict them.
            if (!declared->values.empty() &&
                std::find(declared->values.begin(), declared->values.end(), attribute.value()) == declared->values.end()) {
                return Fault({"attribute ", name, "=\"", attribute.value(), "\" is not one of its values"});
            }
        }
        // The loop above sees only attributes that are present, so required ones need this second
        // pass over the definition.
        for (const AttributeDefinition& declared : definition.attributes) {
            if (declared.required && !node.attribute(std::string(declared.name).c_str())) {
                return Fault({"lacks the attribute \"", declared.name, "\""});
            }
        }
    }

    void Children(const ContentModel& content, pugi::xml_node node) {
        // Follows all possible readings of the children at once. State 0 is the start, and state p
        // + 1 means that the last child matched position p of the content model. Optional or
        // repeated elements can leave several states open, and a later child decides between them.
        std::vector<std::uint32_t> states{0}, next;
        std::string_view previous;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                // Whitespace between elements is only indentation and is skipped; any other text
                // is a fault.
                if (!platform::TrimXmlSpace(child.value()).empty()) return Fault({"holds text where elements belong"});
                continue;
            }
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = child.name();
            next.clear();
            for (std::uint32_t state : states) {
                for (const ContentModel::Transition& transition : content.From(state)) {
                    if (transition.name == name &&
                        std::find(next.begin(), next.end(), transition.position + 1) == next.end()) {
                        // A position reachable from several states is entered once, which bounds
                        // the set by the number of positions.
                        next.push_back(transition.position + 1);
                    }
                }
            }
            // No reading can take this child. A negative rank means the name does not occur in
            // this content at all; otherwise it is known here but misplaced or repeated too often.
            if (next.empty()) {
                if (content.RankOf(name) < 0) return Fault({"\"", name, "\" is not an element of it"});
                if (previous.empty()) {
                    return Fault({"\"", name, "\" is out of order or one too many (first)", Expected(states, content)});
                }
                return Fault({"\"", name, "\" is out of order or one too many (after \"", previous, "\")",
                              Expected(states, content)});
            }
            // States are one above their positions, hence the - 1. The positions in next all bear
            // this child's name, and the first of them supplies the definition it is checked
            // against.
            Element(content.At(next.front() - 1), child);
            if (result.Refused()) return;
            // The new states become current, and the old buffer is reused and cleared for the next
            // child.
            states.swap(next);
            previous = name;
        }
        // Running out of children is fine if at least one reading may end here. With no children
        // this asks whether the start state accepts, so an aggregate of optional elements may be
        // empty.
        if (std::none_of(states.begin(), states.end(), [&](std::uint32_t state) { return content.Accepts(state); })) {
            if (previous.empty()) return Fault({"a required element is missing", Expected(states, content)});
            Fault({"a required element is missing after \"", previous, "\"", Expected(states, content)});
        }
    }

    // "; expected A, B or C"
    static std::string Expected(const std::vector<std::uint32_t>& states, const ContentModel& content) {
        std::vector<std::string_view> names;
        for (std::uint32_t state : states) {
            for (const ContentModel::Transition& transition : content.From(state)) {
                // Several states can lead to the same name, which the message should offer only
                // once.
                if (std::find(names.begin(), names.end(), transition.name) == names.end()) names.push_back(transition.name);
            }
        }
        if (names.empty()) return "; nothing more may follow";
        std::string text = "; expected ";
        // At most eight names are listed. "or" stands only before the last of the full list, so a
        // list of nine shows eight names with commas and then " ...".
        for (std::size_t i = 0; i < names.size() && i < 8; ++i) {
            if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
            text += names[i];
        }
        if (names.size() > 8) text += " ...";
        return text;
    }

    // Whether the element being checked stands in a modify body (an
    // aggregate "...Mod" on its path).
    bool InModifyBody() const {
        std::string_view rest = path_;
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            // A part must be longer than "Mod" itself. "InvoiceMod" counts, but "InvoiceModRq"
            // does not, since it only wraps the body.
            if (part.size() > 3 && part.ends_with("Mod")) return true;
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        return false;
    }

    void Leaf(const ElementDefinition& definition, std::string_view field, std::string_view raw) {
        const std::string_view text = platform::TrimXmlSpace(raw);
        const bool record = what_ == CheckOf::Record;
        // An empty amount, number or date in a modify clears the field.
        if (!record && text.empty() && InModifyBody()) {
            // Only these types may be cleared this way. Other types go on to the checks below,
            // where an empty boolean, integer or id is still refused.
            switch (definition.type) {
                case ValueType::Amount:
                case ValueType::Price:
                case ValueType::Percent:
                case ValueType::Quantity:
                case ValueType::Date:
                case ValueType::DateTime: return;
                default: break;
            }
        }
        // A value outside an enumeration or where none belongs is a fault, like an error of
        // structure. Values that do not fit their type are reported as a status with the untrimmed
        // text and the field's name.
        switch (definition.type) {
            case ValueType::Aggregate:
            case ValueType::Empty:
                if (!text.empty()) Fault({"holds a value where none belongs"});
                return;
            case ValueType::Text:
                // The untrimmed text is measured, so surrounding blanks count towards the limit. A
                // max_length of 0 means there is none.
                if (definition.max_length != 0 && Characters(raw) > definition.max_length) {
                    Value(status::StringTooLong(raw, field));
                }
                return;
            case ValueType::Enumeration:
                if (!definition.values.empty() &&
                    std::find(definition.values.begin(), definition.values.end(), text) == definition.values.end()) {
                    Fault({"\"", text, "\" is not one of its values"});
                }
                return;
            case ValueType::Boolean:
                // Requests may write 1 and 0, but a record must spell the word out, the form
                // WriteInForm produces.
                if (!(text == "true" || text == "false" || (!record && (text == "1" || text == "0")))) {
                    Value(status::InvalidBoolean(raw, field));
                }
                return;
            case ValueType::Date:
                if (!IsDateText(text)) Value(status::InvalidDate(raw, field));
                return;
            case ValueType::DateTime:
                if (!IsDateTimeText(text)) Value(status::InvalidDate(raw, field));
                return;
            case ValueType::Amount:
                // A request may give "5" or "5.125" as an amount. A record must show exactly two
                // decimals, the form TwoDecimals gives.
                if (record ? !IsTwoDecimalAmount(text) : !IsDecimal(text)) Value(status::InvalidAmount(raw, field));
                return;
            case ValueType::Price:
                if (!IsDecimal(text)) Value(status::InvalidAmount(raw, field));
                return;
            case ValueType::Percent:
            case ValueType::Quantity:
                if (!IsDecimal(text)) Value(status::InvalidNumber(raw, field));
                return;
            case ValueType::Integer:
                if (!IsInteger(text)) Value(status::InvalidNumber(raw, field));
                return;
            case ValueType::Float:
                if (!IsFloat(text)) Value(status::InvalidNumber(raw, field));
                return;
            case ValueType::Id:
                if (text.empty() || Characters(text) > 36) Value(status::InvalidObjectId(raw, field));
                return;
            case ValueType::Guid:
                if (!IsGuid(text)) Value(status::InvalidObjectId(raw, field));
                return;
            case ValueType::TimeInterval:
                if (!IsTimeInterval(text)) Value(status::InvalidTimeInterval(raw, field));
                return;
        }
    }

    double version_;
    CheckOf what_;
    std::string path_;
};

}  // namespace

CheckResult CheckElement(const ElementDefinition& definition, pugi::xml_node element, double version, CheckOf what) {
    Checker checker(version, what);
    checker.Element(definition, element);
    // A member of a local object is not moved implicitly on return, so without std::move the
    // result would be copied.
    return std::move(checker.result);
}

// Rounds to cents on the digits themselves, so no amount is too long and no binary rounding creeps
// in. Halves go away from zero: "-1.005" becomes the cents "100", is raised to "101" and comes out
// as "-1.01". Text that is no decimal is returned unchanged.
std::string TwoDecimals(std::string_view amount) {
    const std::string_view text = platform::TrimXmlSpace(amount);
    if (!IsDecimal(text)) return std::string(amount);
    std::string_view digits = text;
    const bool negative = digits.front() == '-';
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    std::string whole(digits.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view() : digits.substr(point + 1));
    // The third decimal alone decides, so "1.2349" stays at 1.23. It must be read before the
    // resize below cuts it off.
    const bool up = fraction.size() > 2 && fraction[2] >= '5';
    // Pads as well as cuts: "5" becomes "50", and a missing fraction becomes "00".
    fraction.resize(2, '0');
    std::string cents = whole + fraction;  // the amount in cents, as digits
    // Adds one cent by hand. Trailing nines turn to zeros and the digit before them goes up; if
    // there is none, a new leading 1 is needed. "9.999" goes from "999" to "000" to "1000", that
    // is 10.00.
    if (up) {
        std::size_t i = cents.size();
        while (i > 0 && cents[i - 1] == '9') cents[--i] = '0';
        if (i == 0) {
            cents.insert(cents.begin(), '1');
        } else {
            ++cents[i - 1];
        }
    }
    // Strips leading zeros but leaves at least three digits, one of them before the point: "000.5"
    // gives "00050", then "050" and 0.50. The min also bounds the npos that find_first_not_of
    // returns when all digits are zero.
    cents.erase(0, std::min(cents.find_first_not_of('0'), cents.size() > 3 ? cents.size() - 3 : 0));
    // An amount without a whole part, such as ".5", has only the cents "50" here and needs its
    // zero in front.
    if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');
    // Checked after rounding, so "-0.004" becomes "0.00" and not "-0.00".
    const bool zero = cents.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    out += cents.substr(0, cents.size() - 2);
    out += '.';
    out += cents.substr(cents.size() - 2);
    return out;
}

// Changes the record in place, first its own children and then those inside each aggregate.
// Elements the definition does not know are lost, so the definition must be the one for this kind
// of record.
void WriteInForm(const ElementDefinition& definition, pugi::xml_node record) {
    const ContentModel& content = definition.content;
    std::vector<std::pair<int, pugi::xml_node>> children;
    std::vector<pugi::xml_node> dropped;
    for (pugi::xml_node child = record.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const int rank = content.RankOf(child.name());
        if (rank < 0) {
            // Removal waits until the loop is over, because a removed node could no longer lead to
            // its next sibling.
            dropped.push_back(child);
        } else {
            children.emplace_back(rank, child);
        }
    }
    for (pugi::xml_node child : dropped) record.remove_child(child);
    const bool ordered = std::is_sorted(children.begin(), children.end(),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!ordered) {
        // The sort must be stable: repeated elements, such as a transaction's lines, share a rank
        // and have to keep their order.
        std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Each child is moved to the end in turn, so after the last move they stand in sorted
        // order. Records already in order skip this.
        for (const auto& [rank, child] : children) record.append_move(child);
    }
    for (const auto& [rank, child] : children) {
        // The pointer is used without a test because children whose names the content does not
        // know were removed above.
        const ElementDefinition* inner = content.ChildNamed(child.name());
        if (inner->type == ValueType::Aggregate) {
            WriteInForm(*inner, child);
        } else if (inner->type == ValueType::Boolean) {
            const std::string_view value = platform::TrimXmlSpace(child.text().get());
            if (value == "1") child.text().set("true");
            if (value == "0") child.text().set("false");
        } else if (inner->type == ValueType::Amount) {
            // Other numeric types, such as prices and quantities, keep the decimals they came
            // with.
            child.text().set(TwoDecimals(child.text().get()).c_str());
        }
    }
}

}  // namespace qbsandbox

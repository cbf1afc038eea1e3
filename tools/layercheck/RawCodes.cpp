// The raw code rule over the sources, line by line, on each line's
// C++ tokens.
#include "tools/layercheck/RawCodes.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/requestprocessor/StatusCodes.h"
#include "tools/layercheck/Layers.h"

namespace layercheck {
namespace {

// The kinds of code the catalogues name (CatalogueCodes.h).
enum class CodeKind { Object, Item, Account, List, Txn, Report, ReportField };

struct NamedCode {
    CodeKind kind;
    std::string_view name;  // "Invoice", as in ywObjectTypeInvoice
    int code;
};

constexpr NamedCode kNamedCodes[] = {
#define QUADREL_OBJECT_TYPE(code, name, description) {CodeKind::Object, #name, code},
#define QUADREL_TAGGED_OBJECT_TYPE(code, name, description, element_text) {CodeKind::Object, #name, code},
#define QUADREL_ITEM_TYPE(code, name, description) {CodeKind::Item, #name, code},
#define QUADREL_ACCOUNT_TYPE(code, name, description) {CodeKind::Account, #name, code},
#define QUADREL_LIST_TYPE(code, name, description) {CodeKind::List, #name, code},
#define QUADREL_TXN_TYPE(code, name, description) {CodeKind::Txn, #name, code},
#define QUADREL_REPORT_FIELD(code, name, description) {CodeKind::ReportField, #name, code},
#include "library/framework/EnumCatalogue.def"
#define QUADREL_REPORT(code, name, description, type, group, flags, element_text) {CodeKind::Report, #name, code},
#include "library/framework/ReportCatalogue.def"
};

bool IsCode(CodeKind kind, long value) {
    return std::any_of(std::begin(kNamedCodes), std::end(kNamedCodes),
                       [&](const NamedCode& c) { return c.kind == kind && c.code == value; });
}

bool IsNamedCode(std::string_view name, long value) {
    return std::any_of(std::begin(kNamedCodes), std::end(kNamedCodes),
                       [&](const NamedCode& c) { return c.name == name && c.code == value; });
}

// A status QuickBooks answers with (StatusCodes.def). Zero, "Status OK",
// is a success and may be compared.
bool IsStatusCode(long value) {
    using platform::qb_status::kStatuses;
    return value != 0 && std::any_of(std::begin(kStatuses), std::end(kStatuses),
                                     [&](const platform::qb_status::StatusRow& row) { return row.code == value; });
}

// A status that warns or refuses: a number handed to an error, an error
// list or a row of status texts is taken for one only from there on (a 1
// there is a count or a position more often than "no match").
bool IsRefusalCode(long value) { return value >= platform::qb_status::kFirstWarning && IsStatusCode(value); }

// ---- Tokens ----------------------------------------------------------

enum class TokenKind { Identifier, Number, Literal, Punct };

struct Token {
    TokenKind kind;
    std::string_view text;
};

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }

// The end of a quoted literal that opens at `at` (past its closing quote,
// or the end of the line).
std::size_t SkipQuoted(std::string_view line, std::size_t at) {
    const char quote = line[at];
    std::size_t i = at + 1;
    while (i < line.size() && line[i] != quote) i += line[i] == '\\' ? 2 : 1;
    return std::min(i + 1, line.size());
}

// The end of a raw string whose quote stands at `at`: R"delim( ... )delim".
std::size_t SkipRaw(std::string_view line, std::size_t at) {
    const std::size_t open = line.find('(', at);
    if (open == std::string_view::npos) return line.size();
    const std::string close = ")" + std::string(line.substr(at + 1, open - at - 1)) + "\"";
    const std::size_t end = line.find(close, open);
    return end == std::string_view::npos ? line.size() : end + close.size();
}

// The tokens of one line; comments leave none, a literal leaves one.
std::vector<Token> Tokenize(std::string_view line) {
    static constexpr std::array<std::string_view, 14> kPairs{"==", "!=", "<=", ">=", "->", "::", "&&",
                                                             "||", "++", "--", "+=", "-=", "<<", ">>"};
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (line.substr(i, 2) == "//") {
            break;
        } else if (line.substr(i, 2) == "/*") {
            const std::size_t end = line.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 2;
        } else if (c == '"' || c == '\'') {
            const std::size_t end = SkipQuoted(line, i);
            tokens.push_back({TokenKind::Literal, line.substr(i, end - i)});
            i = end;
        } else if (IsIdentifierStart(c)) {
            std::size_t end = i;
            while (end < line.size() && IsIdentifierChar(line[end])) ++end;
            const std::string_view word = line.substr(i, end - i);
            if (end < line.size() && line[end] == '"' && word.ends_with('R')) {
                const std::size_t stop = SkipRaw(line, end);
                tokens.push_back({TokenKind::Literal, line.substr(i, stop - i)});
                i = stop;
            } else {
                tokens.push_back({TokenKind::Identifier, word});
                i = end;
            }
        } else if (IsDigit(c)) {
            std::size_t end = i;
            while (end < line.size() && (IsIdentifierChar(line[end]) || line[end] == '.' || line[end] == '\'')) ++end;
            tokens.push_back({TokenKind::Number, line.substr(i, end - i)});
            i = end;
        } else {
            const std::string_view pair = line.substr(i, 2);
            const bool two = std::find(kPairs.begin(), kPairs.end(), pair) != kPairs.end();
            tokens.push_back({TokenKind::Punct, line.substr(i, two ? 2 : 1)});
            i += two ? 2 : 1;
        }
    }
    return tokens;
}

// ---- The forms -------------------------------------------------------

// The record fields that hold a type code or a report's code (a name that
// starts with one is one: "owner_type_", "list_type", "base_report_").
constexpr std::array<std::string_view, 8> kTypeFields{"owner_type", "object_type", "item_type", "account_type",
                                                      "txn_type",   "list_type",   "base_report", "baseReport"};

class Line {
public:
    explicit Line(const std::vector<Token>& tokens) : tokens_(tokens) {}

    bool Is(std::size_t i, std::string_view text) const { return i < tokens_.size() && tokens_[i].text == text; }

    // The value of a positive decimal number at `i`, else 0 (zero is "no
    // type" and never raw).
    long PositiveNumber(std::size_t i) const {
        if (i >= tokens_.size() || tokens_[i].kind != TokenKind::Number) return 0;
        const std::string_view text = tokens_[i].text;
        if (text.front() == '0' || !std::all_of(text.begin(), text.end(), IsDigit) || text.size() > 9) return 0;
        long value = 0;
        for (const char c : text) value = value * 10 + (c - '0');
        return value;
    }

    // How many tokens a name that holds a type code, a report's code or a
    // report field spans at `i`: the record fields, parameters and locals
    // ("owner_type", "list_type_", "type", "base_report_") and the getters
    // of the interfaces ("ItemType()", "DeletedObjectType()",
    // "BaseReport()", a column header's "Field()"); 0 for none.
    std::size_t TypeName(std::size_t i) const {
        if (i >= tokens_.size() || tokens_[i].kind != TokenKind::Identifier) return 0;
        static constexpr std::array<std::string_view, 8> kGetters{"ItemType", "ObjectType", "AccountType", "TxnType",
                                                                  "ListType", "OwnerType",  "BaseReport",  "Field"};
        const std::string_view word = tokens_[i].text;
        if (word == "type") return 1;
        for (const std::string_view field : kTypeFields) {
            if (word.starts_with(field)) return 1;
        }
        const bool getter = std::any_of(kGetters.begin(), kGetters.end(),
                                        [&](std::string_view getter) { return word.ends_with(getter); });
        return getter && Is(i + 1, "(") && Is(i + 2, ")") ? 3 : 0;
    }

    bool IsComparison(std::size_t i) const {
        return Is(i, "==") || Is(i, "!=") || Is(i, "<=") || Is(i, ">=") || Is(i, "<") || Is(i, ">");
    }

    // "owner_type == 36", "52 == owner_type_"
    bool Compared(std::size_t i) const {
        if (const std::size_t n = TypeName(i); n > 0) return IsComparison(i + n) && PositiveNumber(i + n + 1) > 0;
        return PositiveNumber(i) > 0 && IsComparison(i + 1) && TypeName(i + 2) > 0;
    }

    // "CheckOwnerType({36, 38})", "In(t, {1, 3})", "In(kind->type, {1})"
    bool Listed(std::size_t i) const {
        if (!(Is(i, "CheckOwnerType") || Is(i, "In")) || !Is(i + 1, "(")) return false;
        std::size_t j = i + 2;
        if (!Is(j, "{")) {
            while (j < tokens_.size() && (tokens_[j].kind == TokenKind::Identifier || Is(j, ".") ||
                                          Is(j, "->") || Is(j, "::"))) {
                ++j;
            }
            if (j == i + 2 || !Is(j, ",")) return false;
            ++j;
        }
        return Is(j, "{") && PositiveNumber(j + 1) > 0;
    }

    // ".object_type = 36"
    bool Assigned(std::size_t i) const {
        return Is(i, ".") && i + 1 < tokens_.size() &&
               std::find(kTypeFields.begin(), kTypeFields.end(), tokens_[i + 1].text) != kTypeFields.end() &&
               Is(i + 2, "=") && PositiveNumber(i + 3) > 0;
    }

    // A list type handed to what makes a reference or a reference's rule:
    // "yxListObjectRef::Make(4)", "ValidatedRef kCustomerRule{5, ...}".
    bool ListTypeGiven(std::size_t i) const {
        if (Is(i, "yxListObjectRef") && Is(i + 1, "::") && Is(i + 2, "Make") && Is(i + 3, "(")) {
            return PositiveNumber(i + 4) > 0;
        }
        return Is(i, "ValidatedRef") && i + 1 < tokens_.size() && tokens_[i + 1].kind == TokenKind::Identifier &&
               Is(i + 2, "{") && PositiveNumber(i + 3) > 0;
    }

    // A report or a report field handed to a Report: "SetBaseReport(14)",
    // "ColumnHeaders()->Add(16)".
    bool ReportCodeGiven(std::size_t i) const {
        if (Is(i, "SetBaseReport") && Is(i + 1, "(")) return PositiveNumber(i + 2) > 0;
        return Is(i, "ColumnHeaders") && Is(i + 1, "(") && Is(i + 2, ")") && Is(i + 3, "->") && Is(i + 4, "Add") &&
               Is(i + 5, "(") && PositiveNumber(i + 6) > 0;
    }

    // "case 36:"
    bool NumberedCase(std::size_t i) const { return Is(i, "case") && PositiveNumber(i + 1) > 0 && Is(i + 2, ":"); }

    // "constexpr std::int32_t kListAccounts = 1;", "const int kGroupItem{6};",
    // the enumerator "kListItems = 4,": a constant named and given its
    // value at `i`.
    bool RepeatedConstant(std::size_t i) const {
        if (i >= tokens_.size() || tokens_[i].kind != TokenKind::Identifier) return false;
        long value = 0;
        if (Is(i + 1, "=") && (i + 3 == tokens_.size() || Is(i + 3, ";") || Is(i + 3, ",") || Is(i + 3, "}"))) {
            value = PositiveNumber(i + 2);
        }
        if (Is(i + 1, "{") && Is(i + 3, "}")) value = PositiveNumber(i + 2);
        return value > 0 && RepeatsCatalogueCode(tokens_[i].text, value);
    }

    // ---- Statuses ----

    // How many tokens a name that holds a response's status spans at `i`:
    // a status record's code and the locals and fields that hold one
    // ("status.code", "code", "status", "send_status", "*number"), an
    // attribute's text ("code.Value()") and the getters of the builder, an
    // error entry and an answer ("ErrNumber()", "Number()", "Status()");
    // 0 for none.
    std::size_t StatusName(std::size_t i) const {
        if (i >= tokens_.size() || tokens_[i].kind != TokenKind::Identifier) return 0;
        static constexpr std::array<std::string_view, 7> kHolders{"code",        "code_",       "status", "status_",
                                                                  "status_code", "send_status", "number"};
        static constexpr std::array<std::string_view, 4> kGetters{"ErrNumber", "Number", "Status", "StatusCode"};
        const std::string_view word = tokens_[i].text;
        if (word == "code" && Is(i + 1, ".") && Is(i + 2, "Value") && Is(i + 3, "(") && Is(i + 4, ")")) return 5;
        if (std::find(kHolders.begin(), kHolders.end(), word) != kHolders.end()) return 1;
        const bool getter = std::find(kGetters.begin(), kGetters.end(), word) != kGetters.end();
        return getter && Is(i + 1, "(") && Is(i + 2, ")") ? 3 : 0;
    }

    // The status code at `i` written as a number or as the text of one
    // ("3100", "\"3000\""); 0 for none.
    long StatusNumber(std::size_t i) const {
        long value = PositiveNumber(i);
        if (value == 0 && i < tokens_.size() && tokens_[i].kind == TokenKind::Literal) {
            const std::string_view text = tokens_[i].text;
            if (text.size() > 2 && text.size() < 12 && text.front() == '"' && text.back() == '"' &&
                std::all_of(text.begin() + 1, text.end() - 1, IsDigit) && text[1] != '0') {
                for (const char c : text.substr(1, text.size() - 2)) value = value * 10 + (c - '0');
            }
        }
        return IsStatusCode(value) ? value : 0;
    }

    bool IsEquality(std::size_t i) const { return Is(i, "==") || Is(i, "!="); }

    // "status.code == 3100", "b.ErrNumber() != 500", "refusal.code == \"3000\"",
    // "3100 == entry->Number()"
    bool StatusCompared(std::size_t i) const {
        if (const std::size_t n = StatusName(i); n > 0) return IsEquality(i + n) && StatusNumber(i + n + 1) > 0;
        if (StatusNumber(i) == 0 || !IsEquality(i + 1)) return false;
        // The name may stand at the end of a member path ("entry->Number()").
        for (std::size_t j = i + 2; j < tokens_.size(); j += 2) {
            if (StatusName(j) > 0) return true;
            if (tokens_[j].kind != TokenKind::Identifier || !(Is(j + 1, ".") || Is(j + 1, "->"))) return false;
        }
        return false;
    }

    // A status given as a number: to a status record or a name that holds
    // one (".code = 3100", "status = {1000, ...}", "Status{3140, ...}"),
    // to an error list or an error ("errors.Add(3260, ...)",
    // "Error(500, ...)"), or beside its text in a row ("3170, \"There
    // was ...\"").
    bool StatusSet(std::size_t i) const {
        if (StatusName(i) == 1 && Is(i + 1, "=")) {
            const long value = StatusNumber(Is(i + 2, "{") ? i + 3 : i + 2);
            // A plain "number" or "code" given 1 counts something else.
            const bool status = tokens_[i].text.starts_with("status") || (i > 0 && (Is(i - 1, ".") || Is(i - 1, "->")));
            return IsRefusalCode(value) || (value > 0 && status);
        }
        if (Is(i, "Status")) {
            std::size_t j = i + 1;
            if (j < tokens_.size() && tokens_[j].kind == TokenKind::Identifier) ++j;  // "Status made{...}"
            return (Is(j, "{") || Is(j, "(")) && StatusNumber(j + 1) > 0;
        }
        if ((Is(i, "Add") || Is(i, "Error")) && Is(i + 1, "(")) return IsRefusalCode(PositiveNumber(i + 2));
        if (!IsRefusalCode(PositiveNumber(i)) || !Is(i + 1, ",")) return false;
        // The text beside it, or on the next line of a row that opens here.
        if (i + 2 == tokens_.size()) return Is(0, "{");
        return tokens_[i + 2].kind == TokenKind::Literal && tokens_[i + 2].text.front() == '"';
    }

    // A status named again in a constant of its own: an integer constant
    // ("constexpr std::int32_t kNotFound = 500;", "const int kInUse{3100};")
    // or an enumerator ("kNameInUse = 3100,") that holds one.
    bool StatusConstant(std::size_t i) const {
        if (i >= tokens_.size() || tokens_[i].kind != TokenKind::Identifier) return false;
        const std::string_view name = tokens_[i].text;
        if (name.size() < 2 || name[0] != 'k' || !(name[1] >= 'A' && name[1] <= 'Z')) return false;
        static constexpr std::array<std::string_view, 10> kIntegers{"int",     "long",     "short",    "unsigned",
                                                                    "int16_t", "int32_t",  "int64_t",  "uint16_t",
                                                                    "uint32_t", "uint64_t"};
        const bool integer =
            i > 0 && std::find(kIntegers.begin(), kIntegers.end(), tokens_[i - 1].text) != kIntegers.end();
        const bool enumerator = i == 0 && Is(i + 1, "=");
        if (!integer && !enumerator) return false;
        if (Is(i + 1, "=") && (i + 3 == tokens_.size() || Is(i + 3, ";") || Is(i + 3, ",") || Is(i + 3, "}"))) {
            return IsRefusalCode(PositiveNumber(i + 2));
        }
        return Is(i + 1, "{") && Is(i + 3, "}") && IsRefusalCode(PositiveNumber(i + 2));
    }

    bool HasRawStatus(bool in_status_switch) const {
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (StatusCompared(i) || StatusSet(i) || StatusConstant(i)) return true;
            // From 500 on: a "case 1:" over a plain code or number counts something else.
            if (in_status_switch && Is(i, "case") && IsRefusalCode(PositiveNumber(i + 1)) && Is(i + 2, ":")) {
                return true;
            }
        }
        return false;
    }

    // ---- Switches ----

    bool TypeSwitch() const { return SwitchOver(&Line::TypeName); }
    bool StatusSwitch() const { return SwitchOver(&Line::StatusName); }

    bool HasRawCode(bool in_type_switch) const {
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (Compared(i) || Listed(i) || Assigned(i) || ListTypeGiven(i) || ReportCodeGiven(i) ||
                RepeatedConstant(i)) {
                return true;
            }
            if (in_type_switch && NumberedCase(i)) return true;
        }
        return false;
    }

private:
    // Whether the line opens a switch over what `name` finds a name of.
    bool SwitchOver(std::size_t (Line::*name)(std::size_t) const) const {
        for (std::size_t i = 0; i + 1 < tokens_.size(); ++i) {
            if (!Is(i, "switch") || !Is(i + 1, "(")) continue;
            for (std::size_t j = i + 2; j < tokens_.size(); ++j) {
                if ((this->*name)(j) > 0) return true;
            }
        }
        return false;
    }

    // A constant's name repeats a catalogue code when, less its "k" and
    // perhaps the words that say what kind of code it is, it is the name of
    // a named value with that code (kGroupItem = 6, kListAccounts = 1,
    // kInvoice = 13, kJournalReport = 14, kBlankColumn = 11, the report
    // field kSplitAccount = 51), or when it says it is a list type or an
    // object, item, account or transaction type and holds one of that
    // kind's codes (kClassList = 10, kObjectType = 47).
    static bool RepeatsCatalogueCode(std::string_view name, long value) {
        if (name.size() < 2 || name[0] != 'k' || !(name[1] >= 'A' && name[1] <= 'Z')) return false;
        std::vector<std::string_view> words;
        for (std::size_t at = 1; at < name.size();) {
            std::size_t end = at + 1;
            while (end < name.size() && !(name[end] >= 'A' && name[end] <= 'Z')) ++end;
            words.push_back(name.substr(at, end - at));
            at = end;
        }
        struct KindWord {
            std::string_view word;
            CodeKind kind;
        };
        static constexpr std::array<KindWord, 8> kKindWords{{{"List", CodeKind::List},
                                                             {"Object", CodeKind::Object},
                                                             {"Item", CodeKind::Item},
                                                             {"Account", CodeKind::Account},
                                                             {"Txn", CodeKind::Txn},
                                                             {"Report", CodeKind::Report},
                                                             {"Field", CodeKind::ReportField},
                                                             {"Column", CodeKind::ReportField}}};
        std::string rest;
        std::vector<CodeKind> said;  // the kinds the name says it holds
        for (std::size_t w = 0; w < words.size(); ++w) {
            const auto kind = std::find_if(kKindWords.begin(), kKindWords.end(),
                                           [&](const KindWord& k) { return k.word == words[w]; });
            if (kind != kKindWords.end()) {
                const bool typed = w + 1 < words.size() && words[w + 1] == "Type";
                // "Report Type" is a report's family, not its code.
                const bool says = kind->kind != CodeKind::Report && kind->kind != CodeKind::ReportField;
                if (says && (kind->kind == CodeKind::List || typed)) said.push_back(kind->kind);
                if (typed) ++w;
                continue;
            }
            if (words[w] == "Type") continue;
            rest += words[w];
        }
        if ((!rest.empty() && IsNamedCode(rest, value)) || IsNamedCode(name.substr(1), value)) return true;
        return std::any_of(said.begin(), said.end(), [&](CodeKind kind) { return IsCode(kind, value); });
    }

    const std::vector<Token>& tokens_;
};

bool IsSource(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".h";
}

// The tables the codes are named in.
bool IsCodeTable(std::string_view path) {
    return path == "library/framework/CatalogueCodes.h" || path.ends_with(".def");
}

std::string Trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The folders the rule holds in.
constexpr std::array<std::string_view, 4> kCheckedFolders{"library", "exporter", "webconnector", "sandbox"};

}  // namespace

bool HasRawTypeCode(std::string_view line, bool in_type_switch) {
    const std::vector<Token> tokens = Tokenize(line);
    return Line(tokens).HasRawCode(in_type_switch);
}

bool HasRawStatusCode(std::string_view line, bool in_status_switch) {
    const std::vector<Token> tokens = Tokenize(line);
    return Line(tokens).HasRawStatus(in_status_switch);
}

std::vector<RawCode> CheckRawCodes(const std::filesystem::path& top) {
    std::vector<RawCode> found;
    std::vector<std::filesystem::path> files;
    for (const std::string_view folder : kCheckedFolders) {
        if (!std::filesystem::is_directory(top / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top / folder)) {
            if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string relative = std::filesystem::relative(path, top).generic_string();
        if (IsTestFile(relative) || IsCodeTable(relative)) continue;
        std::ifstream in(path);
        std::string text;
        int number = 0;
        // The depth of braces where a switch over a type, or over a status,
        // began; -1 outside one.
        int depth = 0;
        int type_switch = -1;
        int status_switch = -1;
        while (std::getline(in, text)) {
            ++number;
            const std::vector<Token> tokens = Tokenize(text);
            const Line line(tokens);
            if (line.TypeSwitch()) type_switch = depth;
            if (line.StatusSwitch()) status_switch = depth;
            if (line.HasRawCode(type_switch >= 0)) {
                found.push_back({relative, number, Trimmed(text), CodeFamily::Catalogue});
            } else if (line.HasRawStatus(status_switch >= 0)) {
                found.push_back({relative, number, Trimmed(text), CodeFamily::Status});
            }
            for (const Token& token : tokens) {
                if (token.text == "{") ++depth;
                if (token.text != "}") continue;
                --depth;
                if (depth <= type_switch) type_switch = -1;
                if (depth <= status_switch) status_switch = -1;
            }
        }
    }
    return found;
}

std::string Describe(const RawCode& found) {
    const std::string where = found.file + ":" + std::to_string(found.line);
    if (found.family == CodeFamily::Status) {
        return where +
               ": compares or sets a QuickBooks status as a raw number, or names one again (name it from "
               "platform/requestprocessor/StatusCodes.h): " +
               found.text;
    }
    return where +
           ": compares or sets a code (a type, a report, a report field) as a raw number, or names a "
           "catalogue code again (name it from CatalogueCodes.h): " +
           found.text;
}

}  // namespace layercheck

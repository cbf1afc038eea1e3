// The account record, its field table, and the account list.
#include "library/items/Accounts.h"

#include <algorithm>
#include <ctime>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/engine/ObjLib.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {


// The separator of a number-and-name text: a blank, the middle dot, a blank.
constexpr std::string_view kDotBlank = "\xC2\xB7 ";

// Today at the present time of day, as an opening balance is dated.
OleDate Now() {
    // tm_year counts from 1900 and tm_mon from 0, so a January in 2024 comes as 124 and 0 and
    // needs both corrections to give 2024 and 1.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return OleDate::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec);
}

// The two parts of a key text: the number before " · " (the whole text when
// it holds none) and the key after it.
struct AccountKey {
    // Both parts are views into the text handed to SplitKey, so a key must not outlive that text.
    std::string_view number;
    std::string_view key;
    // Tells a text that begins with the dot from an empty text: both leave the two views empty,
    // but only the first must be refused before any lookup.
    bool starts_with_dot = false;
};

// Works on bytes, where the dot takes two and its blank one. In "1000 · Checking" the dot is found
// at 5, so the number is the first 4 bytes and the key starts at 8. A text without the dot fills
// both parts, which lets "1100" be tried as a name first and as a number after that.
AccountKey SplitKey(std::string_view text) {
    const std::size_t dot = text.find(kDotBlank);
    if (dot == std::string_view::npos) return {text, text};
    if (dot == 0) return {{}, {}, true};
    // The number ends before the blank in front of the dot.
    return {text.substr(0, dot - 1), text.substr(dot + kDotBlank.size())};
}

}  // namespace

// --- the field table ------------------------------------------------------------

struct AccountRows {
    // "AccountType": its catalogue text ("???" reads as a bank account).
    static void ReadType(Account& a, platform::XmlNode child) {
        const std::string text = child.Text();
        a.account_type_ = text == "???" ? 3 : CatalogueEnum(yweAccountType).Item(text)->Code();
    }
    static void WriteType(const Account& a, xmlBldr& b, std::string_view element, Body) {
        // The catalogue takes a 16-bit code while the field holds 32 bits. Without this check the
        // cast would wrap: 65539 would turn into 3 and be written as a bank account.
        if (a.account_type_ < INT16_MIN || a.account_type_ > INT16_MAX) RaiseLibraryError("TypeCodes", "Unknown Code");
        const auto& value = CatalogueEnum(yweAccountType).ItemByCode(static_cast<std::int16_t>(a.account_type_));
        b.CreateElement(element, value->ElementText());
    }
    static void ClearType(Account& a) { a.account_type_ = 0; }
    static constexpr FieldCodec<Account> kType{&ReadType, &WriteType, &ClearType};

    // The date of the opening balance goes with the balance in an add.
    static void ReadNothing(Account&, platform::XmlNode) {}
    // With a zero balance the element is left out altogether. With any other balance XMLInsert has
    // already filled in a missing date, so there is one to format here.
    static void WriteBalanceDate(const Account& a, xmlBldr& b, std::string_view element, Body) {
        if (!a.opening_balance_.IsZero()) b.CreateElement(element, FormatQbDate(a.opening_balance_date_));
    }
    // Writes only: the date is read through the row that has the member itself as its slot, so the
    // read function is there just to fill its place.
    static constexpr FieldCodec<Account> kBalanceDate{&ReadNothing, &WriteBalanceDate};

    // "TaxLineInfoRet": the tax line's id and name.
    static void ReadTaxLine(Account& a, platform::XmlNode child) {
        // The two values are taken by position, not by element name: the id has to be the first
        // child and the name the second.
        a.tax_line_id_ = ReadQbInt16(child.Child(0).Text());
        a.tax_line_name_ = child.Child(1).Text();
    }
    // The write half of the codecs whose rows are only parsed, kTaxLine and kDataExt.
    static void WriteNothing(const Account&, xmlBldr&, std::string_view, Body) {}
    static void ClearTaxLine(Account& a) {
        a.tax_line_id_ = 0;
        a.tax_line_name_.clear();
    }
    static constexpr FieldCodec<Account> kTaxLine{&ReadTaxLine, &WriteNothing, &ClearTaxLine};

    static void ReadDataExt(Account& a, platform::XmlNode child) { ReadDataExtRet(a, child); }
    static constexpr FieldCodec<Account> kDataExt{&ReadDataExt, &WriteNothing};
};

// The rows also give the order of the elements in a body: the add body runs from Name to
// OpenBalanceDate just as they stand here. IsActive and OpenBalanceDate each have two rows because
// their place or their writing rule differs between bodies, so a change to one row usually
// concerns its twin too.
std::span<const Field<Account>> Account::Fields() {
    using A = Account;
    // The guard for the fields whose setters go through Change. AccountType has a codec as its
    // slot instead of a member, so its row carries no guard and SetAccountType applies the same
    // one by hand.
    constexpr FieldGuard kNewOnly = FieldGuard::NewOnly();
    // Static, because the returned span points at the rows and is used after the call has ended.
    static constexpr Field<A> kRows[] = {
        ListIDRow<A>(),
        TimeCreatedRow<A>(),
        TimeModifiedRow<A>(),
        EditSequenceRow<A>(),
        {.element = "Name", .slot = &A::name_, .bodies = kRecord | kAdd},
        {.element = "FullName", .slot = &A::received_full_name_, .bodies = kParse},
        {.element = "IsActive", .slot = &A::is_active_, .bodies = kRecord | kAdd, .ret_flag = FlagText::TrueFalse,
         .setter = kNewOnly},
        {.element = "ParentRef", .slot = &A::parent_ref_, .bodies = kRecord | kAdd},
        {.element = "AccountType", .slot = &AccountRows::kType, .bodies = kRecord | kAdd},
        {.element = "AccountNumber", .slot = &A::number_, .bodies = kRecord | kAdd, .setter = kNewOnly},
        {.element = "BankNumber", .slot = &A::bank_number_, .bodies = kRecord | kAdd, .setter = kNewOnly},
        {.element = "Desc", .slot = &A::description_, .bodies = kRecord | kAdd, .setter = kNewOnly},
        // An add carries a balance that is not 0, also a negative one, with its
        // date: a balance the caller set is never dropped.
        {.element = "OpenBalance", .slot = &A::opening_balance_, .bodies = kRecord | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kNewOnly},
        {.element = "OpenBalanceDate", .slot = &A::opening_balance_date_, .bodies = kRecord, .setter = kNewOnly},
        {.element = "OpenBalanceDate", .slot = &AccountRows::kBalanceDate, .bodies = kAdd},
        {.element = "IsActive", .slot = &A::is_active_, .bodies = kRet, .ret_flag = FlagText::TrueFalse},
        SublevelRow<A>(),
        {.element = "LastCheckNumber", .slot = &A::last_check_number_, .bodies = kRecord, .setter = kNewOnly},
        {.element = "Balance", .slot = &A::balance_, .bodies = kRecord},
        {.element = "TotalBalance", .slot = &A::total_balance_, .bodies = kRecord},
        UserDataRow<A>(),
        {.element = "DataExtRet", .slot = &AccountRows::kDataExt, .bodies = kParse},
        {.element = "TaxCodeRef", .slot = &A::tax_code_, .bodies = kParse},
        {.element = "CurrencyRef", .slot = &A::currency_, .bodies = kParse},
        {.element = "CashFlowClassification", .slot = &A::cash_flow_classification_, .bodies = kParse},
        {.element = "TaxLineInfoRet", .slot = &AccountRows::kTaxLine, .bodies = kParse},
        {.element = "SpecialAccountType", .slot = &A::special_account_type_, .bodies = kParse},
    };
    return kRows;
}

// --- Account ----------------------------------------------------------------------

Account::Account()
    : tax_code_(yxListObjectRef::Make(ywListTaxCodes)), currency_(yxListObjectRef::Make(ywListCurrencies)) {}

// The guard raises before the assignment, so a refused change leaves the old type in place. The
// code itself isn't checked here; WriteType looks it up when a body is written.
void Account::SetAccountType(std::int32_t account_type) {
    GuardField(FieldGuard::NewOnly());
    account_type_ = account_type;
}

// The constant holds only the dot and the blank after it, so the blank in front is added here.
// SplitKey expects exactly this form, which makes the result usable as a key of the list.
std::string Account::NameWithNumber() const {
    if (number_.empty()) return name_;
    std::string text = number_;
    text.append(" ").append(kDotBlank).append(name_);
    return text;
}

std::string Account::FullNameWithNumber() const {
    const auto& root = Session().CompanyRoot;
    // Without a company root or its preferences the numbers count as switched off, and the plain
    // FullName is returned.
    const auto preferences = root ? root->CompanyPreferences() : nullptr;
    if (!preferences || !preferences->IsUsingAccountNumbers()) return FullName();
    const std::string& parent = parent_ref_->FullName();
    if (parent.empty()) return NameWithNumber();

    const std::shared_ptr<yxList> accounts = ListOfType(ywListAccounts);
    std::string text;
    std::size_t from = 0;
    // Takes the parent path one level at a time. For "Assets:Cash" the first round ends at 6 and
    // looks up "Assets"; the second finds no further colon, ends at 11 and looks up "Assets:Cash";
    // then from is 12 and the loop stops.
    while (from <= parent.size()) {
        std::size_t to = parent.find(':', from);
        if (to == std::string::npos) to = parent.size();
        // The path runs from the start of the text and not from the current level, since the list
        // files accounts under their full names.
        const std::string_view path(parent.data(), to);
        // Asking ItemExists first turns a level that isn't held into a null, so that the error
        // below can name the path that failed.
        const auto ancestor = accounts->ItemExists(path) ? std::dynamic_pointer_cast<Account>(accounts->Item(path))
                                                         : nullptr;
        if (!ancestor) RaiseLibraryError("Account", "The parent account " + std::string(path) + " was not found");
        if (!text.empty()) text.append(":");
        text.append(ancestor->NameWithNumber());
        from = to + 1;
    }
    text.append(":").append(NameWithNumber());
    return text;
}

// Goes down the tree by recursion and takes balance_ of each account, so every account below this
// one counts once. With B (10) and D (20) under A, and C (5) under B, the sum for A is 10 + 5 + 20
// = 35.
Amount Account::SumChildBalances() {
    Amount sum;
    const auto children = Children();
    for (long i = 1; i <= children->Count(); ++i) {
        // The entry and the account behind it are fetched separately: when Object gives no
        // Account, Item still supplies the full name for the error.
        const auto child = std::dynamic_pointer_cast<Account>(children->Object(i));
        if (!child) {
            RaiseLibraryError("Account", "The sub-account " + children->Item(i)->FullName() + " was not found");
        }
        sum += child->balance_ + child->SumChildBalances();
    }
    return sum;
}

Amount Account::RollUpBalances() { return balance_ + SumChildBalances(); }

// Sets the member directly and past the setter's guard, so it also works for a stored account. A
// date already there is kept, which makes repeated calls harmless.
void Account::DateTheOpeningBalance() {
    if (opening_balance_date_.IsNone()) opening_balance_date_ = Now();
}

std::int32_t Account::XMLInsert(xmlBldr& builder) {
    // A zero balance stays undated, as WriteBalanceDate then leaves the date out of the add.
    if (!opening_balance_.IsZero()) DateTheOpeningBalance();
    return ListObject::XMLInsert(builder);
}

std::int32_t Account::XMLQueryRs(xmlBldr& builder) {
    // Dates the account whatever its balance, unlike XMLInsert: the record row for OpenBalanceDate
    // has no condition on the balance.
    DateTheOpeningBalance();
    return ListObject::XMLQueryRs(builder);
}

// The parent (found, and of the account's own type) before the lengths.
void Account::ValidateFields() {
    auto errors = Errors();
    // An empty result, or a parent of a kind without an account type, skips the type comparison;
    // the length checks run all the same.
    const auto parent = ValidateParentRef(*this, ywListAccounts);
    const auto kind = std::dynamic_pointer_cast<yxAccountKind>(parent);
    if (kind && kind->AccountType() != account_type_) errors->Add(ErrorId::ParentAccountTypeMismatch, "Parent");
    // The limits are inclusive: 7 characters pass and 8 are recorded. No check ends the method, so
    // one pass can record several errors, in the order of these lines.
    if (TextLength(number_) > 7) errors->Add(ErrorId::AccountNumberTooLong, "Number");
    if (TextLength(bank_number_) > 25) errors->Add(ErrorId::BankNumberTooLong, "BankNumber");
    if (TextLength(description_) > 29) errors->Add(ErrorId::AccountDescTooLong, "Description");
}

// --- Accounts: members ------------------------------------------------------------------

std::shared_ptr<yxListObject> Accounts::Item(std::string_view key) {
    const AccountKey parts = SplitKey(key);
    // An empty key is handed to the base so that the store raises its own error for it.
    if (parts.starts_with_dot) return ListCollectionBase::Item(std::string_view{});
    // The search must not raise here, because a name that isn't held may still be found by its
    // number. A name wins over a number: "1000 · Savings" falls through to the first account
    // numbered 1000 only when no "Savings" is held.
    if (const MemberPtr* held = MemberStore().Find(parts.key, std::nothrow)) return *held;
    // Reached for a key with nothing in front to serve as a number, such as an empty text; the
    // base lookup then raises for the missing key.
    if (parts.number.empty()) return ListCollectionBase::Item(parts.key);
    for (const auto& account : *this) {
        if (account->Number() == parts.number) return account;
    }
    return nullptr;
}

// Follows the same branches as Item, with false where Item raises or gives null. The two have to
// be changed together, since callers such as FullNameWithNumber and GetByFullName ask here before
// they fetch.
bool Accounts::ItemExists(std::string_view key) const {
    const AccountKey parts = SplitKey(key);
    if (parts.starts_with_dot) return false;
    if (MemberStore().Contains(parts.key)) return true;
    if (parts.number.empty()) return false;
    for (const auto& account : *this) {
        if (account->Number() == parts.number) return true;
    }
    return false;
}

Accounts::Pointer Accounts::Member(std::string_view key) { return std::static_pointer_cast<Account>(Item(key)); }

Accounts::Pointer Accounts::Add(std::int32_t account_type, std::string name, std::string parent,
                                std::string bank_number, std::string description, bool is_active, std::string number,
                                Amount opening_balance, OleDate opening_balance_date) {
    Errors()->Clear();
    auto account = std::make_shared<Account>();
    // Raises before the account is filed, so a refused call leaves the list without a new member.
    if (!IsMasterCollection()) Raise(ErrorId::MasterCollectionOnly, "Account");
    ListObjectAccess::SetName(*account, std::move(name));
    account->SetAccountType(account_type);
    account->SetBankNumber(std::move(bank_number));
    account->SetDescription(std::move(description));
    account->SetIsActive(is_active);
    account->SetNumber(std::move(number));
    account->SetOpeningBalance(opening_balance);
    account->SetOpeningBalanceDate(opening_balance_date);
    std::int16_t levels = 0;
    // Counted before the path is moved away below. An empty parent gives level 0, "A" gives 1, and
    // "A:B" with its one colon gives 2.
    if (!parent.empty()) levels = static_cast<std::int16_t>(1 + std::count(parent.begin(), parent.end(), ':'));
    ListObjectAccess::SetParent(*account, std::move(parent));
    account->SetSublevel(levels);
    // Name and parent are set by now, and they make up the full name the account is filed under; a
    // later change of either would not fit the key.
    AddKeyedMember(account);
    LinkToParent(*this, *account);
    return account;
}

// --- Accounts: queries -----------------------------------------------------------------------

long Accounts::QueryByActiveStatus(std::string_view status, long max_returned, std::string_view mdb_path) {
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregate("AccountQueryRq", "requestID", "1");
    // Zero and negative limits are not sent, so the query then runs without a limit.
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    // Whether the filter may be written depends on the request, the class and the builder's
    // version; when it may not, the query goes out without it.
    if (WritesActiveStatus(status, "AccountQueryRq", std::string(Account::kDescriptor.class_name), b.GateVersion())) {
        b.CreateElement("ActiveStatus", status);
    }
    b.AddDataExtTag(IncludeDataExtensions(), Account::kDescriptor.object_type);
    return SendFilterQuery({std::string("AccountQueryRq"), Account::kDescriptor.mirror_table}, mdb_path);
}

long Accounts::GetAll(long max_returned, std::string_view mdb_path) {
    return QueryByActiveStatus("All", max_returned, mdb_path);
}

long Accounts::GetActive(long max_returned, std::string_view mdb_path) {
    return QueryByActiveStatus("ActiveOnly", max_returned, mdb_path);
}

long Accounts::GetByAccountType(std::int32_t account_type, long max_returned, std::string_view mdb_path) {
    // Converted first, so an unknown code raises before the errors are cleared or the builder is
    // reset.
    const std::string type = EnumCodeToXmlTag(account_type, yweAccountType);
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly("AccountQueryRq");
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    b.CreateElement("AccountType", type);
    return SendFilterQuery({std::string("AccountQueryRq"), Account::kDescriptor.mirror_table}, mdb_path);
}

long Accounts::GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned, std::string_view mdb_path) {
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly("AccountQueryRq");
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    if (WritesActiveStatus("All", "AccountQueryRq", std::string(Account::kDescriptor.class_name), b.GateVersion())) {
        b.CreateElement("ActiveStatus", "All");
    }
    // Either end may be left open: a date that is none writes no element, so the span is unbounded
    // on that side.
    if (!from_date.IsNone()) b.CreateElement("FromModifiedDate", FormatQbDateTime(from_date));
    if (!to_date.IsNone()) b.CreateElement("ToModifiedDate", FormatQbDateTime(to_date));
    return SendFilterQuery({std::string("AccountQueryRq"), Account::kDescriptor.mirror_table}, mdb_path);
}

Accounts::Pointer Accounts::GetByFullName(std::string_view full_name, std::string_view mdb_path) {
    // An empty name gives no account and sends no query.
    if (full_name.empty()) return nullptr;
    // ItemExists also matches numbers, so "1100" can be answered by the held account with that
    // number.
    if (ItemExists(full_name)) {
        // An answer from memory sends no query, so errors of an earlier call are cleared here.
        Errors()->Clear();
        return Member(full_name);
    }
    return std::static_pointer_cast<Account>(FetchByFullName(full_name, mdb_path));
}

// --- Accounts: loading --------------------------------------------------------------------------

void Accounts::LoadFromQueryRs(platform::XmlNode response) {
    Clear();
    // All records are parsed before any is filed, because a child can come ahead of its parent in
    // the answer and its key depends on the names of its ancestors.
    std::vector<std::shared_ptr<Account>> parsed;
    parsed.reserve(response.ChildCount());
    for (platform::XmlNode record : response.ChildNodes()) {
        auto account = std::make_shared<Account>();
        ListObjectAccess::ParseRet(*account, record);
        parsed.push_back(std::move(account));
    }
    LinkChildrenByListID(parsed);
}

void Accounts::LinkChildrenByListID(const std::vector<std::shared_ptr<Account>>& parsed) {
    // Holds plain pointers; the accounts stay alive through the vector the caller passes in. If a
    // ListID comes twice, emplace keeps the first.
    std::unordered_map<std::string, const Account*> by_list_id;
    by_list_id.reserve(parsed.size());
    for (const auto& account : parsed) by_list_id.emplace(account->ListID(), account.get());

    // Each sub-account's parent path from its ancestors' names; an ancestor
    // missing from the answer (or a chain that never reaches the top)
    // leaves the path it was parsed with.
    for (const auto& account : parsed) {
        if (account->Sublevel() > 0) {
            std::string path;
            const Account* current = account.get();
            // Bounds the climb when parent links form a circle. With two accounts that name each
            // other, the third step exceeds the size of 2 and ends it, while a chain without a
            // circle never needs more steps than there are accounts.
            std::size_t steps = 0;
            bool complete = true;
            while (current->Sublevel() > 0) {
                const auto parent = by_list_id.find(current->ParentRef()->ListID());
                if (parent == by_list_id.end() || ++steps > parsed.size()) {
                    complete = false;
                    break;
                }
                current = parent->second;
                // Each ancestor's name goes in front of what is there: for C under B under A the
                // path is "B" first and then "A:B".
                path = path.empty() ? current->Name() : current->Name() + ":" + path;
            }
            // Set on the parent reference before the account is filed below, so that its key is
            // built from the new path.
            if (complete) ListRefAccess::SetFullName(*account->ParentRef(), std::move(path));
        }
        // A key held already (letter case aside) keeps the account filed first
        // rather than ending the load with the store's duplicate-key error,
        // which would lose every account after it.
        if (MemberStore().Contains(account->CollectionKey())) continue;
        AddKeyedMember(account);
    }

    // A second pass, because a parent may have been filed after its child. It runs over the
    // members and not the parsed records, so an account skipped as a duplicate is not linked. A
    // parent that isn't held is passed over without an error.
    for (const auto& account : *this) {
        const std::string parent = account->Parent();
        if (parent.empty()) continue;
        if (const MemberPtr* held = MemberStore().Find(parent, std::nothrow)) {
            (*held)->Children()->Add(account->FullName(), ywListAccounts);
        }
    }
}

}  // namespace quadrel

// Test support: a transaction kind declared on the engine the way the
// transaction classes are, with the common invoice header, a customer, an
// accounts-receivable account and a sales tax code as validated references,
// a class as a plain one, a ship-to address, item lines, linked
// transactions and custom fields, and its master collection filed in a
// company root of the test's own.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "library/engine/ListRefAccess.h"
#include "library/engine/TxnCollection.h"
#include "library/engine/TxnObject.h"
#include "library/records/AddressAccess.h"
#include "library/records/AddressField.h"
#include "library/records/TxnCustomFields.h"
#include "library/records/TxnLineSets.h"
#include "library/records/testing/RecordsTestLists.h"
#include "library/session/Company.h"

namespace quadrel::testing {

// Declares a small but complete invoice kind for the engine, together with its master collection
// and a company to file it in. The engine works from the descriptor, the field rows and the line
// kinds, and calls back through the overrides for line sets, header checks and saving. A test
// first builds LinedInvoiceCompany, which points the session at its lists, then takes the
// collection from Invoices() and adds invoices, whose setters look names up in those lists. Item
// lines and the address keep their own changed state, which ObjectState merges into the invoice's.
class LinedInvoice final : public TxnObject<LinedInvoice> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "Invoice",
        .class_name = "Invoice",
        .mirror_table = "Invoice",
        .object_type = ywObjectTypeInvoice,
        .keying = TxnKeying::ByTxnId,
        .validate_field = TxnValidateField::Position,
        .master_getter = "Invoices",
        .guard = TxnGuard::Flagged,
        .reload_takes_linked_txns = true,
        .line_keep = TxnLineKeep::DescriptionOrAmount,
        .linked_txns_excuse_no_lines = true,
        .links_in_add = true,
    };
    static std::span<const Field<LinedInvoice>> Fields() {
        // The table is inside the function because the class is complete there, so the rows can
        // take pointers to private members declared further down.
        static constexpr Field<LinedInvoice> kRows[] = {
            TxnIdRow<LinedInvoice>(),
            TimeCreatedRow<LinedInvoice>(),
            TimeModifiedRow<LinedInvoice>(),
            EditSequenceRow<LinedInvoice>(),
            {"CustomerRef", &LinedInvoice::customer_, kRecord | kAdd | kMod},
            {"ClassRef", &LinedInvoice::class_, kRecord | kAdd | kMod},
            {"ARAccountRef", &LinedInvoice::ar_account_, kRecord | kAdd | kMod},
            TxnDateRow<LinedInvoice>(WriteWhen::NotEmpty),
            RefNumberRow<LinedInvoice>(),
            {"ShipAddress", &kAddressField<LinedInvoice, &LinedInvoice::ship_to_>, kRecord | kAdd | kMod},
            MemoRow<LinedInvoice>(),
            {"CustomerSalesTaxCodeRef", &LinedInvoice::sales_tax_code_, kRecord | kAdd | kMod},
            {"ExchangeRate", &LinedInvoice::exchange_rate_, kRecord | kAdd | kMod, WriteWhen::NotEmpty,
             FlagText::OneZero, DateText::Date, Amount::FromWhole(8)},
        };
        return kRows;
    }
    static std::span<const TxnLineElement> LineKinds() {
        // Plain lines and group lines both end up in the one item-line set; the flag on the second
        // row marks the groups.
        static constexpr TxnLineElement kKinds[] = {{"InvoiceLineRet", 0}, {"InvoiceLineGroupRet", 0, true}};
        return kKinds;
    }

    // The first number in each rule is the list type to search, the same one the matching
    // reference below is made with.
    static constexpr ValidatedRef kCustomerRule{5, EmptyName::KeepsOld, ErrorId::InvalidCustomer};
    // The 2 is the account type asked for. Of the accounts in LinedInvoiceCompany, "Accounts
    // Receivable" has type 2 and "Checking" type 4, so the second serves to bring out
    // NotARAccount.
    static constexpr ValidatedRef kARAccountRule{1, EmptyName::Refused, ErrorId::InvalidTxnAccount, 2,
                                                 ErrorId::NotARAccount};
    static constexpr ValidatedRef kSalesTaxCodeRule{2, EmptyName::Clears, ErrorId::SalesTaxCodeMissing};

    LinedInvoice()
        : item_lines_(kDescriptor.object_type, EventSink(), kDescriptor.line_keep),
          linked_(kDescriptor.object_type),
          custom_fields_(kDescriptor.object_type) {
        // The address is made by its member initializer, so it exists by now. It is told its owner
        // here because its own constructor is given none.
        AddressAccess::SetOwnerType(*ship_to_, kDescriptor.object_type);
        AddressAccess::SetListOwned(*ship_to_, false);
    }

    // --- what a class's client sees ----------------------------------------------------
    std::shared_ptr<txnItemLines> ItemLines() {
        // Only this getter asks for the late load. ObjectState and SaveDataExtensions go to
        // item_lines_ directly, so looking at the state or saving values does not load lines.
        LoadLinesLate();
        return item_lines_.Lines();
    }
    // The first call makes the list even though the method is const, because LinkedTxnSet keeps
    // its pointer mutable.
    std::shared_ptr<txnLinkedTransactions> LinkedTxns() const { return linked_.Lines(); }
    const std::shared_ptr<Address>& ShipTo() const noexcept { return ship_to_; }
    std::shared_ptr<DataExtensions> CustomFields() { return custom_fields_.CustomFields(); }

    const std::string& Customer() const { return customer_->FullName(); }
    void SetCustomer(std::string_view name) {
        // When no reference comes back, both the old customer and the object's state are left
        // alone.
        if (auto ref = ResolveValidatedRef(kCustomerRule, name)) {
            MarkDirty(true);
            customer_ = std::move(ref);
        }
    }
    const std::string& ARAccount() const { return ar_account_->FullName(); }
    void SetARAccount(std::string_view name) {
        // Marked before the name is looked up, so the state changes even when the name is refused
        // and the old account stays.
        MarkDirty(true);
        if (auto ref = ResolveValidatedRef(kARAccountRule, name)) ar_account_ = std::move(ref);
    }
    const std::string& SalesTaxCode() const { return sales_tax_code_->FullName(); }
    void SetSalesTaxCode(std::string_view name) {
        if (auto ref = ResolveValidatedRef(kSalesTaxCodeRule, name)) {
            MarkDirty(true);
            sales_tax_code_ = std::move(ref);
        }
    }
    double ExchangeRate() const noexcept { return exchange_rate_; }
    void SetExchangeRate(double rate) {
        MarkDirty(false);
        exchange_rate_ = rate;
    }
    const std::string& Class() const { return class_->FullName(); }
    void SetClass(std::string name) {
        MarkDirty(true);
        // A plain reference: the name is stored without being looked up, so a class missing from
        // the list raises no error here.
        ListRefAccess::SetFullName(*class_, std::move(name));
    }
    void SetMemo(std::string memo) {
        MarkDirty(true);
        SetMemoValue(std::move(memo));
    }
    void SetTxnDate(OleDate date) {
        MarkDirty(true);
        SetTxnDateValue(date);
    }

    // A stored invoice whose address or lines changed counts as changed.
    ywEnumObjectState ObjectState() const override {
        const ywEnumObjectState stored = TxnObjectBase::ObjectState();
        // Only a Clean invoice needs a closer look. Any other stored state is returned as it is,
        // so a new invoice with a changed address does not turn into a merely changed one.
        if (stored != ywObjectStateClean) return stored;
        // The setters above mark the invoice themselves; the address and the lines are handed out
        // and can change without it knowing, so they are asked. Linked transactions are not.
        if (ship_to_->ObjectState() == ywObjectStateDirty || item_lines_.LinesDirty()) return ywObjectStateDirty;
        return stored;
    }

    // The invoice form of the save: the public fields, the lines', then
    // the application's.
    bool SaveDataExtensions(std::string_view txn_id) override {
        // Uses the lines at hand, by position of the set, rather than ItemLines(), so a save
        // starts no late load.
        custom_fields_.CommitCustomFields(txn_id, item_lines_.Lines().get());
        custom_fields_.CommitApplicationFields(txn_id);
        return false;
    }
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return custom_fields_.CustomFields(); }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return custom_fields_.ApplicationFields(); }

    // What the tests watch.
    int amount_changes = 0;
    // Makes ValidateHeader read the lines, for tests of a late load that starts in the middle of
    // the checks.
    bool read_lines_in_checks = false;

protected:
    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    TxnLineSet* LinkedTxnLines() override { return &linked_; }
    // Counts the calls instead of adding anything up, so a test can tell how often the engine
    // asked for new totals.
    void RecalculateTotals() override { ++amount_changes; }
    void ValidateHeader(yxErrors& errors) override {
        // Called for its side effect, the late load; the returned lines are not used.
        if (read_lines_in_checks) ItemLines();
        if (customer_->FullName().empty()) errors.Add(ErrorId::InvalidCustomer);
    }
    // Has to run before the response's lines replace the present ones, because it collects the
    // value sets from the lines as they stand.
    void SetAsideLineValues() override { set_aside_ = item_lines_.SetAsideCustomFields(); }
    void RestoreLineValues() override {
        item_lines_.RestoreCustomFields(set_aside_);
        // Lets go of the value sets of replaced lines and keeps them from being applied again
        // after a later commit.
        set_aside_.clear();
    }

private:
    std::shared_ptr<yxListObjectRef> customer_ = yxListObjectRef::Make(5);
    std::shared_ptr<yxListObjectRef> class_ = yxListObjectRef::Make(10);
    std::shared_ptr<yxListObjectRef> ar_account_ = yxListObjectRef::Make(1);
    std::shared_ptr<yxListObjectRef> sales_tax_code_ = yxListObjectRef::Make(2);
    std::shared_ptr<Address> ship_to_ = std::make_shared<Address>();
    double exchange_rate_ = 0;
    ItemLineSet item_lines_;
    LinkedTxnSet linked_;
    TxnCustomFields custom_fields_;
    // Holds the address of this object's own member, so a memberwise copy of an invoice would
    // point at the lines of the original.
    TxnLineSet* sets_[1] = {&item_lines_};
    ItemLineSet::SetAside set_aside_;
};

class LinedInvoices final : public TxnCollection<LinedInvoice> {
public:
    Pointer Add(OleDate date, std::string_view customer = {}) {
        Pointer invoice = BeginAddTyped();
        // Date and customer are set between the begin and the finish, so the invoice is filled in
        // by the time FinishAdd gets it. Without a customer the setter is skipped and the name
        // stays empty, which ValidateHeader reports as InvalidCustomer.
        invoice->SetTxnDate(date);
        if (!customer.empty()) invoice->SetCustomer(customer);
        FinishAdd(invoice);
        return invoice;
    }
};

// A company root whose table files the test kind's master collection
// beside the fake lists' one row.
inline const CompanyCollectionRow kLinedInvoiceCompanyRows[] = {
    kFakeCompanyRows[0],
    detail::CollectionRow<LinedInvoices>("Invoices", CollectionMade::Owned, true, {}, false,
                                         CollectionGuard::AnyEdition, CollectionRole::Plain),
};

// Stocks the lists with what one invoice needs: a customer, a right and a wrong account for the
// receivable rule, a taxable and a non-taxable code, and an item. The base constructor has run by
// then, so the session already points at this company while the lists are filled.
struct LinedInvoiceCompany : FakeCompanyLists {
    LinedInvoiceCompany() : FakeCompanyLists(kLinedInvoiceCompanyRows) {
        customers->Put(std::make_shared<FakeListObject>("Abercrombie & Kent", 2));
        accounts->Put(std::make_shared<FakeListObject>("Accounts Receivable", 0, 2));
        accounts->Put(std::make_shared<FakeListObject>("Checking", 0, 4));
        sales_tax_codes->Put(std::make_shared<FakeSalesTaxCode>("Tax", true));
        sales_tax_codes->Put(std::make_shared<FakeSalesTaxCode>("Non", false));
        auto consulting = std::make_shared<FakeItem>("Consulting", 1);
        // Gives the item a sales price that is easy to follow: a quantity of 3 at this price comes
        // to 300.
        consulting->sales_cost = 100;
        items->Put(consulting);
    }
    // The master collection of the test kind.
    std::shared_ptr<LinedInvoices> Invoices() const {
        // The cast is unchecked. It holds because the row filed as "Invoices", the name in the
        // descriptor's master_getter, makes a LinedInvoices; change the row's type and this line
        // must change with it.
        return std::static_pointer_cast<LinedInvoices>(TxnCollectionBase::MasterOf(LinedInvoice::kDescriptor));
    }
};

}  // namespace quadrel::testing

// Currencies: how their numbers read, what the read-only list refuses, and
// how the company root makes the list and references find it.
#include "library/engine/ListRefAccess.h"
#include "library/lists/CurrencyTypes.h"

#include <gtest/gtest.h>

#include <functional>

#include "library/engine/ListRefs.h"
#include "library/framework/LocaleDateText.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/Company.h"
#include "platform/error/testing/RaisedError.h"

namespace quadrel {
namespace {

using testing::RaisedBy;
using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

std::string Currency(std::string_view id, std::string_view name, std::string_view more) {
    return Ret("Currency", id, name, "<IsActive>true</IsActive>" + std::string(more));
}

class CurrencyTypesTest : public ::testing::Test {
protected:
    ScriptedQuickBooks qb;
    std::shared_ptr<CurrencyTypes> currencies = std::make_shared<CurrencyTypes>();
};

TEST_F(CurrencyTypesTest, RatesDropTheirPercentSignAndWholeNumbersRoundHalfToEven) {
    qb.Answer(Response(Rs("CurrencyQueryRs",
                          Currency("1-1", "Euro", "<ExchangeRate>1.25%</ExchangeRate><Symbol>E</Symbol><Code>EUR"
                                                  "</Code><IsEmu>true</IsEmu><EMURate>1.95583</EMURate><SymbolPos>"
                                                  "1.5</SymbolPos><DecimalSep>,</DecimalSep><DecimalPlaces>2.5"
                                                  "</DecimalPlaces><ThousandSep>.</ThousandSep><CurrencyCode>EUR"
                                                  "</CurrencyCode><CurrencyFormat><DecimalPlaces>9</DecimalPlaces>"
                                                  "</CurrencyFormat>") +
                              Currency("2-1", "Yen", "<ExchangeRate></ExchangeRate><DecimalPlaces>3.5</DecimalPlaces>"
                                                     "<SymbolPos>x</SymbolPos>"))));
    EXPECT_EQ(currencies->GetAll(), 2);
    EXPECT_EQ(qb.LastBody(), "<CurrencyQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></CurrencyQueryRq>");
    auto euro = currencies->Member("euro");
    EXPECT_EQ(euro->ExchangeRate(), 1.25);
    EXPECT_EQ(euro->EMURate(), 1.95583);
    EXPECT_EQ(euro->DecimalPlaces(), 2);
    EXPECT_EQ(euro->SymbolPos(), 2);
    EXPECT_TRUE(euro->IsEmu());
    EXPECT_EQ(euro->Symbol(), "E");
    EXPECT_EQ(euro->DecimalSep(), ",");
    EXPECT_EQ(euro->CurrencyCode(), "EUR");
    EXPECT_EQ(euro->TimeCreated(), LocaleDateTimeText(OleDate::FromParts(2024, 3, 1, 10, 15)));
    auto yen = currencies->Member(2);
    EXPECT_EQ(yen->ExchangeRate(), 0.0);
    EXPECT_EQ(yen->DecimalPlaces(), 4);
    EXPECT_EQ(yen->SymbolPos(), 0);  // no number at the start
    EXPECT_TRUE(currencies->Validate());
    EXPECT_EQ(currencies->Errors()->Count(), 0);

    EXPECT_EQ(ReadRoundedInt16(" -2.5 x"), -2);
    EXPECT_EQ(RaisedBy([] { ReadRoundedInt16("40000"); }).Number(), platform_errors::kOverflow);
}

TEST_F(CurrencyTypesTest, TheListOnlyReads) {
    currencies->Errors()->Add(1, "", "earlier");
    for (const auto& refused : {std::function<void()>([&] { currencies->Add("Pound"); }),
                                std::function<void()>([&] { currencies->Commit(); }),
                                std::function<void()>([&] { currencies->Commit2(); })}) {
        const Error e = RaisedBy(refused);
        EXPECT_EQ(e.Number(), 0x800403FDu);
        EXPECT_EQ(e.Source(), "Currency");
        EXPECT_EQ(e.Description(), "This operation is only permitted on the master collection");
    }
    EXPECT_EQ(currencies->Count(), 0);
    EXPECT_EQ(currencies->Errors()->Count(), 1);
    EXPECT_TRUE(qb.Requests().empty());
}

TEST_F(CurrencyTypesTest, ItsBodiesWriteTheNameAndTheFlagOnly) {
    qb.Answer(Response(Rs("CurrencyQueryRs", Currency("1-1", "Euro", "<ExchangeRate>1.1</ExchangeRate>"))));
    auto euro = currencies->GetByFullName("Euro", {});
    ASSERT_NE(euro, nullptr);
    xmlBldr insert;
    euro->XMLInsert(insert);
    EXPECT_EQ(insert.Text(), "<Name>Euro</Name><IsActive>true</IsActive>");
    xmlBldr record;
    euro->XMLQueryRs(record);
    EXPECT_EQ(record.Text(), "<ListID>1-1</ListID><TimeCreated>2024-03-01</TimeCreated><TimeModified>2024-03-02"
                             "</TimeModified><EditSequence>1709316900</EditSequence><Name>Euro</Name><IsActive>true"
                             "</IsActive>");
    EXPECT_EQ(RaisedBy([&] { euro->XMLModify(record); }).Description(), "XMLModify not supported");
    EXPECT_EQ(currencies->GetByFullName("EURO", {}), euro);
    EXPECT_EQ(qb.Requests().size(), 1u);
}

TEST_F(CurrencyTypesTest, TheCompanyMakesOneListOnFirstReadAndReferencesFindIt) {
    auto company = std::make_shared<Company>();
    Session().CompanyRoot = company;
    auto first = company->CurrencyTypes();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(company->CurrencyTypes(), first);
    EXPECT_FALSE(first->IsMasterCollection());
    EXPECT_FALSE(company->Lists()->Contains("Currencies"));
    EXPECT_NE(std::make_shared<Company>()->CurrencyTypes(), first);

    auto ref = yxListObjectRef::Make(26);
    ListRefAccess::SetFullName(*ref, "Euro");
    qb.Answer(Response(Rs("CurrencyQueryRs", Currency("1-1", "Euro", ""))));
    auto found = ref->Object();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, first->Item("Euro"));

    auto unknown = yxListObjectRef::Make(26);
    ListRefAccess::SetFullName(*unknown, "Doubloon");
    qb.Answer(Response(Rs("CurrencyQueryRs", "", 1, "A query request did not find a matching object")));
    EXPECT_EQ(unknown->Object(), nullptr);
}

}  // namespace
}  // namespace quadrel

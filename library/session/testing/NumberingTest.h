// Test support for the forms QuickBooks numbers itself (invoices, sales
// orders, purchase orders): their table, the older request processor a
// numbered add travels through first, and the checks every numbered form
// passes: an add numbered there and finished by a modify of the session,
// and a refused first pass that sends no second.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/ObjectState.h"
#include "library/qbxml/testing/RequestTestSupport.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"

namespace quadrel::testing {

// A numbered form and the record QuickBooks stores its add as.
struct NumberedForm {
    std::string_view kind;        // "PurchaseOrder": PurchaseOrderAddRq, PurchaseOrderRet, ...
    std::string_view txn_id;      // the id of the stored add
    std::string_view ref_number;  // the number QuickBooks gives it
};
inline constexpr NumberedForm kNumberedInvoice{"Invoice", "77-1", "1007"};
inline constexpr NumberedForm kNumberedSalesOrder{"SalesOrder", "90-1", "5"};
inline constexpr NumberedForm kNumberedPurchaseOrder{"PurchaseOrder", "50-1", "1001"};

// A class test (Base: an AnsweredSessionTest) whose older request
// processor (kLegacyRequestProcessorProgId) records what it is sent and
// answers `older_answer`; `on_older_request` sees each request first.
template <class Base>
class NumberingTest : public Base {
protected:
    NumberingTest() {
        platform::RegisterRequestProcessor(platform::kLegacyRequestProcessorProgId, [this] { return older; });
        older->SetTicket("legacy-ticket");
        older->SetResponder([this](const std::string& request) {
            older_requests.push_back(request);
            if (on_older_request) on_older_request();
            return older_answer;
        });
    }
    ~NumberingTest() override { platform::UnregisterRequestProcessor(platform::kLegacyRequestProcessorProgId); }

    // The first commit of the New `form`, numbered: its add travels alone
    // through the older processor, which stores and numbers it, the rest
    // as a modify of the session (whose stored record adds `stored`); the
    // form ends Clean with QuickBooks' number. Committed again, Clean, it
    // travels as a modify of the session alone. Returns the first modify's
    // message set.
    template <class Collection, class Form>
    std::string ExpectANumberedAddThenAModify(Collection& forms, const std::shared_ptr<Form>& form,
                                              const NumberedForm& numbered, std::string_view stored = {}) {
        const std::string kind(numbered.kind), id(numbered.txn_id), ref(numbered.ref_number);
        const auto record = [&](int edit_sequence, std::string_view children) {
            return "<" + kind + "Ret><TxnID>" + id + "</TxnID><EditSequence>" + std::to_string(edit_sequence) +
                   "</EditSequence>" + std::string(children) + "</" + kind + "Ret>";
        };
        const std::string numbered_ref = "<RefNumber>" + ref + "</RefNumber>";
        older_answer = QbxmlResponse(CommitAnswer(kind + "AddRs", 1, 0, record(1, numbered_ref)));
        this->Answer(QbxmlResponse(CommitAnswer(kind + "ModRs", 1, 0, record(2, numbered_ref + std::string(stored)))));
        const std::size_t older_sent = older_requests.size(), sent = this->Sent();
        EXPECT_EQ(forms.Commit(form), 0) << forms.Errors()->Count();
        if (older_requests.size() != older_sent + 1 || this->Sent() != sent + 1) {
            ADD_FAILURE() << older_requests.size() - older_sent << " requests to the older processor, "
                          << this->Sent() - sent << " to the session";
            return {};
        }
        EXPECT_TRUE(Has(older_requests.back(), "<" + kind + "AddRq requestID = \"1\">")) << older_requests.back();
        const std::string modify = this->LastBody();
        EXPECT_TRUE(Has(modify, "<" + kind + "Mod><TxnID>" + id + "</TxnID><EditSequence>1</EditSequence>")) << modify;
        EXPECT_EQ(form->RefNumber(), ref);
        EXPECT_EQ(form->ObjectState(), ywObjectStateClean);

        this->Answer(QbxmlResponse(CommitAnswer(kind + "ModRs", 1, 0, record(3, {}))));
        EXPECT_EQ(forms.Commit(form), 0) << forms.Errors()->Count();
        EXPECT_EQ(older_requests.size(), older_sent + 1);
        EXPECT_EQ(this->Sent(), sent + 2);
        EXPECT_TRUE(Has(this->LastBody(), "<" + kind + "ModRq requestID = \"1\"><" + kind + "Mod><TxnID>" + id +
                                              "</TxnID>"))
            << this->LastBody();
        return modify;
    }

    // The older processor refuses the numbered add of the New `form`: no
    // second pass; the form stays New without an id, and the collection
    // records 0x800403FA.
    template <class Collection, class Form>
    void ExpectARefusedFirstPassSendsNoSecond(Collection& forms, const std::shared_ptr<Form>& form,
                                              const NumberedForm& numbered) {
        older_answer = QbxmlResponse(CommitAnswer(std::string(numbered.kind) + "AddRs", 1, 3140));
        const std::size_t older_sent = older_requests.size(), sent = this->Sent();
        EXPECT_EQ(forms.Commit(form), 1);
        EXPECT_EQ(older_requests.size(), older_sent + 1);
        EXPECT_EQ(this->Sent(), sent);
        EXPECT_EQ(form->ObjectState(), ywObjectStateNew);
        EXPECT_TRUE(form->TxnId().empty());
        ASSERT_GT(forms.Errors()->Count(), 0);
        EXPECT_EQ(forms.Errors()->Item(1)->Number(), 0x800403FAu);
    }

    std::shared_ptr<platform::testing::RecordingProcessor> older =
        std::make_shared<platform::testing::RecordingProcessor>();
    std::vector<std::string> older_requests;
    std::string older_answer;
    std::function<void()> on_older_request;
};

}  // namespace quadrel::testing

// Line amounts: plain lines, subtotals, percentages, discounts and groups,
// with their taxable parts.
#include "sandbox/Lines.h"

#include <string>
#include <string_view>

#include "sandbox/Records.h"
#include "sandbox/SalesTax.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

// What a line is and adds: its amount and taxable part.
struct Figures {
    Money amount;
    Money taxable;
};

// How a line's amount comes about: by its item's kind (KindTable.def).
LineRule RuleOf(const Record* item) { return item == nullptr ? LineRule::Plain : item->kind->line_rule; }

bool IsSalesTaxRule(LineRule rule) { return rule == LineRule::SalesTax || rule == LineRule::SalesTaxGroup; }

// The percentage a discount or charge line applies: its own RatePercent,
// else, when the line gives no amount or rate of its own, its item's
// (which the line then answers).
const char* PercentGiven(LineRule rule, const Record& item, pugi::xml_node line) {
    if (line.child("RatePercent")) return line.child_value("RatePercent");
    if (line.child("Amount") || line.child("Rate")) return nullptr;
    const pugi::xml_node percent = rule == LineRule::Discount
                                       ? item.node.child("DiscountRatePercent")
                                       : item.node.child("SalesOrPurchase").child("PricePercent");
    if (!percent) return nullptr;
    SetChildText(line, "RatePercent", percent.child_value());
    return line.child_value("RatePercent");
}

// A flat discount's amount: its own, else its rate or its item's, taken off.
Money FlatDiscount(const Record& item, pugi::xml_node line) {
    if (line.child("Amount")) return AmountIn(line, "Amount");
    std::string_view rate = ChildText(line, "Rate");
    if (rate.empty()) rate = ChildText(item.node, "DiscountRate");
    const Money amount = -Money::Parse(rate).Abs();
    SetChildText(line, "Amount", amount.Text());
    return amount;
}

// A plain line's amount: quantity times rate, else what it gives.
Money PlainAmount(pugi::xml_node line, bool recompute) {
    if (line.child("Amount") && !(recompute && line.child("Quantity") && line.child("Rate"))) {
        return AmountIn(line, "Amount");
    }
    if (line.child("Quantity") && line.child("Rate")) {
        const Money amount = AmountAt(DecimalIn(line, "Quantity"), DecimalIn(line, "Rate"));
        SetChildText(line, "Amount", amount.Text());
        return amount;
    }
    for (const char* given : {"PaymentAmount", "RefundAmount", "DebitAmount"}) {
        if (line.child(given)) return AmountIn(line, given);
    }
    return {};
}

class LineWalk {
public:
    LineWalk(const Company& company, const KindInfo& kind, bool recompute, bool taxes)
        : company_(company), kind_(kind), recompute_(recompute), taxes_(taxes) {}

    // Works out `lines` (the lines of a record, or of a group line: every
    // child of `parent` that is a line of the kind, or named `inner`).
    LineSums Walk(pugi::xml_node parent, const char* inner) {
        LineSums sums;
        Figures above;      // the line right above, a subtotal line included
        Figures sinceLast;  // the lines since the last subtotal line
        for (pugi::xml_node line : parent.children()) {
            const LineInfo* info = inner != nullptr ? nullptr : kind_.LineByRet(line.name());
            if (inner != nullptr ? std::string_view(line.name()) != inner : info == nullptr) continue;
            sums.has_lines = true;
            if (info != nullptr && !info->child.empty()) {
                const std::string innerName(info->child);  // outlives the walk, which compares by it
                const LineSums group = LineWalk(company_, kind_, recompute_, taxes_).Walk(line, innerName.c_str());
                if (recompute_ || !line.child("TotalAmount")) SetChildText(line, "TotalAmount", group.total.Text());
                above = {AmountIn(line, "TotalAmount"), group.taxable};
            } else {
                const Record* item = company_.FindReferenced(line.child("ItemRef"), "Item");
                const LineRule rule = RuleOf(item);
                if (rule == LineRule::Subtotal) {
                    // The sum since the last subtotal, always as the lines now stand.
                    SetChildText(line, "Amount", sinceLast.amount.Text());
                    above = sinceLast;
                    sinceLast = {};
                    continue;
                }
                above = LineFigures(rule, item, line, above, sums);
            }
            sums.total += above.amount;
            sums.taxable += above.taxable;
            sinceLast.amount += above.amount;
            sinceLast.taxable += above.taxable;
        }
        return sums;
    }

private:
    bool Taxable(pugi::xml_node line) const { return taxes_ && IsTaxableLine(company_, line); }

    // The figures of a line that is no subtotal, after `above` and every
    // line before it (`before`).
    Figures LineFigures(LineRule rule, const Record* item, pugi::xml_node line, const Figures& above,
                        const LineSums& before) {
        if (rule == LineRule::Discount || rule == LineRule::Charge) {
            if (const char* percent = PercentGiven(rule, *item, line)) {
                Money amount = AmountIn(line, "Amount");
                if (recompute_ || !line.child("Amount")) {
                    const int sign = rule == LineRule::Discount ? -1 : 1;
                    amount = sign * PercentOf(Decimal::Parse(percent).Abs(), above.amount);
                    SetChildText(line, "Amount", amount.Text());
                }
                if (!Taxable(line)) return {amount, {}};
                // A discount takes off the taxable part of what it applies to;
                // a charge is taxed whole.
                return {amount, rule == LineRule::Discount ? ShareOf(amount, above.taxable, above.amount) : amount};
            }
            if (rule == LineRule::Discount) {
                const Money amount = FlatDiscount(*item, line);
                return {amount, Taxable(line) ? ShareOf(amount, before.taxable, before.total) : Money()};
            }
        }
        if (IsSalesTaxRule(rule) && (recompute_ || !line.child("Amount"))) {
            // The tax on the line above (its taxable part, where lines are taxed).
            const Money amount = TaxOf(company_, item, taxes_ ? above.taxable : above.amount);
            SetChildText(line, "Amount", amount.Text());
            return {amount, {}};
        }
        const Money amount = PlainAmount(line, recompute_);
        return {amount, Taxable(line) ? amount : Money()};
    }

    const Company& company_;
    const KindInfo& kind_;
    bool recompute_;
    bool taxes_;
};

}  // namespace

LineSums WorkOutLines(const Company& company, const KindInfo& kind, pugi::xml_node record, bool recompute,
                      bool taxes) {
    return LineWalk(company, kind, recompute, taxes).Walk(record, nullptr);
}

}  // namespace qbsandbox

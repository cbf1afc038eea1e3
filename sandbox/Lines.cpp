// Line amounts: plain lines, subtotals, percentages, discounts and groups,
// with their taxable parts.
#include "sandbox/Lines.h"

#include <cmath>
#include <string>
#include <string_view>

#include "sandbox/Records.h"
#include "sandbox/SalesTax.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

double Cents(double amount) { return std::round(amount * 100 + (amount < 0 ? -1e-7 : 1e-7)) / 100; }

// What a line is and adds: its amount and taxable part.
struct Figures {
    double amount = 0;
    double taxable = 0;
};

// How a line's amount comes about, by its item.
enum class LineRule { Plain, Subtotal, Discount, Charge, SalesTax };

LineRule RuleOf(const Record* item) {
    if (item == nullptr) return LineRule::Plain;
    const std::string_view kind = item->kind->name;
    if (kind == "ItemSubtotal") return LineRule::Subtotal;
    if (kind == "ItemDiscount") return LineRule::Discount;
    if (kind == "ItemOtherCharge") return LineRule::Charge;
    if (kind == "ItemSalesTax" || kind == "ItemSalesTaxGroup") return LineRule::SalesTax;
    return LineRule::Plain;
}

// The percentage a discount or charge line applies: its own RatePercent,
// else, when the line gives no amount or rate of its own, its item's
// (which the line then answers).
const char* PercentOf(LineRule rule, const Record& item, pugi::xml_node line) {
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
double FlatDiscount(const Record& item, pugi::xml_node line) {
    if (line.child("Amount")) return ParseAmount(ChildText(line, "Amount"));
    std::string_view rate = ChildText(line, "Rate");
    if (rate.empty()) rate = ChildText(item.node, "DiscountRate");
    const double amount = -std::abs(ParseAmount(rate));
    SetChildText(line, "Amount", FormatAmount(amount));
    return amount;
}

// A plain line's amount: quantity times rate, else what it gives.
double PlainAmount(pugi::xml_node line, bool recompute) {
    if (line.child("Amount") && !(recompute && line.child("Quantity") && line.child("Rate"))) {
        return ParseAmount(ChildText(line, "Amount"));
    }
    if (line.child("Quantity") && line.child("Rate")) {
        const double amount = ParseAmount(ChildText(line, "Quantity")) * ParseAmount(ChildText(line, "Rate"));
        SetChildText(line, "Amount", FormatAmount(amount));
        return Cents(amount);
    }
    if (line.child("PaymentAmount")) return ParseAmount(ChildText(line, "PaymentAmount"));
    if (line.child("RefundAmount")) return ParseAmount(ChildText(line, "RefundAmount"));
    if (line.child("DebitAmount")) return ParseAmount(ChildText(line, "DebitAmount"));
    return 0;
}

// The part of `amount` that is taxable when what it applies to holds
// `taxable` of `base`.
double ShareOf(double amount, double taxable, double base) {
    return std::abs(base) < 0.005 ? 0 : Cents(amount * taxable / base);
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
                if (recompute_ || !line.child("TotalAmount")) SetChildText(line, "TotalAmount", FormatAmount(group.total));
                above = {ParseAmount(ChildText(line, "TotalAmount")), group.taxable};
            } else {
                const Record* item = company_.FindReferenced(line.child("ItemRef"), "Item");
                const LineRule rule = RuleOf(item);
                if (rule == LineRule::Subtotal) {
                    // The sum since the last subtotal, always as the lines now stand.
                    SetChildText(line, "Amount", FormatAmount(sinceLast.amount));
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
        sums.total = Cents(sums.total);
        sums.taxable = Cents(sums.taxable);
        return sums;
    }

private:
    bool Taxable(pugi::xml_node line) const { return taxes_ && IsTaxableLine(company_, line); }

    // The figures of a line that is no subtotal, after `above` and every
    // line before it (`before`).
    Figures LineFigures(LineRule rule, const Record* item, pugi::xml_node line, const Figures& above,
                        const LineSums& before) {
        if (rule == LineRule::Discount || rule == LineRule::Charge) {
            if (const char* percent = PercentOf(rule, *item, line)) {
                double amount = ParseAmount(ChildText(line, "Amount"));
                if (recompute_ || !line.child("Amount")) {
                    const double sign = rule == LineRule::Discount ? -1 : 1;
                    amount = Cents(sign * std::abs(ParseAmount(percent)) * above.amount / 100);
                    SetChildText(line, "Amount", FormatAmount(amount));
                }
                if (!Taxable(line)) return {amount, 0};
                // A discount takes off the taxable part of what it applies to;
                // a charge is taxed whole.
                return {amount, rule == LineRule::Discount ? ShareOf(amount, above.taxable, above.amount) : amount};
            }
            if (rule == LineRule::Discount) {
                const double amount = FlatDiscount(*item, line);
                return {amount, Taxable(line) ? ShareOf(amount, before.taxable, before.total) : 0};
            }
        }
        if (rule == LineRule::SalesTax && (recompute_ || !line.child("Amount"))) {
            // The tax on the line above (its taxable part, where lines are taxed).
            const double amount = TaxOf(company_, item, taxes_ ? above.taxable : above.amount);
            SetChildText(line, "Amount", FormatAmount(amount));
            return {amount, 0};
        }
        const double amount = PlainAmount(line, recompute_);
        return {amount, Taxable(line) ? amount : 0};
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

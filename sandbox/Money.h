// Exact money and decimals of the host's bookkeeping.
//
// QuickBooks keeps amounts as decimals, never as binary fractions: 1.005 is
// exactly 1.005 to it, so one at 1.005 comes to 1.01, where a double (a
// hair below 1.005) gives 1.00. The host keeps amounts in whole cents
// (`Money`) and rates, prices, quantities and percentages as decimals of up
// to five places (`Decimal`, qbXML's PRICETYPE, QUANTYPE and PERCENTTYPE),
// and rounds in one place by one rule, half a cent away from zero, where
// QuickBooks rounds: a line's amount, each tax, a share; sums of amounts are
// exact, so a total is the sum of what its parts show.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace qbsandbox {

// An amount of money, in whole cents.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money FromCents(std::int64_t cents) { return Money(cents); }
    // The amount a text gives ("12.5", "-3.005", "+1"), rounded to cents half
    // away from zero; a trailing "%" is let be. Nothing, or what is no
    // decimal, is 0, as QuickBooks' missing amount is.
    static Money Parse(std::string_view text);

    constexpr std::int64_t Cents() const { return cents_; }
    // As QuickBooks writes an amount: two decimals ("-12.50", "0.00").
    std::string Text() const;

    constexpr bool IsZero() const { return cents_ == 0; }
    constexpr Money Abs() const { return Money(cents_ < 0 ? -cents_ : cents_); }
    constexpr Money operator-() const { return Money(-cents_); }
    constexpr Money& operator+=(Money other) {
        cents_ += other.cents_;
        return *this;
    }
    constexpr Money& operator-=(Money other) {
        cents_ -= other.cents_;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr Money operator*(int sign, Money a) { return Money(sign * a.cents_); }
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t cents) : cents_(cents) {}
    std::int64_t cents_ = 0;
};

// A decimal of up to five places: a rate, price, quantity or percentage.
class Decimal {
public:
    static constexpr int kPlaces = 5;
    static constexpr std::int64_t kUnit = 100000;  // 10^kPlaces

    constexpr Decimal() = default;
    static constexpr Decimal FromUnits(std::int64_t units) { return Decimal(units); }
    static constexpr Decimal Whole(std::int64_t whole) { return Decimal(whole * kUnit); }
    // As Money::Parse, to five places.
    static Decimal Parse(std::string_view text);

    constexpr std::int64_t Units() const { return units_; }
    // Without trailing zeros ("2", "0.5", "-1.125"), as QuickBooks writes a
    // quantity.
    std::string Text() const;
    // With two decimals at least and more where it has them ("8.00",
    // "7.375"), as QuickBooks writes a percentage.
    std::string PercentText() const;

    constexpr bool IsPositive() const { return units_ > 0; }
    constexpr Decimal Abs() const { return Decimal(units_ < 0 ? -units_ : units_); }
    constexpr Decimal operator-() const { return Decimal(-units_); }
    constexpr Decimal& operator+=(Decimal other) {
        units_ += other.units_;
        return *this;
    }
    constexpr Decimal& operator-=(Decimal other) {
        units_ -= other.units_;
        return *this;
    }
    friend constexpr Decimal operator+(Decimal a, Decimal b) { return a += b; }
    friend constexpr Decimal operator-(Decimal a, Decimal b) { return a -= b; }
    friend constexpr auto operator<=>(Decimal, Decimal) = default;

private:
    constexpr explicit Decimal(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

// A quantity at a rate, or an amount at a rate: the product, rounded to cents.
Money AmountAt(Decimal quantity, Decimal rate);
// `percent` % of `amount`, rounded to cents (8.25 % of 35.50 is 2.93).
Money PercentOf(Decimal percent, Money amount);
// The share of `amount` that `part` is of `whole`, rounded to cents; none
// of a whole of nothing.
Money ShareOf(Money amount, Money part, Money whole);
// A product of decimals, rounded to five places.
Decimal Times(Decimal a, Decimal b);
// How many whole times `part` goes into `whole` (both positive).
std::int64_t WholeTimes(Decimal whole, Decimal part);

}  // namespace qbsandbox

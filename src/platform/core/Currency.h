#pragma once
// Fixed-point amount with four decimal places, as the slip engine keeps its amounts.
#include <QString>

#include <compare>
#include <cstdint>

namespace kavro {

class Currency {
public:
    static constexpr std::int64_t Escala = 10000; // units per real

    constexpr Currency() = default;

    static constexpr Currency fromUnits(std::int64_t units) { return Currency(units); }
    static constexpr Currency fromCents(std::int64_t cents) { return Currency(cents * 100); }
    // Nearest 1/10000, halves away from zero.
    static Currency fromDouble(double valor);
    // "1234.56", "-0,5", "150"; a point or a comma as decimal separator, no thousands separators;
    // decimals beyond the fourth are rounded (halves away from zero). Throws ErroConversao otherwise.
    static Currency parse(const QString& texto);

    constexpr std::int64_t units() const { return units_; }
    double toDouble() const { return static_cast<double>(units_) / Escala; }
    // The amount in whole cents, halves away from zero.
    std::int64_t roundedCents() const;
    // Plain text with a point and four decimals ("150.0000").
    QString toString() const;

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr Currency operator+(Currency o) const { return Currency(units_ + o.units_); }
    constexpr Currency operator-(Currency o) const { return Currency(units_ - o.units_); }
    constexpr Currency operator-() const { return Currency(-units_); }
    Currency& operator+=(Currency o) { units_ += o.units_; return *this; }
    Currency& operator-=(Currency o) { units_ -= o.units_; return *this; }

private:
    constexpr explicit Currency(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

} // namespace kavro

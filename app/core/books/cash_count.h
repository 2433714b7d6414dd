#pragma once
// The drawer counted by denomination: Thai notes and coins, in one fixed list. The total is
// worked in satang, so a drawer of 0.25 and 0.50 coins adds up exactly.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kestrova {

struct Denomination {
    std::int64_t satang = 0; // its value in satang: 100000 for a 1,000 baht note
    bool note = false; // a note; a coin otherwise

    double baht() const { return double(satang) / 100.0; }
};

// Largest first, as a cashier counts them.
inline constexpr std::array<Denomination, 11> DENOMINATIONS = {{
    {100000, true},
    {50000, true},
    {10000, true},
    {5000, true},
    {2000, true},
    {1000, false},
    {500, false},
    {200, false},
    {100, false},
    {50, false},
    {25, false},
}};

// How many of each denomination are in the drawer, in the order of DENOMINATIONS.
class CashCount {
public:
    std::int64_t quantity(std::size_t denomination) const { return _quantities.at(denomination); }
    // Throws std::invalid_argument for a count below 0, or one worth more than MAX_AMOUNT.
    void set_quantity(std::size_t denomination, std::int64_t quantity);

    std::int64_t total_satang() const;
    double total() const { return double(total_satang()) / 100.0; }

    // As stored with the closed shift: "1000:2 500:0 ... 0.25:3", every denomination named.
    QString to_text() const;
    // Reads what to_text wrote; nothing when it is not that.
    static std::optional<CashCount> from_text(const QString& text);

    bool operator==(const CashCount&) const = default;

private:
    std::array<std::int64_t, DENOMINATIONS.size()> _quantities{};
};

// A denomination as printed and shown: "1000", "0.50", "0.25".
QString denomination_text(const Denomination& denomination);

} // namespace kestrova

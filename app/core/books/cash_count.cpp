/*
 * Keeps a drawer's count of notes and coins in the fixed order of DENOMINATIONS, totals it in
 * whole satang, and turns it into a "denomination:quantity" text and back. set_quantity and
 * from_text apply the same upper bound, so a count read back from text is always one that
 * set_quantity would accept.
 */
#include "core/books/cash_count.h"

#include "core/money.h"

#include <QStringList>

#include <stdexcept>

namespace kestrova {

void CashCount::set_quantity(std::size_t denomination, std::int64_t quantity)
{
    if (quantity < 0)
        throw std::invalid_argument("A count of notes or coins cannot be below 0");
    // More of one denomination than MAX_AMOUNT is worth is no drawer, and the total of such
    // counts could not be added up in satang.
    if (quantity > std::int64_t(MAX_AMOUNT) * 100 / DENOMINATIONS.at(denomination).satang)
        throw std::invalid_argument("A count of notes or coins worth more than the most any amount may be");
    _quantities.at(denomination) = quantity;
}

// By that bound, each denomination adds at most MAX_AMOUNT * 100 satang, and the sum is exact
// integer arithmetic rather than a sum of baht doubles.
std::int64_t CashCount::total_satang() const
{
    std::int64_t total = 0;
    for (std::size_t i = 0; i < DENOMINATIONS.size(); ++i)
        total += _quantities[i] * DENOMINATIONS[i].satang;
    return total;
}

QString denomination_text(const Denomination& denomination)
{
    // Whole-baht values print as integers ("1000", "1"); the coins below 1 baht go through
    // format_2f ("0.50", "0.25").
    return denomination.satang % 100 == 0 ? QString::number(denomination.satang / 100) : format_2f(denomination.baht());
}

QString CashCount::to_text() const
{
    QStringList parts;
    for (std::size_t i = 0; i < DENOMINATIONS.size(); ++i)
        parts << QStringLiteral("%1:%2").arg(denomination_text(DENOMINATIONS[i])).arg(_quantities[i]);
    return parts.join(QLatin1Char(' '));
}

std::optional<CashCount> CashCount::from_text(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // There must be exactly one part per denomination.
    if (parts.size() != qsizetype(DENOMINATIONS.size()))
        return std::nullopt;
    CashCount count;
    for (std::size_t i = 0; i < DENOMINATIONS.size(); ++i) {
        const QStringList pair = parts[qsizetype(i)].split(QLatin1Char(':'));
        bool ok = false;
        // A part without exactly one ':' leaves ok false, so the whole text is refused.
        const qint64 quantity = pair.size() == 2 ? pair[1].toLongLong(&ok) : 0;
        // The name check ties each part to its position, so "500:1 1000:2" is refused even though
        // both names exist.
        if (!ok || quantity < 0 || quantity > std::int64_t(MAX_AMOUNT) * 100 / DENOMINATIONS[i].satang
            || pair[0] != denomination_text(DENOMINATIONS[i]))
            return std::nullopt;
        count._quantities[i] = quantity;
    }
    return count;
}

} // namespace kestrova

/*
 * Keeps sale quantities as whole thousandths of a unit and does the integer arithmetic around
 * them. Callers get quantities by parsing typed text or by building them from counts, print them
 * as text, and turn quantity and price into a line amount or a label price into a weight. Prices
 * become whole satang through satang_of, and products are rounded with divide_half_even, so no
 * binary fraction reaches a total. Piece and kilogram counts share one parser and one printer:
 * only the number of counting units per thousandth differs.
 */
#include "core/sale/quantity.h"

#include "core/money.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace kestrova {

namespace {

// a ÷ b to the nearest whole, halves to even; a ≥ 0, b > 0.
std::int64_t divide_half_even(std::int64_t a, std::int64_t b)
{
    // Example: 2500 ÷ 1000 is 2 (the half goes to the even 2), 3500 ÷ 1000 is 4 and 2501 ÷ 1000 is
    // 3. The rest is only compared as twice its value, so no fraction is formed.
    const std::int64_t whole = a / b;
    const std::int64_t rest = a % b;
    if (2 * rest > b || (2 * rest == b && whole % 2 != 0))
        return whole + 1;
    return whole;
}

QString thousandths_text(std::int64_t thousandths)
{
    // Always three decimals, zero-padded: 1235 is "1.235" and 5 is "0.005". It is meant for counts
    // of 0 or more.
    return QStringLiteral("%1.%2")
        .arg(thousandths / Quantity::PER_UNIT)
        .arg(thousandths % Quantity::PER_UNIT, 3, 10, QLatin1Char('0'));
}

} // namespace

std::optional<Quantity> Quantity::of_thousandths(std::int64_t thousandths)
{
    if (thousandths <= 0 || thousandths > MAX_THOUSANDTHS)
        return std::nullopt;
    return Quantity(thousandths);
}

std::optional<Quantity> Quantity::of_pieces(long long pieces)
{
    // The bound is checked on pieces before multiplying, so a huge count is refused instead of
    // overflowing: 999 pieces is the most.
    if (pieces <= 0 || pieces > MAX_THOUSANDTHS / PER_UNIT)
        return std::nullopt;
    return Quantity(pieces * PER_UNIT);
}

std::optional<Quantity> Quantity::parse(const QString& text)
{
    // [0-9] and not \d: Thai and other non-ASCII digits are not taken as a quantity.
    static const QRegularExpression form(QStringLiteral(R"(^([0-9]*)(?:\.([0-9]{0,3}))?$)"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(1);
    QString decimals = match.captured(2);
    // The pattern lets both groups be empty, so "" and "." match and must be refused here.
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt; // "" or "."
    // Leading zeros say nothing; more than a few other digits are beyond any bound.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Seven or more whole digits are at least a million units, far past the bound. Refusing them
    // here keeps toLongLong and the multiplication below from overflowing; of_thousandths does the
    // real range check.
    if (whole.size() > 6)
        return std::nullopt;
    const std::int64_t units = whole.isEmpty() ? 0 : whole.toLongLong();
    // Decimals are padded on the right: ".5" gives "500", so the text is 0 × 1000 + 500 = 500
    // thousandths.
    const std::int64_t fraction = decimals.leftJustified(3, QLatin1Char('0')).toLongLong();
    return of_thousandths(units * PER_UNIT + fraction);
}

QString Quantity::text() const
{
    QString text = thousandths_text(_thousandths);
    // The point stops the chopping, so only decimals go: "3.000" becomes "3." and then "3",
    // "10.000" becomes "10", and "0.500" becomes "0.5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString Quantity::kilograms_text() const
{
    return thousandths_text(_thousandths) + QStringLiteral(" kg");
}

QString Quantity::grams_text() const
{
    return format_grouped(double(_thousandths), 0) + QStringLiteral(" g");
}

QString unit_code(SaleUnit unit)
{
    return unit == SaleUnit::Kilogram ? QStringLiteral("kg") : QStringLiteral("piece");
}

std::optional<SaleUnit> sale_unit_of(const QString& code)
{
    const QString word = code.trimmed().toLower();
    if (word == QLatin1String("piece"))
        return SaleUnit::Piece;
    if (word == QLatin1String("kg"))
        return SaleUnit::Kilogram;
    return std::nullopt;
}

std::int64_t counts_per_unit(SaleUnit unit)
{
    return unit == SaleUnit::Kilogram ? Quantity::PER_UNIT : 1;
}

QString counted_number(std::int64_t counted, SaleUnit unit)
{
    if (unit == SaleUnit::Piece)
        return QString::number(counted);
    // The sign is split off because / and % on a negative count give negative parts. So -500 is
    // printed as "-" plus "0.500".
    const QString sign = counted < 0 ? QStringLiteral("-") : QString();
    return sign + thousandths_text(counted < 0 ? -counted : counted);
}

QString counted_text(std::int64_t counted, SaleUnit unit)
{
    return unit == SaleUnit::Piece ? counted_number(counted, unit) : counted_number(counted, unit) + QStringLiteral(" kg");
}

std::optional<std::int64_t> parse_counted(const QString& text, SaleUnit unit, bool signed_ok)
{
    static const QRegularExpression form(QStringLiteral(R"(^(-?)([0-9]*)(?:\.([0-9]{0,3}))?$)"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch() || (!signed_ok && !match.captured(1).isEmpty()))
        return std::nullopt;
    QString whole = match.captured(2);
    const QString decimals = match.captured(3).leftJustified(3, QLatin1Char('0'));
    // The raw third group is tested because the padded decimals are never empty.
    if (whole.isEmpty() && match.captured(3).isEmpty())
        return std::nullopt; // "", "." or "-"
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 9)
        return std::nullopt;
    const std::int64_t thousandths = (whole.isEmpty() ? 0 : whole.toLongLong()) * Quantity::PER_UNIT + decimals.toLongLong();
    // Example: for a piece per_count is 1000, so "1.5" gives 1500, which is not whole and is
    // refused, and "3" gives 3. For a kilogram per_count is 1, so "1.235" is 1235 grams.
    const std::int64_t per_count = Quantity::PER_UNIT / counts_per_unit(unit);
    if (thousandths % per_count != 0)
        return std::nullopt; // a fraction of a piece
    const std::int64_t counted = thousandths / per_count;
    return match.captured(1).isEmpty() ? counted : -counted;
}

std::int64_t round_thousandths_to_satang(std::int64_t thousandths_of_satang)
{
    return divide_half_even(thousandths_of_satang, Quantity::PER_UNIT);
}

std::int64_t satang_of(double amount)
{
    if (!amount_in_range(amount))
        throw std::out_of_range(
            QStringLiteral("The amount %1 is not from 0 to %2").arg(amount).arg(MAX_AMOUNT, 0, 'f', 0).toStdString());
    // Rounded to the satang first as the shop rounds, so 19.99 (a double a hair below it)
    // is 1999 satang; the product is then whole but for a hair, which llround drops.
    return std::llround(round_to(amount, 2) * 100.0);
}

double line_amount(Quantity quantity, double unit_price)
{
    // At most 999,000 thousandths × 1,000,000,000 satang: well inside 64 bits.
    const std::int64_t satang = round_thousandths_to_satang(quantity.thousandths() * satang_of(unit_price));
    return double(satang) / 100.0;
}

std::optional<Quantity> weight_from_price(double price, double unit_price)
{
    // Both amounts are checked first, so satang_of below never throws from here.
    if (!amount_in_range(price) || !amount_in_range(unit_price))
        return std::nullopt;
    const std::int64_t unit_satang = satang_of(unit_price);
    if (unit_satang <= 0)
        return std::nullopt;
    // The price is scaled to thousandths before the division. Example: ฿25.00 at ฿120/kg is
    // 2,500,000 ÷ 12000 = 208.33, which gives 208 thousandths.
    return Quantity::of_thousandths(divide_half_even(satang_of(price) * Quantity::PER_UNIT, unit_satang));
}

} // namespace kestrova

#include "core/sale/scale_barcode.h"

#include "core/money.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace kestrova {

namespace {

bool ascii_digits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int digit(QChar c)
{
    return c.unicode() - u'0';
}

long long power_of_ten(int exponent)
{
    long long power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// The weighted products of the value's check digit, one table per weight.
constexpr std::array<int, 10> TIMES_2_MINUS = {0, 2, 4, 6, 8, 9, 1, 3, 5, 7};
constexpr std::array<int, 10> TIMES_3 = {0, 3, 6, 9, 2, 5, 8, 1, 4, 7};
constexpr std::array<int, 10> TIMES_5_PLUS = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
constexpr std::array<int, 10> TIMES_5_MINUS = {0, 5, 9, 4, 8, 3, 7, 2, 6, 1};

int whole_part(const QString& name, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ascii_digits(text) || !ok || value > 13)
        throw ScaleLayoutUnreadable(QStringLiteral("\"%1\" is no number of digits for %2").arg(text, name));
    return value;
}

std::set<QString> prefixes_from(const QString& text)
{
    std::set<QString> prefixes;
    if (text == QLatin1String("none"))
        return prefixes;
    const QStringList allowed = ScaleLayout::allowed_prefixes();
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        const QStringList ends = part.split(QLatin1Char('-'));
        const QString first = ends.front().trimmed();
        const QString last = ends.back().trimmed();
        const qsizetype from = allowed.indexOf(first);
        const qsizetype to = allowed.indexOf(last);
        if (ends.size() > 2 || from < 0 || to < from || (from == 0 && to != 0))
            throw ScaleLayoutUnreadable(
                QStringLiteral("\"%1\" is no scale prefix (02, 20 to 29, or a range such as 20-29)").arg(part));
        for (qsizetype i = from; i <= to; ++i)
            prefixes.insert(allowed[i]);
    }
    return prefixes;
}

QString prefixes_text(const std::set<QString>& prefixes)
{
    if (prefixes.empty())
        return QStringLiteral("none");
    const QStringList allowed = ScaleLayout::allowed_prefixes();
    QStringList parts;
    qsizetype i = 0;
    while (i < allowed.size()) {
        if (!prefixes.count(allowed[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        // 02 is no neighbour of 20: runs are within 20 to 29.
        while (i > 0 && end + 1 < allowed.size() && prefixes.count(allowed[end + 1]))
            ++end;
        parts << (end == i ? allowed[i] : allowed[i] + QLatin1Char('-') + allowed[end]);
        i = end + 1;
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

QStringList ScaleLayout::allowed_prefixes()
{
    return {"02", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"};
}

QStringList ScaleLayout::faults() const
{
    QStringList faults;
    if (item_digits < 1 || value_digits < 1)
        faults << QStringLiteral("scale_fault_parts");
    if (item_digits + value_digits + (value_check ? 1 : 0) != 10)
        faults << QStringLiteral("scale_fault_length");
    if (value_check && value_digits != 4 && value_digits != 5)
        faults << QStringLiteral("scale_fault_check");
    const int finest = value == ScaleValue::Weight ? 3 : 2;
    if (decimals < 0 || decimals > finest || decimals > value_digits)
        faults << QStringLiteral("scale_fault_decimals");
    return faults;
}

QString ScaleLayout::text() const
{
    return QStringLiteral("prefix=%1;item=%2;value=%3;digits=%4;decimals=%5;check=%6")
        .arg(prefixes_text(prefixes))
        .arg(item_digits)
        .arg(value == ScaleValue::Weight ? QStringLiteral("weight") : QStringLiteral("price"))
        .arg(value_digits)
        .arg(decimals)
        .arg(value_check ? 1 : 0);
}

ScaleLayout ScaleLayout::parse(const QString& text)
{
    static const QStringList KEYS = {"prefix", "item", "value", "digits", "decimals", "check"};
    QHash<QString, QString> parts;
    for (const QString& raw : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString key = part.left(equals).trimmed();
        if (equals < 0 || !KEYS.contains(key))
            throw ScaleLayoutUnreadable(QStringLiteral("\"%1\" is no part of a scale layout").arg(part));
        if (parts.contains(key))
            throw ScaleLayoutUnreadable(QStringLiteral("%1 is given twice").arg(key));
        parts.insert(key, part.mid(equals + 1).trimmed());
    }
    for (const QString& key : KEYS) {
        if (!parts.contains(key))
            throw ScaleLayoutUnreadable(QStringLiteral("%1 is missing").arg(key));
    }
    ScaleLayout layout;
    layout.prefixes = prefixes_from(parts.value(QStringLiteral("prefix")));
    layout.item_digits = whole_part(QStringLiteral("item"), parts.value(QStringLiteral("item")));
    layout.value_digits = whole_part(QStringLiteral("digits"), parts.value(QStringLiteral("digits")));
    layout.decimals = whole_part(QStringLiteral("decimals"), parts.value(QStringLiteral("decimals")));
    const QString value = parts.value(QStringLiteral("value"));
    if (value != QLatin1String("weight") && value != QLatin1String("price"))
        throw ScaleLayoutUnreadable(QStringLiteral("value is \"%1\", not weight or price").arg(value));
    layout.value = value == QLatin1String("weight") ? ScaleValue::Weight : ScaleValue::Price;
    const QString check = parts.value(QStringLiteral("check"));
    if (check != QLatin1String("0") && check != QLatin1String("1"))
        throw ScaleLayoutUnreadable(QStringLiteral("check is \"%1\", not 0 or 1").arg(check));
    layout.value_check = check == QLatin1String("1");
    return layout;
}

ScaleLayoutUnreadable::ScaleLayoutUnreadable(const QString& why)
    : std::runtime_error(QStringLiteral("The label scale's layout cannot be read: %1").arg(why).toStdString())
{
}

ScaleCodeRefused::ScaleCodeRefused(Reason why, const QString& scanned)
    : std::runtime_error([&] {
        switch (why) {
        case Reason::CheckDigit:
            return QStringLiteral("The scale code %1 has a wrong check digit").arg(scanned).toStdString();
        case Reason::ValueCheckDigit:
            return QStringLiteral("The scale code %1 has a wrong check digit of its value").arg(scanned).toStdString();
        case Reason::NoValue:
            return QStringLiteral("The scale code %1 weighs or costs nothing").arg(scanned).toStdString();
        case Reason::TooLarge:
            break;
        }
        return QStringLiteral("The scale code %1 says more than a sale line holds").arg(scanned).toStdString();
    }())
    , reason(why)
    , code(scanned)
{
}

QString ScaleCodeRefused::text_key() const
{
    switch (reason) {
    case Reason::CheckDigit:
        return QStringLiteral("scale_code_check_digit");
    case Reason::ValueCheckDigit:
        return QStringLiteral("scale_code_value_check");
    case Reason::NoValue:
        return QStringLiteral("scale_code_no_value");
    case Reason::TooLarge:
        break;
    }
    return QStringLiteral("scale_code_too_large");
}

int ean13_check_digit(const QString& twelve_digits)
{
    if (twelve_digits.size() < 12 || !ascii_digits(twelve_digits.left(12)))
        return -1;
    // From the left, the digits weigh 1, 3, 1, 3, ...; the check makes the sum a multiple of 10.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digit(twelve_digits[i]) * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

int value_check_digit(const QString& value_digits)
{
    if (!ascii_digits(value_digits))
        return -1;
    if (value_digits.size() == 4) {
        // Weights 2-, 2-, 3, 5-; the last digit of three times the sum.
        const int sum = TIMES_2_MINUS[digit(value_digits[0])] + TIMES_2_MINUS[digit(value_digits[1])]
            + TIMES_3[digit(value_digits[2])] + TIMES_5_MINUS[digit(value_digits[3])];
        return (sum * 3) % 10;
    }
    if (value_digits.size() == 5) {
        // Weights 5+, 2-, 5-, 5+, 2-; the check is the digit whose 5- product makes the sum
        // up to a multiple of 10.
        const int sum = TIMES_5_PLUS[digit(value_digits[0])] + TIMES_2_MINUS[digit(value_digits[1])]
            + TIMES_5_MINUS[digit(value_digits[2])] + TIMES_5_PLUS[digit(value_digits[3])]
            + TIMES_2_MINUS[digit(value_digits[4])];
        const int wanted = (10 - sum % 10) % 10;
        return int(std::find(TIMES_5_MINUS.begin(), TIMES_5_MINUS.end(), wanted) - TIMES_5_MINUS.begin());
    }
    return -1;
}

std::optional<ScaleReading> decode_scale_barcode(const QString& code, const ScaleLayout& layout)
{
    if (code.size() != 13 || !ascii_digits(code) || !layout.prefixes.count(code.left(2)) || !layout.faults().isEmpty())
        return std::nullopt;
    if (ean13_check_digit(code) != digit(code[12]))
        throw ScaleCodeRefused(ScaleCodeRefused::Reason::CheckDigit, code);
    ScaleReading reading;
    reading.item_code = code.mid(2, layout.item_digits);
    int at = 2 + layout.item_digits;
    const QString value = code.mid(at + (layout.value_check ? 1 : 0), layout.value_digits);
    if (layout.value_check && value_check_digit(value) != digit(code[at]))
        throw ScaleCodeRefused(ScaleCodeRefused::Reason::ValueCheckDigit, code);
    const long long number = value.toLongLong();
    if (number == 0)
        throw ScaleCodeRefused(ScaleCodeRefused::Reason::NoValue, code);
    if (layout.value == ScaleValue::Weight) {
        // At most 9 digits times at most 1000: the gram count fits easily.
        reading.weight = Quantity::of_thousandths(number * power_of_ten(3 - layout.decimals));
        if (!reading.weight)
            throw ScaleCodeRefused(ScaleCodeRefused::Reason::TooLarge, code);
    } else {
        const long long satang = number * power_of_ten(2 - layout.decimals);
        reading.price = double(satang) / 100.0;
        if (!amount_in_range(*reading.price))
            throw ScaleCodeRefused(ScaleCodeRefused::Reason::TooLarge, code);
    }
    return reading;
}

QString make_scale_barcode(const ScaleLayout& layout, const QString& prefix, const QString& item_code,
                           const QString& value_digits)
{
    if (!layout.faults().isEmpty() || prefix.size() != 2 || !ascii_digits(prefix)
        || item_code.size() != layout.item_digits || !ascii_digits(item_code)
        || value_digits.size() != layout.value_digits || !ascii_digits(value_digits))
        return {};
    QString code = prefix + item_code;
    if (layout.value_check)
        code += QString::number(value_check_digit(value_digits));
    code += value_digits;
    return code + QString::number(ean13_check_digit(code));
}

} // namespace kestrova

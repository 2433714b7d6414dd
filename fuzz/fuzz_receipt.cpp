// build_receipt_text with random items, amounts and shop settings read from random stored
// rows (some keys missing): every line keeps the width it should (rules and centred lines 42 columns unless
// the text itself is longer, left/right lines 42 or their two parts and one blank), and
// only the name lines are cut, to their first 22 code points.

#include "core/money.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <exception>

using namespace kestrova;
using kestrova::fuzz::code_points;
using kestrova::fuzz::shown;

namespace {

// Returns a text of at most max_length bytes, possibly empty. fromStdString reads the bytes as
// UTF-8, so the bound is on bytes, not characters: 80 bytes of three-byte characters make 26 code
// points. Invalid sequences become replacement characters.
QString random_text(FuzzedDataProvider& in, std::size_t max_length)
{
    QString text = QString::fromStdString(in.ConsumeRandomLengthString(max_length));
    // Store settings and product names come from single-line fields: no line breaks,
    // and no NUL, which no field can type.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QChar(0));
    return text;
}

// An amount as a till stores it, or any finite double. Extreme values test how format_money's text
// widens the left/right lines.
double random_amount(FuzzedDataProvider& in)
{
    // Whole hundredths from -1'000'000 to 10'000'000'000, divided by 100: from -10000.00 up to
    // 100000000.00, never more than two decimals.
    if (in.ConsumeBool())
        return static_cast<double>(in.ConsumeIntegralInRange<long long>(-1'000'000, 10'000'000'000)) / 100.0;
    return in.ConsumeFloatingPoint<double>();
}

// The value is computed by the caller before this body runs. A skipped key still uses up its input
// bytes, so the draws that follow read the same bytes whether or not the key is kept.
void put_setting(FuzzedDataProvider& in, SettingsMap& stored, const char* key, const QString& value)
{
    // One draw in eight (the 0 of 0..7) leaves the key out, so the receipt's fallbacks get
    // exercised.
    if (in.ConsumeIntegralInRange(0, 7) == 0) // now and then the key is missing
        return;
    stored[QString::fromLatin1(key)] = value;
}

// The stored text of `key`, or what a missing key means.
QString setting(const SettingsMap& stored, const char* key, const QString& fallback)
{
    const auto found = stored.find(QString::fromLatin1(key));
    // A missing key gives the fallback, but a key stored with an empty value gives that empty
    // text. An empty store_name is therefore a centred line of blanks, not the default name.
    return found == stored.end() ? fallback : found->second;
}

// Walks the built receipt one line at a time; each check takes the next line, so the calls in
// LLVMFuzzerTestOneInput must follow the receipt's own order. After a read, at is the 1-based
// number of the line just read, which the messages quote. text is the whole receipt, kept only for
// the message when it runs short.
struct Lines {
    QStringList lines;
    int at = 0;
    QString text;

    QString next()
    {
        // Stops the run when the receipt has fewer lines than the layout expects.
        FUZZ_CHECK(at < lines.size(), "the receipt ends early:\n%s", shown(text).constData());
        return lines[at++];
    }
    void rule(QChar ch)
    {
        // A rule is exactly WIDTH copies of the character, no longer and no shorter.
        const QString line = next();
        FUZZ_CHECK(line == QString(WIDTH, ch), "line %d is no rule of '%c': '%s'", at, ch.toLatin1(),
                   shown(line).constData());
    }
    void centred(const QString& content)
    {
        const QString line = next();
        // Counted in code points, not UTF-16 units, so a character outside the BMP takes one
        // column. With WIDTH at 42, a 5 code point text leaves missing = 37.
        const qsizetype missing = WIDTH - code_points(content);
        // Text as wide as the line or wider is written alone, neither padded nor cut.
        if (missing <= 0) {
            FUZZ_CHECK(line == content, "line %d: a long text is written as it is: '%s'", at, shown(line).constData());
            return;
        }
        // Shorter text always yields a line of exactly WIDTH code points.
        FUZZ_CHECK(code_points(line) == WIDTH, "line %d is %lld wide: '%s'", at,
                   static_cast<long long>(code_points(line)), shown(line).constData());
        // An odd blank goes behind.
        const qsizetype before = missing / 2;
        // For missing = 37, before = 18 and 19 blanks follow. before and missing count blanks, one
        // UTF-16 unit each, while mid uses content.size() in units, so non-BMP text is placed
        // correctly.
        FUZZ_CHECK(line.left(before) == QString(before, QLatin1Char(' ')) && line.mid(before, content.size()) == content
                       && line.mid(before + content.size()) == QString(missing - before, QLatin1Char(' ')),
                   "line %d is not '%s' centred: '%s'", at, shown(content).constData(), shown(line).constData());
    }
    void left_right(const QString& left, const QString& right)
    {
        const QString line = next();
        // "Payment:" (8) and "CASH" (4) need 13, so the line is 42 wide with 30 blanks between.
        // Two 30 code point parts need 61, and the line grows to 61 with one blank.
        const qsizetype width = std::max<qsizetype>(WIDTH, code_points(left) + code_points(right) + 1);
        FUZZ_CHECK(code_points(line) == width, "line %d is %lld wide, not %lld: '%s'", at,
                   static_cast<long long>(code_points(line)), static_cast<long long>(width), shown(line).constData());
        // The exact width above fixes the gap size; this check makes the left part the start, the
        // right part the end, and only whitespace in between.
        FUZZ_CHECK(line.startsWith(left) && line.endsWith(right)
                       && line.mid(left.size(), line.size() - left.size() - right.size()).trimmed().isEmpty(),
                   "line %d is not '%s' ... '%s': '%s'", at, shown(left).constData(), shown(right).constData(),
                   shown(line).constData());
    }
};

} // namespace

// Builds random settings, a sale and its items, renders the receipt, then checks it line by line
// in layout order. It always returns 0; failures are reported through FUZZ_CHECK.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);

    SettingsMap stored;
    put_setting(in, stored, "store_name", random_text(in, 80));
    put_setting(in, stored, "store_address", random_text(in, 80));
    put_setting(in, stored, "store_phone", random_text(in, 30));
    put_setting(in, stored, "receipt_footer", random_text(in, 80));
    // tax_enabled is "1" half the time; otherwise it is up to three random bytes, which rarely
    // read as "1".
    put_setting(in, stored, "tax_enabled", in.ConsumeBool() ? QStringLiteral("1") : random_text(in, 3));
    // Half the time a whole rate from 0 to 30; otherwise random text that may not parse, which
    // leads to the refusal below.
    put_setting(in, stored, "tax_rate",
                in.ConsumeBool() ? QString::number(in.ConsumeIntegralInRange(0, 30)) : random_text(in, 12));
    // Parsed as a till parses its stored rows. The raw map stays alongside so each expected line
    // is worked out from the rows themselves.
    const ShopSettings settings = ShopSettings::from(stored);

    ReceiptSale sale;
    // Left unset, the header reads "Receipt #" with nothing after it.
    if (in.ConsumeBool())
        sale.id = in.ConsumeIntegral<std::int64_t>();
    // Two of the four draws give random text, so many sales carry a payment type the receipt code
    // does not name.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        sale.payment_type = QStringLiteral("cash");
        break;
    case 1:
        sale.payment_type = QStringLiteral("promptpay");
        break;
    default:
        sale.payment_type = random_text(in, 12);
        break;
    }
    sale.subtotal = random_amount(in);
    sale.discount = random_amount(in);
    sale.tax = random_amount(in);
    sale.total = random_amount(in);
    sale.received = random_amount(in);
    sale.change_given = random_amount(in);
    // Zero to twelve items. Names of up to 60 bytes often exceed 22 code points, so the cut is
    // exercised.
    std::vector<ReceiptItem> items(in.ConsumeIntegralInRange(0, 12));
    for (ReceiptItem& item : items) {
        item.name = random_text(in, 60);
        // Mostly 1..999, otherwise any 64-bit value; a negative or very long quantity must still
        // fit the left/right rule.
        item.quantity = in.ConsumeBool() ? in.ConsumeIntegralInRange(1, 999) : in.ConsumeIntegral<std::int64_t>();
        item.unit_price = random_amount(in);
        item.subtotal = random_amount(in);
    }
    // A moment counted in whole seconds from the epoch, never before it.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(in.ConsumeIntegralInRange<qint64>(0, 7'258'118'400LL));

    // Read from the raw rows with "7" for a missing key, so the refusal and the VAT line are
    // judged apart from ShopSettings.
    const QString tax_rate_text = setting(stored, "tax_rate", QStringLiteral("7"));
    QString text;
    try {
        text = build_receipt_text(settings, sale, items, now);
    } catch (const UnreadableVatRate& e) {
        // The one refusal: a VAT rate that is not a number.
        FUZZ_CHECK(!parse_decimal(tax_rate_text), "refused with the rate '%s': %s", shown(tax_rate_text).constData(),
                   e.what());
        // A refused receipt has no text to walk.
        return 0;
    }
    const std::optional<double> tax_rate = parse_decimal(tax_rate_text);
    // A receipt that was built must have a readable rate; the VAT line below formats it.
    FUZZ_CHECK(tax_rate, "built with the rate '%s'", shown(tax_rate_text).constData());

    // Splitting on '\n' is why random_text removes line breaks: one inside a name or setting would
    // shift every later line.
    Lines r{text.split(QLatin1Char('\n')), 0, text};
    r.rule('=');
    // A missing store name shows "My Store".
    r.centred(setting(stored, "store_name", QStringLiteral("My Store")));
    // Address and phone lines appear only when the stored text is non-empty; a missing key and an
    // empty value both leave the line out.
    if (const QString address = setting(stored, "store_address", QString()); !address.isEmpty())
        r.centred(address);
    if (const QString phone = setting(stored, "store_phone", QString()); !phone.isEmpty())
        r.centred(QStringLiteral("Tel: ") + phone);
    r.rule('=');
    const QString when = now.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // "dd/MM/yyyy HH:mm" gives 2+1+2+1+4+1+2+1+2 = 16 characters.
    FUZZ_CHECK(when.size() == 16, "date '%s'", shown(when).constData());
    r.left_right(QStringLiteral("Receipt #") + (sale.id ? QString::number(*sale.id) : QString()), when);
    // The payment type is shown upper-cased, so "promptpay" reads PROMPTPAY.
    r.left_right(QStringLiteral("Payment:"), sale.payment_type.toUpper());
    r.rule('-');
    for (const ReceiptItem& item : items) {
        // The name line is not padded.
        const QString name_line = r.next();
        const std::u32string name = item.name.toStdU32String();
        // The cut is made on UTF-32, so a surrogate pair is never split. A name of 20 code points
        // is written whole; one of 30 keeps its first 22.
        FUZZ_CHECK(name_line == QString::fromStdU32String(name.substr(0, 22)), "name line '%s' of '%s'",
                   shown(name_line).constData(), shown(item.name).constData());
        // Two leading blanks. arg writes a negative quantity with its minus sign.
        r.left_right(QStringLiteral("  %1 x %2").arg(item.quantity).arg(format_money(item.unit_price)),
                     format_money(item.subtotal));
    }
    r.rule('-');
    r.left_right(QStringLiteral("Subtotal:"), format_money(sale.subtotal));
    // Only a strictly positive discount gets a line, shown with a leading minus.
    if (sale.discount > 0)
        r.left_right(QStringLiteral("Discount:"), QLatin1Char('-') + format_money(sale.discount));
    // Needs tax_enabled stored exactly as "1" (a missing key counts as "0") and a positive tax.
    // The rate is shown without decimals: a rate of 7 gives "VAT 7%:".
    if (setting(stored, "tax_enabled", QStringLiteral("0")) == QLatin1String("1") && sale.tax > 0)
        r.left_right(QStringLiteral("VAT %1%:").arg(format_fixed(*tax_rate, 0)), format_money(sale.tax));
    r.rule('-');
    r.left_right(QStringLiteral("TOTAL:"), format_money(sale.total) + QStringLiteral(" THB"));
    // Compared after toUpper, so "cash", "Cash" or random text that upper-cases to CASH all get
    // the received and change lines.
    if (sale.payment_type.toUpper() == QLatin1String("CASH")) {
        r.left_right(QStringLiteral("Received:"), format_money(sale.received));
        r.left_right(QStringLiteral("Change:"), format_money(sale.change_given));
    }
    r.rule('=');
    // A missing footer shows "Thank you!".
    r.centred(setting(stored, "receipt_footer", QStringLiteral("Thank you!")));
    r.rule('=');
    // Three empty lines, then nothing.
    for (int i = 0; i < 4; ++i)
        FUZZ_CHECK(r.next().isEmpty(), "text after the last rule");
    // With the loop above: the text ends with the last rule and four '\n', the last of which
    // leaves an empty piece after it.
    FUZZ_CHECK(r.at == r.lines.size(), "text after the last rule");
    return 0;
}

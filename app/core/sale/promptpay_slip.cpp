#include "core/sale/promptpay_slip.h"

#include "core/sale/promptpay.h"
#include "core/translation.h"

#include <map>

namespace kestrova {

namespace {

const QString SLIP_MARK = QStringLiteral("000001");

bool is_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool is_letter_or_digit(QChar c)
{
    return is_digit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool is_bank_code(const QString& code)
{
    return code.size() == 3 && is_digit(code[0]) && is_digit(code[1]) && is_digit(code[2]);
}

bool is_reference(const QString& reference)
{
    if (reference.isEmpty() || reference.size() > SLIP_MAX_LENGTH)
        return false;
    for (QChar c : reference) {
        if (!is_letter_or_digit(c))
            return false;
    }
    return true;
}

struct DataObject {
    QString tag;
    QString value;
    qsizetype value_at = 0; // where the value starts in the text read
};

// The data objects that tile `text` exactly, or nothing when they do not (a length that
// runs past the end, a tag or length that is not two digits, a tag given twice).
std::optional<std::map<QString, DataObject>> data_objects(const QString& text, QString* last_tag = nullptr)
{
    std::map<QString, DataObject> objects;
    qsizetype at = 0;
    while (at < text.size()) {
        if (at + 4 > text.size())
            return std::nullopt;
        for (qsizetype i = at; i < at + 4; ++i) {
            if (!is_digit(text[i]))
                return std::nullopt;
        }
        const QString tag = text.mid(at, 2);
        const qsizetype length = text.mid(at + 2, 2).toInt();
        if (at + 4 + length > text.size() || objects.count(tag))
            return std::nullopt;
        objects[tag] = DataObject{tag, text.mid(at + 4, length), at + 4};
        if (last_tag)
            *last_tag = tag;
        at += 4 + length;
    }
    return objects;
}

SlipReading refused(SlipProblem problem)
{
    return SlipReading{std::nullopt, problem};
}

} // namespace

SlipReading read_slip(const QString& code)
{
    if (code.isEmpty())
        return refused(SlipProblem::Empty);
    if (code.size() > SLIP_MAX_LENGTH)
        return refused(SlipProblem::TooLong);
    for (QChar c : code) {
        // Printable ASCII only: the checksum is defined over such text, and nothing else
        // is ever shown or stored from a scan.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return refused(SlipProblem::NotDataObjects);
    }
    QString last_tag;
    const auto objects = data_objects(code, &last_tag);
    if (!objects)
        return refused(SlipProblem::NotDataObjects);

    const auto header = objects->find(QStringLiteral("00"));
    if (header == objects->end())
        return refused(SlipProblem::NotSlip);
    const auto fields = data_objects(header->second.value);
    if (!fields || !fields->count(QStringLiteral("00")) || fields->at(QStringLiteral("00")).value != SLIP_MARK)
        return refused(SlipProblem::NotSlip);

    // The checksum is judged first of what a slip holds: a slip misread by the scanner
    // says so, whatever field the misread landed in.
    const auto checksum = objects->find(QStringLiteral("91"));
    if (checksum == objects->end() || last_tag != QLatin1String("91") || checksum->second.value.size() != 4)
        return refused(SlipProblem::NoChecksum);
    const QString covered = code.left(checksum->second.value_at);
    if (_crc16_ccitt(covered) != checksum->second.value.toUpper())
        return refused(SlipProblem::WrongChecksum);

    const auto bank = fields->find(QStringLiteral("01"));
    if (bank == fields->end() || !is_bank_code(bank->second.value))
        return refused(SlipProblem::BadBank);
    const auto reference = fields->find(QStringLiteral("02"));
    if (reference == fields->end() || !is_reference(reference->second.value))
        return refused(SlipProblem::NoReference);
    const auto country = objects->find(QStringLiteral("51"));
    if (country == objects->end() || country->second.value != QLatin1String("TH"))
        return refused(SlipProblem::NotThai);
    return SlipReading{PromptPaySlip{bank->second.value, reference->second.value, QDateTime()}, SlipProblem::None};
}

bool slip_fields_sound(const PromptPaySlip& slip)
{
    return is_bank_code(slip.bank_code) && is_reference(slip.reference);
}

QString bank_name(const QString& bank_code)
{
    const QString key = QStringLiteral("bank_") + bank_code;
    return catalogue_text(QStringLiteral("en"), key) ? t(key) : bank_code;
}

} // namespace kestrova

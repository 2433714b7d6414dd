#include "support/slip_code.h"

#include "core/sale/promptpay.h"

namespace kestrova::testing {

QString with_checksum(const QString& body)
{
    const QString covered = body + QStringLiteral("9104");
    return covered + _crc16_ccitt(covered);
}

QString slip_code(const QString& bank, const QString& reference, const QString& country)
{
    const QString header = _tlv(QStringLiteral("00"), QStringLiteral("000001")) + _tlv(QStringLiteral("01"), bank)
        + _tlv(QStringLiteral("02"), reference);
    return with_checksum(_tlv(QStringLiteral("00"), header) + _tlv(QStringLiteral("51"), country));
}

} // namespace kestrova::testing

#pragma once
// The mini-QR a Thai banking app prints on a transfer slip: which bank sent the money and
// the transfer's reference, in data objects like those of the PromptPay payment code
// (tag 00: sub-tag 00 "000001", sub-tag 01 the sending bank's 3-digit code, sub-tag 02 the
// reference; tag 51 "TH"; tag 91 the checksum over everything before its value). The code
// names neither the amount nor the receiver: only the bank can tell whether the shop was
// paid.

#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrova {

struct PromptPaySlip {
    QString bank_code; // three digits, e.g. "004"
    QString reference; // the transfer's reference, letters and digits
    QDateTime scanned_at; // when the till read it; not set: when it is stored
};

// The most a scanned code may hold to be read as a slip: every field of the format at its
// longest is well below it, and a longer scan is refused before any of it is parsed.
constexpr int SLIP_MAX_LENGTH = 256;

enum class SlipProblem {
    None,
    Empty,
    TooLong, // longer than SLIP_MAX_LENGTH
    NotDataObjects, // not whole two-digit tags with two-digit lengths, or not ASCII
    NotSlip, // no tag 00 holding sub-tag 00 "000001": some other code
    // From here on the code says it is a slip and is not a sound one.
    NoChecksum, // no four-character tag 91 at the end
    WrongChecksum,
    BadBank, // the bank's code is not three digits
    NoReference, // no reference, or one that is not letters and digits
    NotThai, // tag 51 is missing or not "TH"
};

struct SlipReading {
    std::optional<PromptPaySlip> slip;
    SlipProblem problem = SlipProblem::None;

    // The code says it is a slip (its tag 00 starts as a slip's does) but does not read as
    // one: a damaged or forged slip, not a product's barcode.
    bool damaged_slip() const { return !slip && problem > SlipProblem::NotSlip; }
};

// Reads a scanned code as a slip. Any text is safe to give: it is bounded and checked
// before it is parsed.
SlipReading read_slip(const QString& code);

// Whether the slip's bank is three digits and its reference letters and digits, as
// read_slip gives them.
bool slip_fields_sound(const PromptPaySlip& slip);

// The bank's name in the current language, or its code when the catalogue does not know it.
QString bank_name(const QString& bank_code);

} // namespace kestrova

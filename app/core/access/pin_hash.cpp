/*
 * Wraps libsodium to hash and check PINs and recovery codes, and makes and normalises recovery
 * codes. Each entry that calls libsodium starts it first, and the hash cost is a process-wide
 * setting read at each hash.
 */
#include "core/access/pin_hash.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace kestrova {

namespace {

// There are 31 symbols; sizeof minus one leaves out the terminating NUL, so each pick is uniform
// over them.
const char CODE_ALPHABET[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

// Atomic, so that set_work and a hash on another thread do not race.
std::atomic<PinHash::Work> hash_work{PinHash::Work::Interactive};

void start_sodium()
{
    // Safe to call again; once is enough, and it must come before any other call.
    static const int started = sodium_init();
    // A failed start is kept in the static too, so every later call throws again.
    if (started < 0)
        throw std::runtime_error("The cryptography library could not start");
}

} // namespace

void PinHash::set_work(Work work)
{
    hash_work = work;
}

PinHash::Work PinHash::work()
{
    return hash_work;
}

bool PinHash::valid_pin(const QString& pin)
{
    // Counts UTF-16 units, and any character that is not an ASCII digit fails, e.g. "12a4".
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    for (const QChar c : pin) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString PinHash::hash(const QString& secret)
{
    start_sodium();
    const QByteArray bytes = secret.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool least = hash_work == Work::Least;
    const unsigned long long ops = least ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t memory = least ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, bytes.constData(), bytes.size(), ops, memory) != 0)
        throw std::runtime_error("Not enough memory to protect the PIN");
    return QString::fromLatin1(out);
}

bool PinHash::verify(const QString& stored, const QString& secret)
{
    start_sodium();
    const QByteArray hashed = stored.toLatin1();
    // A stored text too long to fit in libsodium's hash buffer is refused before it is passed in.
    if (hashed.isEmpty() || hashed.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = secret.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), bytes.constData(), bytes.size()) == 0;
}

QString PinHash::new_recovery_code()
{
    start_sodium();
    QString code;
    for (int i = 0; i < 12; ++i) {
        // A dash goes before every 4th symbol after the first, so 12 symbols make 14 characters,
        // "XXXX-XXXX-XXXX".
        if (i > 0 && i % 4 == 0)
            code += QLatin1Char('-');
        code += QLatin1Char(CODE_ALPHABET[randombytes_uniform(sizeof(CODE_ALPHABET) - 1)]);
    }
    return code;
}

QString PinHash::normalised_code(const QString& typed)
{
    QString letters;
    // Upper-cases the text, keeps ASCII letters and digits and regroups them by 4: "k7qm 2xpa9rwd"
    // becomes "K7QM-2XPA-9RWD".
    for (const QChar c : typed.toUpper()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            letters += c;
    }
    QString code;
    for (int i = 0; i < letters.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            code += QLatin1Char('-');
        code += letters[i];
    }
    return code;
}

} // namespace kestrova

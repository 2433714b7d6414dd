#pragma once
// PINs and recovery codes are kept only as a slow salted hash (Argon2id through libsodium,
// at its interactive limits): a copy of the store does not give them away, and guessing
// every 4-digit PIN against a stolen hash costs real time.

#include <QString>

namespace kestrova {

class PinHash {
public:
    // How much work a new hash costs. A till always makes Interactive hashes; a test program,
    // which makes hundreds of owners, asks for Least so that its run is not spent hashing.
    // Verifying follows the cost written in the stored hash, whichever was used.
    enum class Work { Interactive, Least };
    static void set_work(Work work);
    static Work work();

    // A PIN is 4 to 8 digits 0-9, nothing else.
    static bool valid_pin(const QString& pin);
    // The hash to store, salted afresh each time: the same PIN never gives the same text.
    static QString hash(const QString& secret);
    // Whether `secret` is what `stored` was made from; false for a stored text that is no hash.
    static bool verify(const QString& stored, const QString& secret);
    // A new recovery code, e.g. "K7QM-2XPA-9RWD": 12 letters and digits, without the
    // ones that are easily misread (0/O, 1/I/L).
    static QString new_recovery_code();
    // The code as a person may type it (lower case, spaces, no dashes) in the form it was made.
    static QString normalised_code(const QString& typed);
};

} // namespace kestrova

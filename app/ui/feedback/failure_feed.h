#pragma once
// Where the latest failure is announced, for the main window's status line. The note keeps
// what failed by its catalogue keys, so the line can be shown again in another language.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace kestrova {

struct FailureNote {
    QString what_key; // what the person was doing ("exp_save_failed")
    QString meaning_key; // what the failure means for them ("store_busy"), or empty
    QString reason; // the failure's own message
    QDateTime when;

    // "14:05  The expense could not be saved. Another program is using ... (database is locked)"
    QString text() const;
};

class FailureFeed : public QObject {
    Q_OBJECT
public:
    static FailureFeed& instance();

    void report(const FailureNote& note);
    const std::optional<FailureNote>& latest() const { return _latest; }

signals:
    void reported(const FailureNote& note);

private:
    std::optional<FailureNote> _latest;
};

} // namespace kestrova

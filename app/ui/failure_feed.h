#pragma once
// Where the latest failure is announced for the status line, in the language on screen.

#include <QObject>
#include <QString>

namespace kestrova {

class FailureFeed : public QObject {
    Q_OBJECT
public:
    static FailureFeed& instance();

    void report(const QString& text);
    const QString& latest() const { return _latest; }

signals:
    void reported(const QString& text);

private:
    QString _latest;
};

} // namespace kestrova

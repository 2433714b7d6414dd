#pragma once
// The application object of the program. Every person's action already runs inside its own
// guard; this is the last one: a failure that still escapes an event handler is reported
// like any other and the program goes on, instead of ending with the cart lost.

#include <QApplication>

namespace kestrova {

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kestrova

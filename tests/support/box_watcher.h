#pragma once
// Answers every message box that comes up while it lives and keeps what the last one
// showed. Where no box is expected it proves that none came, instead of leaving a test
// hanging on a box nobody answers.

#include <QMessageBox>
#include <QString>
#include <QTimer>

namespace kestrova::testing {

class BoxWatcher {
public:
    enum OtherDialogs { LeaveOtherDialogs, RejectOtherDialogs };

    explicit BoxWatcher(QMessageBox::StandardButton answer = QMessageBox::Ok,
                        OtherDialogs others = LeaveOtherDialogs);

    int count = 0;     // message boxes answered
    int dialogs = 0;   // other modal dialogs rejected (RejectOtherDialogs only)
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    QTimer _timer;
};

} // namespace kestrova::testing

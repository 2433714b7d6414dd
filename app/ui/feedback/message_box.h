#pragma once
// Every message box of the program goes through here. Titles and texts arrive already
// picked from the catalogue. Tests answer the next box with set_next_answer: it is then
// not shown, and what it would have said is kept in last().

#include <QMessageBox>
#include <QString>

class QWidget;

namespace kestrova {

class MessageBox {
public:
    enum Button {
        NoButton = QMessageBox::NoButton,
        Ok = QMessageBox::Ok,
        Yes = QMessageBox::Yes,
        No = QMessageBox::No,
        Cancel = QMessageBox::Cancel,
    };

    static Button information(QWidget* parent, const QString& title, const QString& text);
    static Button warning(QWidget* parent, const QString& title, const QString& text);
    static Button critical(QWidget* parent, const QString& title, const QString& text);
    // Yes and No; only Yes proceeds, and No is the default so that a stray Enter confirms nothing.
    static Button question(QWidget* parent, const QString& title, const QString& text);

    // The next box returns `button` at once instead of being shown. Answers given one
    // after another are used in that order, one per box; NoButton forgets those not used.
    static void set_next_answer(Button button);

    struct Shown {
        int count = 0; // boxes asked for since the program started
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    static const Shown& last();

private:
    static Button show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button);
};

} // namespace kestrova

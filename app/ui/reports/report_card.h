#pragma once
// One figure of the profit-and-loss tab: a title above a value, and a note under it when
// the figure needs one.

#include <QFrame>
#include <QString>

class QLabel;

namespace kestrova {

class ReportCard : public QFrame {
    Q_OBJECT
public:
    ReportCard(const QString& title_key, const QString& colour, QWidget* parent = nullptr, int value_points = 14);

    void relabel();
    void set_value(const QString& text);
    // Green when the figure is 0 or more, red below.
    void set_signed_value(const QString& text, double figure);
    // An empty note hides it.
    void set_note(const QString& text, const QString& tip = QString());

private:
    QString _title_key;
    QLabel* _title = nullptr;
    QLabel* _value = nullptr;
    QLabel* _note = nullptr;
};

} // namespace kestrova

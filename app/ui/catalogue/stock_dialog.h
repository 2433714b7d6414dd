#pragma once
// A product's stock changed by hand: a signed number of units and why (chosen from the
// usual reasons or typed). Confirmed with a change and a reason, it says so; a change of 0
// is no change. What was typed can be given back to ask again.

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace kestrova {

class StockDialog : public QDialog {
    Q_OBJECT
public:
    StockDialog(const QString& product_name, int change = 0, const QString& reason = QString(),
                QWidget* parent = nullptr);

    int change() const;
    QString reason() const;

signals:
    // OK with a change other than 0 and a reason.
    void confirmed(int change, const QString& reason);

private:
    void _confirm();

    QSpinBox* _change = nullptr;
    QComboBox* _reason = nullptr;
};

} // namespace kestrova

#pragma once
// Closing a shift with a blind count: the cashier counts the drawer note by note and coin by
// coin and confirms the count without being shown what the till expects. Only once the
// shift is closed does the dialog show the expected cash, the count and the difference.

#include "core/books/cash_count.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QLineEdit;
class QStackedWidget;

namespace kestrova {

struct ShiftRow;

class CloseShiftDialog : public QDialog {
    Q_OBJECT
public:
    explicit CloseShiftDialog(QWidget* parent = nullptr);

    CashCount count() const;
    // The shift as closed: the dialog turns to its result.
    void show_result(const ShiftRow& closed);

    // "count_1000", "count_0_25": the field of a denomination.
    static QString field_name(const Denomination& denomination);

signals:
    void count_confirmed(const kestrova::CashCount& count);
    void print_requested();

private:
    QWidget* _build_count_page();
    QWidget* _build_result_page();
    void _update_total();

    QStackedWidget* _pages = nullptr;
    std::array<QLineEdit*, DENOMINATIONS.size()> _fields{};
    QLabel* _counted_total = nullptr;
    QLabel* _count_error = nullptr;
    QLabel* _result_title = nullptr;
    QLabel* _result_expected = nullptr;
    QLabel* _result_counted = nullptr;
    QLabel* _result_difference = nullptr;
    QLabel* _result_verdict = nullptr;
};

} // namespace kestrova

#pragma once
// The expense book's tab: a form that adds an expense of the shop, and the book of the
// range's expenses, each to be deleted. The book itself is the owner's: a cashier sees it
// only once an owner gives a PIN for it.

#include "core/access/actor.h"
#include "core/store/records.h"
#include "ui/reports/report_page.h"

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

class DataTableView;
class ExpensesModel;
class RowButtonsDelegate;
struct ShopContext;

class ExpenseBookPage : public ReportPage {
    Q_OBJECT
public:
    // `clock` says what day it is and stamps an expense's time of day.
    ExpenseBookPage(ShopContext& shop, std::function<QDateTime()> clock, QWidget* parent = nullptr);

    QString title() const override;
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;
    void follow_today(const QDate& today) override;

private:
    void _build_form(QHBoxLayout* layout);
    void _build_book(QHBoxLayout* layout);
    // The expense book's list for `actor`, or, for whom the store will not show it, the
    // word that it is the owner's with the button that asks for an owner's PIN. `rows`, when
    // given, were read for the signed-in user already.
    void _show_book(const Actor& actor, std::optional<std::vector<ExpenseRow>> rows = std::nullopt);
    void _save_new_expense(const Actor& actor);
    void _delete_expense(std::int64_t expense_id, const Actor& actor);

    ShopContext& _shop;
    std::function<QDateTime()> _clock;
    bool _date_typed = false;
    // The days whose expenses the book shows.
    DateRange _range;

    QDateEdit* _exp_date = nullptr;
    QComboBox* _exp_category = nullptr;
    QDoubleSpinBox* _exp_amount = nullptr;
    QLineEdit* _exp_note = nullptr;
    QWidget* _expenses_listing = nullptr;
    QWidget* _expenses_locked = nullptr;
    QLabel* _expenses_locked_text = nullptr;
    QPushButton* _show_expenses = nullptr;
    DataTableView* _expenses_table = nullptr;
    ExpensesModel* _expenses_model = nullptr;
    RowButtonsDelegate* _expense_buttons = nullptr;
};

} // namespace kestrova

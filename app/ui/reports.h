#pragma once
// The reports page: profit and loss for a range of days with the sales of that range,
// and, on its second tab, the shop's expense book.

#include "core/store/records.h"

#include <QDateTime>
#include <QFrame>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kestrova {

class DataTableView;
class ExpensesModel;
class RowButtonsDelegate;
class SalesHistoryModel;
struct PrintResult;
struct ShopContext;

// One figure of the profit-and-loss tab: a title above a value.
class ReportCard : public QFrame {
    Q_OBJECT
public:
    ReportCard(const QString& title_key, const QString& colour, QWidget* parent = nullptr);

    void relabel();
    void set_value(const QString& text);
    // Green when the figure is 0 or more, red below.
    void set_signed_value(const QString& text, double figure);

private:
    QString _title_key;
    QLabel* _title = nullptr;
    QLabel* _value = nullptr;
};

class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(ShopContext& shop, QWidget* parent = nullptr);

    // Reads the range again and fills the cards and both tables. Throws on a store failure,
    // leaving the page as it was.
    void refresh();
    void retranslate_ui();

    // The clock an expense is stamped with (its time of day); tests set a fixed one.
    void set_clock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

private:
    void _build_ui();
    void _build_profit_loss_tab();
    void _build_expenses_tab();
    // A refresh the person asked for with the button is answered with a box when it fails;
    // one that comes with a date typed or the language switched shows on the status line.
    void _refresh_from_user(bool box = false);
    void _save_new_expense();
    void _delete_expense(std::int64_t expense_id);
    void _view_sales_details(const TransactionRow& tx);
    // The sale's receipt on the printer again; a failure is told when the printer gives up.
    void _reprint(const TransactionRow& tx);
    void _on_printed(const PrintResult& result);
    void _relabel_row_buttons();

    ShopContext& _shop;
    std::set<std::uint64_t> _print_jobs;
    std::function<QDateTime()> _clock = [] { return QDateTime::currentDateTime(); };

    QDateEdit* date_from = nullptr;
    QDateEdit* date_to = nullptr;
    QTabWidget* tabs = nullptr;

    ReportCard* card_revenue = nullptr;
    ReportCard* card_cogs = nullptr;
    ReportCard* card_gross = nullptr;
    ReportCard* card_extra_exp = nullptr;
    ReportCard* card_net = nullptr;
    ReportCard* card_tx_count = nullptr;
    DataTableView* sales_table = nullptr;
    SalesHistoryModel* sales_model = nullptr;
    RowButtonsDelegate* sales_buttons = nullptr;

    QDateEdit* exp_date = nullptr;
    QComboBox* exp_category = nullptr;
    QDoubleSpinBox* exp_amount = nullptr;
    QLineEdit* exp_note = nullptr;
    DataTableView* expenses_table = nullptr;
    ExpensesModel* expenses_model = nullptr;
    RowButtonsDelegate* expense_buttons = nullptr;
};

} // namespace kestrova

#pragma once
// The reports page: profit and loss for a range of days with the sales of that range,
// and, on its second tab, the shop's expense book.

#include "core/database.h"

#include <QFrame>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace kestrova {

class RowButtonsDelegate;
class TableModel;

// One figure of the profit-and-loss tab: a title above a value.
class ReportCard : public QFrame {
    Q_OBJECT
public:
    ReportCard(const QString& title_key, const QString& value, const QString& colour, QWidget* parent = nullptr);

    QString title_key;
    QLabel* title_label = nullptr;
    QLabel* value_label = nullptr;
};

class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(QWidget* parent = nullptr);

    // Reads the range again and fills the cards and both tables. Throws on a store failure.
    void refresh();
    void retranslate_ui();

    // Filter bar and tabs.
    QDateEdit* date_from = nullptr;
    QDateEdit* date_to = nullptr;
    QPushButton* refresh_button = nullptr;
    QTabWidget* tabs = nullptr;

    // Profit and loss.
    ReportCard* card_revenue = nullptr;
    ReportCard* card_cogs = nullptr;
    ReportCard* card_gross = nullptr;
    ReportCard* card_extra_exp = nullptr;
    ReportCard* card_net = nullptr;
    ReportCard* card_tx_count = nullptr;
    QTableView* sales_table = nullptr;
    TableModel* sales_model = nullptr;
    RowButtonsDelegate* sales_buttons = nullptr;

    // Expense book.
    QDateEdit* exp_date = nullptr;
    QComboBox* exp_category = nullptr;
    QDoubleSpinBox* exp_amount = nullptr;
    QLineEdit* exp_note = nullptr;
    QPushButton* exp_save_button = nullptr;
    QTableView* expenses_table = nullptr;
    TableModel* expenses_model = nullptr;
    RowButtonsDelegate* expense_buttons = nullptr;

    // The time of day an expense is stamped with; tests set a fixed one.
    std::function<QTime()> current_time = [] { return QTime::currentTime(); };

    // What the last refresh read, in the order shown.
    const std::vector<TransactionRow>& shown_sales() const { return _sales; }
    const std::vector<ExpenseRow>& shown_expenses() const { return _expenses; }

    void _save_new_expense();
    void _delete_expense(std::int64_t expense_id);
    void _view_sales_details(const TransactionRow& tx);

private:
    void _build_ui();
    void _build_profit_loss_tab();
    void _build_expenses_tab();
    ReportCard* _create_card(const QString& title_key, const QString& value, const QString& colour);
    // Refresh as a user action: a failure goes to the console and the page stays as it is.
    void _refresh_from_user();
    void _fill_sales_table();
    void _fill_expenses_table();
    QVariant _sales_cell(int row, int column, int role) const;
    QVariant _expense_cell(int row, int column, int role) const;

    std::vector<TransactionRow> _sales;
    std::vector<ExpenseRow> _expenses;
    QStringList _category_texts;   // the six category texts in the language of the last refresh
    bool _thai_payment_texts = true;
};

} // namespace kestrova

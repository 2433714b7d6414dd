#pragma once
// The reports page: the books of a range of days (revenue before VAT, VAT, cost of goods,
// profit, the drawer's cash and PromptPay, all net of refunds), a chart of them, the sales
// of the range with what was refunded of each, the best products, and the expense book.
// A sale opened from the list can be refunded or voided from there.

#include "core/access/actor.h"
#include "core/books/refunds.h"
#include "core/store/records.h"

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kestrova {

class AuditModel;
class ZReportsTab;
class BestProductsChart;
class DataTableView;
class ExpensesModel;
class RefundDialog;
class RevenueChart;
class RowButtonsDelegate;
class SalesHistoryModel;
struct PrintResult;
class TransactionDetailDialog;
class FullTaxInvoiceDialog;
class FullTaxInvoiceDialog;
struct ShopContext;
struct ShopSettings;

// One figure of the profit-and-loss tab: a title above a value, and a note under it when
// the figure needs one.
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

class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(ShopContext& shop, QWidget* parent = nullptr);

    // Moves the dates that follow the day to today, reads the range again and fills the
    // cards, the chart and the tables. Throws on a store failure, leaving the figures as
    // they were.
    void refresh();
    void retranslate_ui();
    // A new user at the till: an owner's approval to see the profit figures ends.
    void forget_approval();

    // The clock that says what day it is and stamps an expense's time of day; tests set one.
    void set_clock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

signals:
    // A refund was stored (its receipt file written, or receipt_error says why not). This
    // is where its receipt is to be printed once the receipt printer is wired to the screens.
    void refund_made(const kestrova::CompletedRefund& refund);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The range the page keeps to the day: the last week (the start), today, this week
    // (from Monday), this month; None once a person types a date.
    enum class Preset { None, LastWeek, Today, ThisWeek, ThisMonth };

    void _build_ui();
    void _build_range_bar(QVBoxLayout* layout);
    void _build_profit_loss_tab();
    void _build_best_products_tab();
    void _build_expenses_tab();
    void _build_audit_tab();
    // Cost, profit and net figures only for whoever may see them (or was approved to).
    void _show_figures_allowed();
    QDate _today() const { return _clock().date(); }
    void _choose_preset(Preset preset);
    // Moves what follows the day to today; true when a date moved.
    bool _follow_today();
    // A refresh the person asked for with the button is answered with a box when it fails;
    // one that comes with a date typed, the day moving or the language switched shows on
    // the status line.
    void _refresh_from_user(bool box = false);
    void _refresh_best_products();
    // The range of the dates shown, both days whole.
    DateRange report_range() const;
    // The expense book's list for `actor`, or, for whom the store will not show it, the
    // word that it is the owner's with the button that asks for an owner's PIN. `rows`, when
    // given, were read for the signed-in user already.
    void _show_expense_book(const Actor& actor, std::optional<std::vector<ExpenseRow>> rows = std::nullopt);
    void _save_new_expense(const Actor& actor);
    void _delete_expense(std::int64_t expense_id, const Actor& actor);
    void _view_sales_details(const TransactionRow& tx);
    // The sale's receipt on the printer again, as a copy; the owner's prompt and the failures
    // over `over`. A printer's failure is told when it gives up.
    void _reprint(const TransactionRow& tx, QWidget* over);
    void _on_printed(const PrintResult& result);
    void _open_refund(std::int64_t sale_id, TransactionDetailDialog* detail);
    void _make_refund(const NewRefund& request, RefundDialog* dialog, TransactionDetailDialog* detail,
                      const Actor& actor);
    void _print_refund(const CompletedRefund& done, const ShopSettings& settings);
    void _full_invoice(std::int64_t sale_id, TransactionDetailDialog* detail);
    void _issue_full_invoice(std::int64_t sale_id, const Buyer& buyer, FullTaxInvoiceDialog* dialog,
                             TransactionDetailDialog* detail);
    void _relabel_row_buttons();

    ShopContext& _shop;
    std::set<std::uint64_t> _print_jobs;
    std::function<QDateTime()> _clock = [] { return QDateTime::currentDateTime(); };
    Preset _preset = Preset::LastWeek;
    bool _to_typed = false;
    bool _expense_date_typed = false;
    bool _best_products_stale = true;
    // The range whose figures the page shows; a failed read puts the dates back to it.
    QDate _shown_from;
    QDate _shown_to;

    QDateEdit* _date_from = nullptr;
    QDateEdit* _date_to = nullptr;
    QTabWidget* _tabs = nullptr;

    ReportCard* _card_revenue = nullptr;
    ReportCard* _card_vat = nullptr;
    ReportCard* _card_cogs = nullptr;
    ReportCard* _card_gross = nullptr;
    ReportCard* _card_extra_exp = nullptr;
    ReportCard* _card_net = nullptr;
    ReportCard* _card_tx_count = nullptr;
    ReportCard* _card_money_in = nullptr;
    RevenueChart* _revenue_chart = nullptr;
    DataTableView* _sales_table = nullptr;
    SalesHistoryModel* _sales_model = nullptr;
    RowButtonsDelegate* _sales_buttons = nullptr;

    QWidget* _best_tab = nullptr;
    BestProductsChart* _best_by_revenue = nullptr;
    BestProductsChart* _best_by_gross = nullptr;

    QDateEdit* _exp_date = nullptr;
    QComboBox* _exp_category = nullptr;
    QDoubleSpinBox* _exp_amount = nullptr;
    QLineEdit* _exp_note = nullptr;
    QWidget* _expenses_listing = nullptr;
    QWidget* _expenses_locked = nullptr;
    QPushButton* _show_expenses = nullptr;
    DataTableView* _expenses_table = nullptr;
    ExpensesModel* _expenses_model = nullptr;
    RowButtonsDelegate* _expense_buttons = nullptr;

    bool _profit_approved = false;
    QGridLayout* _cards = nullptr;
    QPushButton* _show_profit = nullptr;
    QWidget* _audit_tab = nullptr;
    ZReportsTab* _z_tab = nullptr;
    DataTableView* _audit_table = nullptr;
    AuditModel* _audit_model = nullptr;
};

} // namespace kestrova

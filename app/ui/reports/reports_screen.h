#pragma once
// The reports page: a range of days above tabs that each show something of them (the
// books and the sales, the expense book, the best products, the Z reports, the returns
// without a receipt, the record of changes). A sale opened from the list can be refunded or voided from there.

#include "core/books/refunds.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <vector>

class QDateEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kestrova {

class ReportPage;
class SaleActions;
struct ShopContext;

class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(ShopContext& shop, QWidget* parent = nullptr);

    // Moves the dates that follow the day to today, reads the range again and fills every
    // tab. Throws on a store failure, leaving the figures as they were.
    void refresh();
    void retranslate_ui();
    // A new user at the till: an owner's approval to see the profit figures ends.
    void forget_approval();

    // The clock that says what day it is and stamps an expense's time of day; tests set one.
    void set_clock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

signals:
    // A refund was stored (its receipt file written, or receipt_error says why not); its
    // receipt goes to the printer next, as the settings ask after a sale.
    void refund_made(const kestrova::CompletedRefund& refund);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The range the page keeps to the day: the last week (the start), today, this week
    // (from Monday), this month; None once a person types a date.
    enum class Preset { None, LastWeek, Today, ThisWeek, ThisMonth };

    void _build_range_bar(QVBoxLayout* layout);
    // The tabs, in their order, each titled by itself.
    void _add_pages();
    // Cost, profit and net figures only for whoever may see them (or was approved to), and
    // each tab only for whom it is open to.
    void _show_figures_allowed();
    QDate _today() const { return _clock().date(); }
    void _choose_preset(Preset preset);
    // Moves what follows the day to today; true when a date of the range moved.
    bool _follow_today();
    // A refresh the person asked for with the button is answered with a box when it fails;
    // one that comes with a date typed, the day moving or the language switched shows on
    // the status line.
    void _refresh_from_user(bool box = false);
    ReportPage* _current_page() const;

    ShopContext& _shop;
    std::function<QDateTime()> _clock = [] { return QDateTime::currentDateTime(); };
    Preset _preset = Preset::LastWeek;
    bool _to_typed = false;
    bool _profit_approved = false;
    // The range whose figures the page shows; a failed read puts the dates back to it.
    QDate _shown_from;
    QDate _shown_to;

    QDateEdit* _date_from = nullptr;
    QDateEdit* _date_to = nullptr;
    QPushButton* _show_profit = nullptr;
    QTabWidget* _tabs = nullptr;
    std::vector<ReportPage*> _pages;
    SaleActions* _sale_actions = nullptr;
};

} // namespace kestrova

#pragma once
// The window turned to the customer, full screen on a second monitor: a welcome, the lines
// as they are rung up with the one just scanned marked, the VAT line and the amount to pay
// in large figures, the PromptPay code large while they pay by it, then thanks with the
// change. It follows the interface language as it changes.

#include "core/display/customer_view.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTableWidget;

namespace kestrova {

class CustomerWindow : public QWidget {
    Q_OBJECT
public:
    explicit CustomerWindow(QWidget* parent = nullptr);

    void show_view(const CustomerView& view);
    const CustomerView& view() const { return _view; }

    // Full screen on the monitor called `screen_name`. While no monitor of that name is
    // there the window stays hidden, rather than cover the cashier's screen, and comes
    // back once one is plugged in. False while it is hidden for that.
    bool place_on(const QString& screen_name);

    void retranslate_ui();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build_ui();
    void _fill();
    void _fill_lines();
    void _fit_to_size();
    void _draw_code();

    CustomerView _view;
    QString _screen_name;
    QStackedWidget* _pages = nullptr;
    QLabel* _welcome_lbl = nullptr;
    QTableWidget* _lines = nullptr;
    QLabel* _discount_caption = nullptr;
    QLabel* _discount_lbl = nullptr;
    QLabel* _vat_caption = nullptr;
    QLabel* _vat_lbl = nullptr;
    QLabel* _total_caption = nullptr;
    QLabel* _total_lbl = nullptr;
    QLabel* _qr_heading = nullptr;
    QLabel* _qr_lbl = nullptr;
    QLabel* _qr_amount_lbl = nullptr;
    QLabel* _qr_hint = nullptr;
    QLabel* _thanks_lbl = nullptr;
    QLabel* _paid_lbl = nullptr;
    QLabel* _change_lbl = nullptr;
};

} // namespace kestrova

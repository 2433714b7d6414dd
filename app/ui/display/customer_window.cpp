/*
 * Drives the customer's window: a stack of four pages (welcome, cart, PromptPay code, thanks)
 * whose page and texts follow the last CustomerView given to show_view. show_view stores the view
 * and redraws the QR image only when its payload changed. Then _fill picks the page from the
 * view's state and writes every label and the lines table. _fit_to_size derives font sizes from
 * the window's height, and resizeEvent runs it together with _draw_code so the code is redrawn at
 * the new size. place_on keeps the monitor's name, so the screen plug-in and unplug signals can
 * hide the window or bring it back.
 */
#include "ui/display/customer_window.h"

#include "core/money.h"
#include "core/sale/promptpay.h"
#include "core/unit_text.h"
#include "core/translation.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kestrova {

namespace {

// Page indices in the order _build_ui adds the pages to the stack. _fill relies on this order, so
// a new page must take the same position in both places.
enum Page { WelcomePage, CartPage, PromptPayPage, ThanksPage };

const QColor MARKED(QStringLiteral("#fff3bf"));

// Makes a label owned by `parent`, so Qt deletes it with the parent. It is given an object name
// and an alignment, centred unless another is given.
QLabel* label(const QString& object_name, QWidget* parent, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* made = new QLabel(parent);
    made->setObjectName(object_name);
    made->setAlignment(alignment);
    return made;
}

// Sets the font's pixel size, never below 8 so a very small window still gives readable text. Bold
// is set or cleared on each call, so a later call without `bold` turns bold off.
void set_pixel_size(QWidget* widget, int pixels, bool bold = false)
{
    QFont font = widget->font();
    font.setPixelSize(std::max(8, pixels));
    font.setBold(bold);
    widget->setFont(font);
}

// The catalogue text for VAT included or VAT added, with the rate printed to at most six
// significant digits: 7 prints as "7" and 6.5 as "6.5".
QString vat_caption(const CustomerVat& vat)
{
    return t(vat.included ? QStringLiteral("pos_vat_included") : QStringLiteral("pos_vat_added"),
             {{"rate", QString::number(vat.rate, 'g', 6)}});
}

} // namespace

// A frameless top-level window that never takes keyboard focus from the till's main window.
CustomerWindow::CustomerWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("customer_window"));
    // The customer looks and never types: the cashier's keys and scans stay on the till.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the cashier's window ends the program, whatever the customer's window shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QWidget#customer_window { background: white; } QLabel { color: #2c3e50; }"));
    // _build_ui must run first, because retranslate_ui writes into the labels it creates.
    _build_ui();
    retranslate_ui();
    // Runs again whenever the interface language changes, through the listener registered under
    // retranslate_ui.
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
    // When a monitor is plugged in, a window that was hidden for lack of its monitor tries
    // place_on again. An empty name means the window was never placed, so it stays hidden.
    connect(qApp, &QGuiApplication::screenAdded, this, [this] {
        if (!_screen_name.isEmpty() && isHidden())
            place_on(_screen_name);
    });
    // If its own monitor is unplugged the window hides, so it does not end up on a remaining
    // screen such as the cashier's.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen* gone) {
        if (gone->name() == _screen_name)
            hide();
    });
}

void CustomerWindow::_build_ui()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("cd_pages"));
    root->addWidget(_pages);

    _welcome_lbl = label(QStringLiteral("cd_welcome_lbl"), _pages);
    _welcome_lbl->setWordWrap(true);
    _pages->addWidget(_welcome_lbl);

    auto* cart = new QWidget(_pages);
    auto* cart_row = new QHBoxLayout(cart);
    cart_row->setContentsMargins(24, 24, 24, 24);
    cart_row->setSpacing(24);
    // Three columns: the name, the quantity times the unit price, and the line's amount.
    // _fill_lines rebuilds the rows for every view.
    _lines = new QTableWidget(0, 3, cart);
    _lines->setObjectName(QStringLiteral("cd_lines"));
    _lines->horizontalHeader()->hide();
    _lines->verticalHeader()->hide();
    _lines->setShowGrid(false);
    _lines->setFocusPolicy(Qt::NoFocus);
    // The customer cannot select, edit or scroll. With the scroll bars off, _fill_lines brings the
    // newest line into view in code.
    _lines->setSelectionMode(QAbstractItemView::NoSelection);
    _lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _lines->setStyleSheet(QStringLiteral("QTableWidget { border: none; } QTableWidget::item { padding: 2px 12px; }"));
    // The name column takes the spare width, and the two figure columns shrink to fit their text.
    _lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    _lines->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    _lines->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The lines get three fifths of the row's width and the figures column two fifths (stretch 3
    // against 2).
    cart_row->addWidget(_lines, 3);

    // The figures at the foot of their column, where the eye ends after the lines.
    auto* figures_column = new QVBoxLayout();
    figures_column->addStretch();
    auto* figures = new QWidget(cart);
    figures->setObjectName(QStringLiteral("cd_figures"));
    figures->setStyleSheet(QStringLiteral("QWidget#cd_figures { background: #ecf0f1; border-radius: 12px; }"));
    figures_column->addWidget(figures);
    auto* grid = new QGridLayout(figures);
    grid->setContentsMargins(24, 24, 24, 24);
    _discount_caption = label(QStringLiteral("cd_discount_caption"), figures, Qt::AlignLeft | Qt::AlignVCenter);
    _discount_lbl = label(QStringLiteral("cd_discount_lbl"), figures, Qt::AlignRight | Qt::AlignVCenter);
    _vat_caption = label(QStringLiteral("cd_vat_caption"), figures, Qt::AlignLeft | Qt::AlignVCenter);
    _vat_lbl = label(QStringLiteral("cd_vat_lbl"), figures, Qt::AlignRight | Qt::AlignVCenter);
    _total_caption = label(QStringLiteral("cd_total_caption"), figures, Qt::AlignLeft | Qt::AlignBottom);
    _total_lbl = label(QStringLiteral("cd_total_lbl"), figures, Qt::AlignRight | Qt::AlignVCenter);
    _total_lbl->setStyleSheet(QStringLiteral("color: #27ae60;"));
    // Grid row 0 is left empty. The discount and VAT rows pair a caption with an amount, while the
    // total's caption and amount each span both columns.
    grid->addWidget(_discount_caption, 1, 0);
    grid->addWidget(_discount_lbl, 1, 1);
    grid->addWidget(_vat_caption, 2, 0);
    grid->addWidget(_vat_lbl, 2, 1);
    grid->addWidget(_total_caption, 3, 0, 1, 2);
    grid->addWidget(_total_lbl, 4, 0, 1, 2);
    cart_row->addLayout(figures_column, 2);
    _pages->addWidget(cart);

    auto* promptpay = new QWidget(_pages);
    auto* pay_column = new QVBoxLayout(promptpay);
    pay_column->setContentsMargins(24, 16, 24, 16);
    _qr_heading = label(QStringLiteral("cd_qr_heading"), promptpay);
    _qr_lbl = label(QStringLiteral("cd_qr_lbl"), promptpay);
    _qr_amount_lbl = label(QStringLiteral("cd_qr_amount_lbl"), promptpay);
    _qr_amount_lbl->setStyleSheet(QStringLiteral("color: #2980b9;"));
    _qr_hint = label(QStringLiteral("cd_qr_hint"), promptpay);
    _qr_hint->setWordWrap(true);
    pay_column->addWidget(_qr_heading);
    // The QR label takes the stretch, so the code gets whatever height the three text lines leave.
    pay_column->addWidget(_qr_lbl, 1);
    pay_column->addWidget(_qr_amount_lbl);
    pay_column->addWidget(_qr_hint);
    _pages->addWidget(promptpay);

    auto* thanks = new QWidget(_pages);
    auto* thanks_column = new QVBoxLayout(thanks);
    // Stretches above and below centre the three thanks lines vertically.
    thanks_column->addStretch();
    _thanks_lbl = label(QStringLiteral("cd_thanks_lbl"), thanks);
    _paid_lbl = label(QStringLiteral("cd_paid_lbl"), thanks);
    _change_lbl = label(QStringLiteral("cd_change_lbl"), thanks);
    _change_lbl->setStyleSheet(QStringLiteral("color: #27ae60;"));
    thanks_column->addWidget(_thanks_lbl);
    thanks_column->addWidget(_paid_lbl);
    thanks_column->addWidget(_change_lbl);
    thanks_column->addStretch();
    _pages->addWidget(thanks);
}

// Sets the texts that depend only on the language, then calls _fill for the texts that also carry
// the view's figures. A language switch in the middle of a sale therefore shows the current
// amounts in the new language.
void CustomerWindow::retranslate_ui()
{
    setWindowTitle(t(QStringLiteral("cd_window_title")));
    _welcome_lbl->setText(t(QStringLiteral("cd_welcome")));
    _discount_caption->setText(t(QStringLiteral("pos_discount")));
    _total_caption->setText(t(QStringLiteral("cd_to_pay")));
    _qr_heading->setText(t(QStringLiteral("pay_promptpay")));
    _qr_hint->setText(t(QStringLiteral("cd_scan_hint")));
    _thanks_lbl->setText(t(QStringLiteral("cd_thanks")));
    _fill();
}

void CustomerWindow::show_view(const CustomerView& view)
{
    // Compared before _view is overwritten. The QR image is redrawn only when the payload changes,
    // not on every cart update.
    const bool new_code = view.payload != _view.payload;
    _view = view;
    if (new_code)
        _draw_code();
    _fill();
}

void CustomerWindow::_fill()
{
    // The state chooses only the page. Every label below is filled whatever the state, so the page
    // shown next already carries current figures.
    switch (_view.state) {
    case CustomerView::State::Welcome:
        _pages->setCurrentIndex(WelcomePage);
        break;
    case CustomerView::State::RingingUp:
        _pages->setCurrentIndex(CartPage);
        break;
    case CustomerView::State::PromptPay:
        _pages->setCurrentIndex(PromptPayPage);
        break;
    case CustomerView::State::Thanks:
        _pages->setCurrentIndex(ThanksPage);
        break;
    }
    _fill_lines();
    // The discount row is visible only when there is a discount. Its text is still written, with a
    // minus in front of the amount.
    const bool discount = _view.discount > 0;
    _discount_caption->setVisible(discount);
    _discount_lbl->setVisible(discount);
    _discount_lbl->setText(QStringLiteral("-") + baht_spaced(_view.discount));
    // The VAT row is visible only when the view carries VAT. Without VAT the old text stays in the
    // labels, hidden.
    _vat_caption->setVisible(_view.vat.has_value());
    _vat_lbl->setVisible(_view.vat.has_value());
    if (_view.vat) {
        _vat_caption->setText(vat_caption(*_view.vat));
        _vat_lbl->setText(baht_spaced(_view.vat->amount));
    }
    _total_lbl->setText(baht_spaced(_view.payable));
    _qr_amount_lbl->setText(baht_spaced(_view.payable));
    _paid_lbl->setText(t(QStringLiteral("cd_paid")) + QStringLiteral("  ") + baht_spaced(_view.paid));
    _change_lbl->setText(t(QStringLiteral("cd_change")) + QStringLiteral("  ") + baht_spaced(_view.change));
    // Change is shown only for cash payments, while the paid line is filled in every case.
    _change_lbl->setVisible(_view.payment == PaymentType::Cash);
}

void CustomerWindow::_fill_lines()
{
    // The table is resized to the view's line count and every cell is replaced, so rows left from
    // a longer earlier cart disappear.
    _lines->setRowCount(int(_view.lines.size()));
    for (int row = 0; row < int(_view.lines.size()); ++row) {
        const CustomerLine& line = _view.lines[std::size_t(row)];
        // Cell texts in column order. The middle one joins the quantity text from
        // shown_line_quantity, which is told whether the line was weighed, with the unit price.
        const QString texts[]
            = {line.name, QStringLiteral("%1 × %2").arg(shown_line_quantity(line.quantity, line.weighed), baht(line.price)), baht(line.amount)};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // Names are aligned left and figures right, so the amounts line up.
            item->setTextAlignment(column == 0 ? (Qt::AlignLeft | Qt::AlignVCenter)
                                               : (Qt::AlignRight | Qt::AlignVCenter));
            // The row at last_line, the one just rung up, is highlighted and made bold. A
            // last_line below 0 marks no row.
            if (row == _view.last_line) {
                item->setBackground(MARKED);
                QFont font = _lines->font();
                font.setBold(true);
                item->setFont(font);
            }
            _lines->setItem(row, column, item);
        }
    }
    _lines->setProperty("last_line", _view.last_line);
    _lines->resizeRowsToContents();
    // The scroll bars are off, so this is what keeps the newest line in view when the cart is
    // longer than the table.
    if (_view.last_line >= 0)
        _lines->scrollToItem(_lines->item(_view.last_line, 0));
}

void CustomerWindow::_draw_code()
{
    // Cleared first, so an empty payload leaves the label blank instead of showing the previous
    // sale's code.
    _qr_lbl->clear();
    if (_view.payload.isEmpty())
        return;
    // As large as the page leaves room for: the customer scans it from across the counter.
    const int side = std::max(120, std::min(width() * 6 / 10, height() * 6 / 10));
    try {
        // The side is 60% of the smaller dimension and at least 120 pixels. A 1920×1080 window
        // gives min(1152, 648) = 648.
        _qr_lbl->setPixmap(QPixmap::fromImage(qr_code_image(_view.payload, side)));
    } catch (const std::exception& e) {
        // If drawing the code throws, the error text is shown in the label in place of the code
        // and the window carries on.
        _qr_lbl->setText(t(QStringLiteral("pay_qr_error"), {{"error", QString::fromUtf8(e.what())}}));
    }
}

void CustomerWindow::_fit_to_size()
{
    const int h = std::max(200, height());
    set_pixel_size(_welcome_lbl, h / 8, true);
    set_pixel_size(_lines, h / 22);
    for (QLabel* small : {_discount_caption, _discount_lbl, _vat_caption, _vat_lbl, _total_caption})
        set_pixel_size(small, h / 22);
    set_pixel_size(_total_lbl, h / 8, true);
    set_pixel_size(_qr_heading, h / 18, true);
    set_pixel_size(_qr_amount_lbl, h / 12, true);
    set_pixel_size(_qr_hint, h / 30);
    set_pixel_size(_thanks_lbl, h / 8, true);
    set_pixel_size(_paid_lbl, h / 16);
    set_pixel_size(_change_lbl, h / 9, true);
    // The marked row's items carry a copy of the table's previous font, so the rows are rebuilt to
    // take the new size and to re-fit their heights.
    _fill_lines();
}

void CustomerWindow::resizeEvent(QResizeEvent* event)
{
    // The base handling runs first. Then the fonts follow the new height and the QR code is
    // redrawn at the new size, which is why _draw_code also runs here and not only on a new
    // payload.
    QWidget::resizeEvent(event);
    _fit_to_size();
    _draw_code();
}

bool CustomerWindow::place_on(const QString& screen_name)
{
    // The name is kept even when no such monitor exists, so the screenAdded handler can try again
    // later.
    _screen_name = screen_name;
    QScreen* target = nullptr;
    // If two screens share the name, the last match wins.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == screen_name)
            target = screen;
    }
    if (!target) {
        // With no matching monitor the window is hidden and the caller gets false.
        hide();
        return false;
    }
    // Moves the window onto the chosen screen, covers its whole geometry and goes full screen
    // there.
    setScreen(target);
    setGeometry(target->geometry());
    showFullScreen();
    return true;
}

} // namespace kestrova

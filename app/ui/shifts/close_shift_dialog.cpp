/*
 * Shows a stacked widget with a count page at index 0 and a result page at index 1. The count page
 * holds one field per entry in DENOMINATIONS, kept in _fields in the same order, and count() reads
 * them into a CashCount. A running counted total is redrawn on every edit. Confirming checks the
 * total's range and emits count_confirmed while staying on the count page. The caller then passes
 * the closed shift to show_result, which fills the result labels and turns to page 1. There, Print
 * emits print_requested and Close accepts the dialog.
 */
#include "ui/shifts/close_shift_dialog.h"

#include "core/books/shift_report.h"
#include "core/money.h"
#include "core/store/shift_book.h"
#include "core/translation.h"
#include "ui/widgets/click_only_button.h"
#include "ui/widgets/fonts.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

namespace {

// The label gets no text here; callers set it afterwards.
QLabel* result_label(const QString& name, QWidget* parent, int size = 12)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(sized_font(label->font(), size, true));
    return label;
}

} // namespace

// Dots in the denomination text become underscores in the object name.
QString CloseShiftDialog::field_name(const Denomination& denomination)
{
    return QStringLiteral("count_") + denomination_text(denomination).replace(QLatin1Char('.'), QLatin1Char('_'));
}

CloseShiftDialog::CloseShiftDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("close_shift_dialog"));
    setWindowTitle(t(QStringLiteral("close_shift_title")));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    _pages = new QStackedWidget(this);
    _pages->addWidget(_build_count_page());
    _pages->addWidget(_build_result_page());
    layout->addWidget(_pages);
    // This relies on _build_count_page having filled _fields above. Focus goes to the first
    // denomination in DENOMINATIONS order.
    _fields[0]->setFocus();
}

QWidget* CloseShiftDialog::_build_count_page()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("count_page"));
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(t(QStringLiteral("close_shift_text")), page);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->addWidget(result_label(QStringLiteral("notes_heading"), page, 11), 0, 0, 1, 2);
    grid->addWidget(result_label(QStringLiteral("coins_heading"), page, 11), 0, 2, 1, 2);
    // result_label sets no text, so the two headings are found by their object names and filled
    // here.
    page->findChild<QLabel*>(QStringLiteral("notes_heading"))->setText(t(QStringLiteral("close_notes")));
    page->findChild<QLabel*>(QStringLiteral("coins_heading"))->setText(t(QStringLiteral("close_coins")));
    // Notes go in columns 0 and 1 and coins in columns 2 and 3. Each side counts rows from 1,
    // under its heading, in DENOMINATIONS order.
    int note_row = 1;
    int coin_row = 1;
    for (std::size_t i = 0; i < DENOMINATIONS.size(); ++i) {
        const Denomination& d = DENOMINATIONS[i];
        auto* label = new QLabel(QStringLiteral("฿ ") + denomination_text(d), page);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A plain field of digits: a scanner's burst into it is caught like anywhere else.
        auto* field = new QLineEdit(page);
        field->setObjectName(field_name(d));
        // No more of one denomination than MAX_AMOUNT is worth (CashCount refuses more).
        const int most = int(std::min<std::int64_t>(99999, std::int64_t(MAX_AMOUNT) * 100 / d.satang));
        field->setValidator(new QIntValidator(0, most, field));
        field->setPlaceholderText(QStringLiteral("0"));
        field->setMinimumWidth(90);
        field->setAlignment(Qt::AlignRight);
        // Only the counted total is updated live. The expected cash appears nowhere on this page.
        connect(field, &QLineEdit::textChanged, this, &CloseShiftDialog::_update_total);
        _fields[i] = field;
        const int column = d.note ? 0 : 2;
        const int row = d.note ? note_row++ : coin_row++;
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    }
    layout->addLayout(grid);
    _counted_total = result_label(QStringLiteral("counted_total"), page, 14);
    layout->addWidget(_counted_total);
    _count_error = new QLabel(page);
    _count_error->setObjectName(QStringLiteral("count_error"));
    _count_error->setWordWrap(true);
    _count_error->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    _count_error->hide();
    layout->addWidget(_count_error);
    auto* confirm
        = click_only_button(QStringLiteral("confirm_count_btn"), t(QStringLiteral("btn_confirm_count")), page);
    confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: #c0392b; color: white; border-radius: 6px; font-weight: bold; }"));
    connect(confirm, &QPushButton::clicked, this, [this] {
        // The count is rebuilt from the fields on each click. An out-of-range total keeps the
        // cashier on this page with the error shown.
        const CashCount counted = count();
        if (!amount_in_range(counted.total())) {
            _count_error->setText(t(QStringLiteral("close_count_too_large"), {{"max", baht_spaced(MAX_AMOUNT)}}));
            _count_error->show();
            return;
        }
        _count_error->hide();
        // The dialog stays on the count page until show_result is called.
        emit count_confirmed(counted);
    });
    auto* cancel = click_only_button(QStringLiteral("count_cancel_btn"), t(QStringLiteral("btn_cancel")), page);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    // Runs once at the end, after _counted_total and every field exist, so the total starts at
    // zero.
    _update_total();
    return page;
}

QWidget* CloseShiftDialog::_build_result_page()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("result_page"));
    auto* layout = new QVBoxLayout(page);
    _result_title = result_label(QStringLiteral("result_title"), page, 14);
    layout->addWidget(_result_title);
    _result_expected = result_label(QStringLiteral("result_expected"), page);
    _result_counted = result_label(QStringLiteral("result_counted"), page);
    _result_difference = result_label(QStringLiteral("result_difference"), page, 14);
    _result_verdict = result_label(QStringLiteral("result_verdict"), page);
    _result_verdict->setWordWrap(true);
    for (QLabel* label : {_result_expected, _result_counted, _result_difference, _result_verdict})
        layout->addWidget(label);
    layout->addStretch();
    auto* print = click_only_button(QStringLiteral("result_print_btn"), t(QStringLiteral("btn_print_report")), page);
    connect(print, &QPushButton::clicked, this, &CloseShiftDialog::print_requested);
    auto* close = click_only_button(QStringLiteral("result_close_btn"), t(QStringLiteral("btn_close_window")), page);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    return page;
}

CashCount CloseShiftDialog::count() const
{
    CashCount count;
    // An empty field gives 0 from toLongLong. The index i matches DENOMINATIONS order.
    for (std::size_t i = 0; i < DENOMINATIONS.size(); ++i)
        count.set_quantity(i, _fields[i]->text().toLongLong());
    return count;
}

void CloseShiftDialog::_update_total()
{
    _counted_total->setText(t(QStringLiteral("close_counted_total"), {{"amount", baht_spaced(count().total())}}));
}

void CloseShiftDialog::show_result(const ShiftRow& closed)
{
    // A closed shift without a Z number is titled with 0.
    setWindowTitle(t(QStringLiteral("close_result_title"), {{"number", QString::number(closed.z_number.value_or(0))}}));
    _result_title->setText(windowTitle());
    _result_expected->setText(t(QStringLiteral("shift_expected")) + QStringLiteral(":  ")
                              + baht_spaced(closed.figures.expected_cash()));
    _result_counted->setText(t(QStringLiteral("shift_counted")) + QStringLiteral(":  ")
                             + baht_spaced(closed.counted_cash.value_or(0)));
    // Example: a difference of -50 reports "close_short" with 50 in red. A positive value reports
    // "close_over" in orange, and exactly 0 keeps "close_balanced" in green.
    const double difference = closed.difference();
    _result_difference->setText(t(QStringLiteral("shift_difference")) + QStringLiteral(":  ")
                                + signed_money(difference));
    QString verdict = t(QStringLiteral("close_balanced"));
    QString colour = QStringLiteral("#27ae60");
    if (difference < 0) {
        verdict = t(QStringLiteral("close_short"), {{"amount", baht_spaced(-difference)}});
        colour = QStringLiteral("#c0392b");
    } else if (difference > 0) {
        verdict = t(QStringLiteral("close_over"), {{"amount", baht_spaced(difference)}});
        colour = QStringLiteral("#d35400");
    }
    _result_verdict->setText(verdict);
    // Only the difference label takes the colour; the verdict text stays uncoloured.
    _result_difference->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    // Index 1 is the result page, added second in the constructor.
    _pages->setCurrentIndex(1);
}

} // namespace kestrova

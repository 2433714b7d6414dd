/*
 * Builds a modal dialog whose title, labels and confirm button follow its Purpose. The reason
 * field is created for every purpose but shown only for cash in and cash out. _confirm validates
 * the typed amount and either shows an error in place or emits confirmed. Closing the dialog is
 * left to the caller.
 */
#include "ui/shifts/cash_dialog.h"

#include "core/money.h"
#include "core/sale/cash_entry.h"
#include "core/translation.h"
#include "ui/widgets/click_only_button.h"
#include "ui/widgets/fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// The fallback empty key is reached only by a value outside the enum.
QString title_key(CashDialog::Purpose purpose)
{
    switch (purpose) {
    case CashDialog::Purpose::OpeningFloat:
        return QStringLiteral("open_shift_title");
    case CashDialog::Purpose::CashIn:
        return QStringLiteral("cash_in_title");
    case CashDialog::Purpose::CashOut:
        return QStringLiteral("cash_out_title");
    }
    return QString();
}

} // namespace

CashDialog::CashDialog(Purpose purpose, const QString& note, QWidget* parent)
    : QDialog(parent)
    , _purpose(purpose)
{
    setObjectName(QStringLiteral("cash_dialog"));
    setWindowTitle(t(title_key(purpose)));
    setModal(true);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(t(title_key(purpose)), this);
    heading->setObjectName(QStringLiteral("cash_heading"));
    heading->setFont(sized_font(heading->font(), 14, true));
    layout->addWidget(heading);
    // A caller's note takes precedence. Without one, only the opening float gets a default
    // explanation, and cash in or out shows no note label.
    QString explanation = note;
    if (explanation.isEmpty() && purpose == Purpose::OpeningFloat)
        explanation = t(QStringLiteral("open_shift_text"));
    if (!explanation.isEmpty()) {
        auto* text = new QLabel(explanation, this);
        text->setObjectName(QStringLiteral("cash_note"));
        text->setWordWrap(true);
        layout->addWidget(text);
    }

    layout->addWidget(new QLabel(
        t(purpose == Purpose::OpeningFloat ? QStringLiteral("shift_float") : QStringLiteral("cash_amount")), this));
    _amount = new QLineEdit(this);
    _amount->setObjectName(QStringLiteral("cash_amount"));
    _amount->setFont(sized_font(_amount->font(), 16));
    _amount->setAlignment(Qt::AlignRight);
    _amount->setMinimumHeight(40);
    _amount->setMaxLength(RECEIVED_MAX_LENGTH);
    layout->addWidget(_amount);

    // The reason field always exists so _confirm can read it. For the float it is hidden and never
    // laid out, so its trimmed text is empty.
    _reason = new QLineEdit(this);
    _reason->setObjectName(QStringLiteral("cash_reason"));
    _reason->setMaxLength(200);
    if (purpose != Purpose::OpeningFloat) {
        layout->addWidget(new QLabel(t(QStringLiteral("cash_reason")), this));
        layout->addWidget(_reason);
    } else {
        _reason->hide();
    }

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("cash_error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    _error->hide();
    layout->addWidget(_error);

    auto* ok = click_only_button(
        QStringLiteral("cash_ok"),
        t(purpose == Purpose::OpeningFloat ? QStringLiteral("btn_open_shift") : QStringLiteral("btn_ok")), this);
    ok->setStyleSheet(
        QStringLiteral("QPushButton { background: #27ae60; color: white; border-radius: 6px; font-weight: bold; }"));
    connect(ok, &QPushButton::clicked, this, &CashDialog::_confirm);
    auto* cancel = click_only_button(QStringLiteral("cash_cancel"), t(QStringLiteral("btn_cancel")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    _amount->setFocus();
}

void CashDialog::_confirm()
{
    const std::optional<double> amount = parse_plain_amount(_amount->text());
    const bool is_float = _purpose == Purpose::OpeningFloat;
    // This is checked on its own so its message can name the maximum. Any amount that is too large
    // also fails good.
    const bool too_large = amount && *amount > MAX_AMOUNT;
    // Whole satang only: 12.50 passes while 12.505 does not equal round_to(12.505, 2). A float may
    // be 0, but cash in and cash out must be above 0.
    const bool good
        = amount && !too_large && round_to(*amount, 2) == *amount && (is_float ? *amount >= 0 : *amount > 0);
    QString error;
    if (too_large)
        error = t(QStringLiteral("cash_amount_too_large"), {{"max", baht_spaced(MAX_AMOUNT)}});
    else if (!good)
        error = t(is_float ? QStringLiteral("float_invalid") : QStringLiteral("cash_amount_invalid"));
    else if (_purpose == Purpose::CashOut && _reason->text().trimmed().isEmpty())
        error = t(QStringLiteral("cash_reason_required"));
    if (!error.isEmpty()) {
        _error->setText(error);
        _error->show();
        (good ? _reason : _amount)->setFocus();
        return;
    }
    _error->hide();
    // The dialog does not close here.
    emit confirmed(*amount, _reason->text().trimmed());
}

} // namespace kestrova

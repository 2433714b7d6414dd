/*
 * Shows an X or Z report as read-only fixed-width text, with Print and Close buttons in a row at
 * the bottom. Print only emits print_requested, leaving the printing to whoever opened the dialog;
 * Close accepts it. add_button puts extra buttons into the same row, which is why the row's layout
 * is kept in _buttons.
 */
#include "ui/shifts/shift_report_dialog.h"

#include "core/sale/receipt.h"
#include "core/translation.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

ShiftReportDialog::ShiftReportDialog(const QString& title, const std::vector<ReceiptLine>& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("shift_report_dialog"));
    setWindowTitle(title);
    setModal(true);
    resize(440, 620);
    auto* layout = new QVBoxLayout(this);
    // Trimmed so the text starts and ends with the report's own lines rather than blank ones.
    auto* text = new QPlainTextEdit(receipt_text(lines).trimmed(), this);
    text->setObjectName(QStringLiteral("report_text"));
    text->setReadOnly(true);
    // The report's columns only line up in a fixed-width font.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(text, 1);
    auto* print = new QPushButton(t(QStringLiteral("btn_print_report")), this);
    print->setObjectName(QStringLiteral("report_print_btn"));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &ShiftReportDialog::print_requested);
    auto* close = new QPushButton(t(QStringLiteral("btn_close_window")), this);
    close->setObjectName(QStringLiteral("report_close_btn"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = _buttons = new QHBoxLayout();
    // The stretch pushes the buttons to the right and is item 0 of the row.
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void ShiftReportDialog::add_button(const QString& object_name, const QString& text, std::function<void()> clicked)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(object_name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(clicked));
    // Index 1 is just after the stretch, before Print; each later call goes to the left of the
    // buttons added before it.
    _buttons->insertWidget(1, button);
}

} // namespace kestrova

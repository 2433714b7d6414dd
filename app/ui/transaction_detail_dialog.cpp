#include "ui/transaction_detail_dialog.h"

#include "core/receipt.h"
#include "core/translation.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrova {

TransactionDetailDialog::TransactionDetailDialog(const TransactionRow& tx_row,
                                                 const std::vector<TransactionItemRow>& item_rows,
                                                 QWidget* parent)
    : QDialog(parent)
    , tx(tx_row)
    , items(item_rows)
{
    // The title stays English whatever the interface language, like the receipt itself.
    setWindowTitle(QStringLiteral("Transaction #%1 Details").arg(tx.id));
    setMinimumWidth(380);
    _build_ui();
}

void TransactionDetailDialog::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    std::vector<ReceiptItem> receipt_items;
    receipt_items.reserve(items.size());
    for (const TransactionItemRow& item : items)
        receipt_items.push_back(ReceiptItem{item.name, item.quantity, item.unit_price, item.subtotal});

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    receipt_label = new QLabel(scroll);
    receipt_label->setTextFormat(Qt::PlainText);
    receipt_label->setText(build_receipt_text(ReceiptSale::from(tx), receipt_items));
    QFont receipt_font(QStringLiteral("Courier New"), 10);
    receipt_font.setStyleHint(QFont::TypeWriter);
    receipt_label->setFont(receipt_font);
    // The application's style sheet sets every widget's font family; the receipt's columns only
    // line up in a fixed-width one, so the label names its own.
    receipt_label->setStyleSheet(QStringLiteral(
        "background: #f9f9f9; padding: 10px; font-family: \"Courier New\"; font-size: 10pt;"));
    receipt_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(receipt_label);
    layout->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(t(QStringLiteral("btn_ok")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // Open large enough for the whole receipt where the screen allows; the minimum width
    // stays as it is, and a longer receipt scrolls. Measured once polished, so that the
    // label's padding and font count, and with what the layout adds around the scroll area.
    ensurePolished();
    const QSize overhead = sizeHint() - scroll->sizeHint();
    const int frame = 2 * scroll->frameWidth();
    const QSize label = receipt_label->sizeHint();
    int width = label.width() + frame + overhead.width();
    int height = label.height() + frame + overhead.height();
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (height > available.height() * 9 / 10) {
            height = available.height() * 9 / 10;
            width += scroll->verticalScrollBar()->sizeHint().width();
        }
        width = std::min(width, available.width());
    }
    resize(std::max(minimumWidth(), width), height);
}

} // namespace kestrova

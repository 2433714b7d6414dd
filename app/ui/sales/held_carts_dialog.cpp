/*
 * Lists the held carts one row each, with each cart's id stored in its item under `Qt::UserRole`.
 * A choice becomes a `recall_requested` or `discard_requested` signal carrying that id; the dialog
 * itself neither recalls nor discards. A row counts as chosen only when it is selected, not merely
 * current. The `activated` handler, both buttons and `_chosen` all go by the selection, and the
 * event filter lets the first Up or Down select the row the list stands on.
 */
#include "ui/sales/held_carts_dialog.h"

#include "core/money.h"
#include "core/translation.h"
#include "ui/widgets/click_only_button.h"
#include "ui/widgets/fonts.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

HeldCartsDialog::HeldCartsDialog(const std::vector<HeldCart>& carts, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("held_carts_dialog"));
    setWindowTitle(t(QStringLiteral("held_title")));
    setModal(true);
    setMinimumSize(480, 320);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(t(QStringLiteral("held_title")), this);
    heading->setFont(sized_font(heading->font(), 14, true));
    layout->addWidget(heading);
    auto* how = new QLabel(t(QStringLiteral("held_how")), this);
    how->setWordWrap(true);
    layout->addWidget(how);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("held_list"));
    _list->setFont(sized_font(_list->font(), 12));
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows keep the order of the vector they are given.
    for (const HeldCart& cart : carts) {
        auto* item = new QListWidgetItem(describe(cart), _list);
        // Stored as `qlonglong` so that `_chosen` and the `activated` handler read it back with
        // `toLongLong`.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(cart.id));
    }
    // Enter or a double-click on a cart chosen; the row the list makes current on its own
    // when it takes the focus is no choice.
    connect(_list, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // `activated` also fires for Enter on a row that is current but unselected; this check is
        // what turns that Enter into nothing.
        if (_list->selectionModel()->isSelected(index))
            emit recall_requested(_list->item(index.row())->data(Qt::UserRole).toLongLong());
    });
    // Installed on the list, so its key presses reach `eventFilter` before the list moves its
    // current row.
    _list->installEventFilter(this);
    layout->addWidget(_list, 1);

    auto* close = click_only_button(QStringLiteral("held_close"), t(QStringLiteral("btn_close_window")), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* discard = click_only_button(QStringLiteral("held_discard"), t(QStringLiteral("held_discard")), this);
    connect(discard, &QPushButton::clicked, this, [this] {
        // `_chosen` returns 0 when nothing is selected, so a click with no choice emits nothing.
        if (const std::int64_t id = _chosen())
            emit discard_requested(id);
    });
    auto* recall = click_only_button(QStringLiteral("held_recall"), t(QStringLiteral("held_recall")), this);
    recall->setStyleSheet(
        QStringLiteral("QPushButton { background: #8e44ad; color: white; border-radius: 6px; font-weight: bold; }"));
    connect(recall, &QPushButton::clicked, this, [this] {
        if (const std::int64_t id = _chosen())
            emit recall_requested(id);
    });
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(close);
    buttons->addStretch();
    buttons->addWidget(discard);
    buttons->addWidget(recall);
    layout->addLayout(buttons);
    _list->setFocus();
}

QString HeldCartsDialog::describe(const HeldCart& cart)
{
    // `mid(11, 5)` takes the five characters from index 11 of `held_at` as the time. A shorter
    // text gives fewer characters, or none.
    QString text = t(QStringLiteral("held_row"),
                     {{"time", cart.held_at.mid(11, 5)},
                      {"lines", QString::number(cart.lines.size())},
                      {"total", baht_spaced(cart.payable())}});
    // A cart with no note shows no separator.
    if (!cart.note.isEmpty())
        text += QStringLiteral("  ·  ") + cart.note;
    return text;
}

bool HeldCartsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The first arrow key chooses the row the list stands on (it stands on the first
    // without choosing it), even when there is no other row to move to.
    if (watched == _list && event->type() == QEvent::KeyPress && _list->selectedItems().isEmpty()
        && _list->count() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // `max` turns a current row of -1 (none yet) into the first row. Returning true eats
            // the key: with row 0 current, Down selects row 0 and stays there, and the next Down
            // moves normally because a row is now selected.
            _list->setCurrentRow(std::max(0, _list->currentRow()), QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    // Every other event, and any key once a row is selected, goes on as usual.
    return QDialog::eventFilter(watched, event);
}

std::int64_t HeldCartsDialog::_chosen() const
{
    const QList<QListWidgetItem*> chosen = _list->selectedItems();
    // The list allows one selected row at most, so `front()` is the choice.
    return chosen.isEmpty() ? 0 : chosen.front()->data(Qt::UserRole).toLongLong();
}

} // namespace kestrova

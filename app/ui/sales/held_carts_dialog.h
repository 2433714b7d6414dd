#pragma once
// The carts held at this till, the oldest first: when each was held, its lines, its amount
// and its note. One is recalled with a double-click, or chosen with the arrow keys and
// taken with Enter; an Enter before any cart was chosen takes none, so that a stray
// Enter (a scanner's) never recalls a cart. Discarding one is a click and a question.

#include "core/store/held_carts.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QListWidget;

namespace kestrova {

class HeldCartsDialog : public QDialog {
    Q_OBJECT
public:
    explicit HeldCartsDialog(const std::vector<HeldCart>& carts, QWidget* parent = nullptr);

    // How a held cart reads in the list.
    static QString describe(const HeldCart& cart);

signals:
    void recall_requested(std::int64_t id);
    void discard_requested(std::int64_t id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cart chosen (selected), or 0.
    std::int64_t _chosen() const;

    QListWidget* _list = nullptr;
};

} // namespace kestrova

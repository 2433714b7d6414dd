#pragma once
// Goods taken back without a receipt, at the counter: the goods scanned or searched into
// the return, each line's units and price (the catalogue's price to begin with) as agreed,
// a reason, how the money goes back, and a deliberate click on "Give back". A scan adds a
// line; neither a scan nor a bare Enter ever gives money back.

#include "core/shop_settings.h"
#include "core/store/records.h"
#include "core/store/return_book.h"

#include <QDialog>

#include <optional>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kestrova {

class Store;
struct Actor;
struct ShopContext;

class ReturnDialog : public QDialog {
    Q_OBJECT
public:
    ReturnDialog(Store& store, ShopSettings settings, QWidget* parent = nullptr);

    // A code the scanner read while the dialog was up: its product joins the return.
    void scanned(const QString& code);
    // What would be handed back as the lines stand now, or none while a price is no amount.
    std::optional<ReturnAmounts> amounts() const;

signals:
    // "Give back" was clicked on a return that is whole: lines, prices and a reason.
    void confirmed(const kestrova::NewReturn& request);

private:
    struct Line {
        ProductRow product;
        std::int64_t quantity = 1;
        QString price; // as typed
    };

    void _build_ui();
    void _find(const QString& text);
    void _add(const ProductRow& product);
    void _show_lines();
    // The line a row's widget belongs to, or -1.
    int _row_of(const QWidget* widget, int column) const;
    void _update_amount();
    void _give_back();
    std::optional<std::vector<ReturnLineRequest>> _requests() const;

    Store& _store;
    ShopSettings _settings;
    std::vector<Line> _lines;
    QLineEdit* _search = nullptr;
    QLabel* _found = nullptr;
    QTableWidget* _table = nullptr;
    QLineEdit* _reason = nullptr;
    QComboBox* _method = nullptr;
    QLabel* _vat = nullptr;
    QPushButton* _give = nullptr;
};

// The counter's part of a return: the owner asked up front (unless the signed-in user is
// one), the dialog, the return stored with that one approval, its receipt printed and the
// drawer opened for cash, as after a refund.
class ReturnCounter : public QObject {
    Q_OBJECT
public:
    ReturnCounter(ShopContext& shop, QWidget* page);

    void open();

private:
    void _take_back(const NewReturn& request, ReturnDialog* dialog, const Actor& actor);

    ShopContext& _shop;
    QWidget* _page;
    std::vector<std::uint64_t> _print_jobs;
};

} // namespace kestrova

/*
 * Collects goods a customer brings back and hands them to the books as one return. ReturnDialog
 * finds products by barcode or text and keeps a list of lines. Each line has its own units spin
 * box, price field and remove button, and the amounts and VAT are recomputed on every change; the
 * give-back button only emits confirmed and stores nothing. ReturnCounter asks for the refund
 * permission before it opens the dialog. On confirmed it runs Returns::take_back, asks the owner
 * again if the books refuse the actor, prints the receipt and tracks its print job, and closes the
 * dialog only once the return is stored.
 */
#include "ui/sales/return_dialog.h"

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/returns.h"
#include "core/money.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/shop_context.h"
#include "core/store/catalogue.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/fonts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace kestrova {

namespace {

// Column order of the table; Columns comes last so it counts the others and is passed as the
// table's column count.
enum Column { Name, Units, Price, Amount, Remove, Columns };

// Any method other than Cash is named as PromptPay.
QString method_name(PaymentType method)
{
    return t(method == PaymentType::Cash ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"));
}

// A price as typed: a number of baht from 0 to MAX_AMOUNT, to the satang.
std::optional<double> price_of(const QString& typed)
{
    // Spaces around the number are ignored, so " 12.50 " is read as 12.5.
    const std::optional<double> price = parse_decimal(typed.trimmed());
    // A third decimal place is refused: 12.345 rounds to 12.35, which differs from 12.345, so
    // nothing is returned; 12.5 rounds to itself and passes.
    if (!price || !amount_in_range(*price) || round_to(*price, 2) != *price)
        return std::nullopt;
    return price;
}

QString refused_text(const ReturnRefused& refused)
{
    // Only these two refusals have translated texts; any other shows the exception's own message.
    switch (refused.why) {
    case ReturnRefused::Why::NoReason:
        return t(QStringLiteral("return_needs_reason"));
    case ReturnRefused::Why::NothingToReturn:
        return t(QStringLiteral("return_needs_goods"));
    default:
        return QString::fromUtf8(refused.what());
    }
}

} // namespace

// The settings are moved into the dialog, and amounts() reads this copy on every recount.
ReturnDialog::ReturnDialog(Store& store, ShopSettings settings, QWidget* parent)
    : QDialog(parent)
    , _store(store)
    , _settings(std::move(settings))
{
    setObjectName(QStringLiteral("return_dialog"));
    setWindowTitle(t(QStringLiteral("return_title")));
    setMinimumWidth(560);
    _build_ui();
    // With no lines yet, this disables the give-back button and shows a zero amount on it.
    _show_lines();
}

void ReturnDialog::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    auto* intro = new QLabel(t(QStringLiteral("return_intro")), this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    layout->addWidget(intro);

    auto* find_row = new QHBoxLayout();
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("return_search"));
    _search->setPlaceholderText(t(QStringLiteral("return_search_placeholder")));
    _search->setMaxLength(100);
    // Enter here finds what was typed and adds it: it adds a line, never gives money back.
    connect(_search, &QLineEdit::returnPressed, this, [this] { _find(_search->text()); });
    find_row->addWidget(_search, 1);
    auto* add = new QPushButton(t(QStringLiteral("return_add")), this);
    add->setObjectName(QStringLiteral("return_add_btn"));
    // Kept from being an auto-default button, so Enter in a field never presses Add as well.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { _find(_search->text()); });
    find_row->addWidget(add);
    layout->addLayout(find_row);
    _found = new QLabel(this);
    _found->setObjectName(QStringLiteral("return_found"));
    _found->setWordWrap(true);
    _found->setStyleSheet(QStringLiteral("color: #c0392b;"));
    // Shown only when a search finds no product or several.
    _found->hide();
    layout->addWidget(_found);

    _table = new QTableWidget(0, Columns, this);
    _table->setObjectName(QStringLiteral("return_lines"));
    _table->setHorizontalHeaderLabels({t(QStringLiteral("return_col_product")), t(QStringLiteral("return_col_units")),
                                       t(QStringLiteral("return_col_price")), t(QStringLiteral("return_col_amount")),
                                       QString()});
    _table->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    for (int column : {Units, Price, Amount, Remove})
        _table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    _table->verticalHeader()->hide();
    // Cells are changed only through the widgets placed in them; the name and amount items cannot
    // be edited.
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setMinimumHeight(180);
    layout->addWidget(_table, 1);

    auto* form = new QFormLayout();
    _reason = new QLineEdit(this);
    _reason->setObjectName(QStringLiteral("return_reason"));
    _reason->setPlaceholderText(t(QStringLiteral("return_reason_placeholder")));
    _reason->setMaxLength(200);
    form->addRow(t(QStringLiteral("refund_reason")), _reason);
    _method = new QComboBox(this);
    _method->setObjectName(QStringLiteral("return_method"));
    _method->addItem(method_name(PaymentType::Cash), payment_code(PaymentType::Cash));
    // _give_back maps index 1 to PromptPay and anything else to Cash, so this order must stay as
    // it is.
    _method->addItem(method_name(PaymentType::PromptPay), payment_code(PaymentType::PromptPay));
    form->addRow(t(QStringLiteral("return_method")), _method);
    layout->addLayout(form);

    _vat = new QLabel(this);
    _vat->setObjectName(QStringLiteral("return_vat"));
    _vat->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    layout->addWidget(_vat);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* cancel = new QPushButton(t(QStringLiteral("btn_cancel")), this);
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _give = new QPushButton(this);
    _give->setObjectName(QStringLiteral("give_back_btn"));
    // Money goes back on a click (or Space on the button) only: never on Enter in a field,
    // nor on the Enter that ends a scan.
    _give->setAutoDefault(false);
    _give->setDefault(false);
    _give->setMinimumHeight(40);
    _give->setStyleSheet(QStringLiteral(
        "QPushButton { background: #e74c3c; color: white; font-weight: bold; border-radius: 6px; padding: 6px 14px; }"
        " QPushButton:disabled { background: #bdc3c7; }"));
    connect(_give, &QPushButton::clicked, this, &ReturnDialog::_give_back);
    buttons->addWidget(_give);
    layout->addLayout(buttons);
    // Focus starts on the search field, so a first scan lands there.
    _search->setFocus();
}

void ReturnDialog::scanned(const QString& code)
{
    // A scanned code takes the same path as text typed and confirmed in the search field.
    _find(code);
}

void ReturnDialog::_find(const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return;
    std::vector<ProductRow> found;
    const bool read = run_action(this, QStringLiteral("Return"), QStringLiteral("return_failed"), [&] {
        // An exact barcode match wins; the text search runs only when no barcode matches.
        if (std::optional<ProductRow> product = _store.catalogue().get_product_by_barcode(wanted))
            found.push_back(std::move(*product));
        else
            found = _store.catalogue().search_products(wanted);
    });
    if (!read)
        return;
    // Exactly one match adds it and clears the field for the next scan.
    if (found.size() == 1) {
        _search->clear();
        _found->hide();
        _add(found.front());
        return;
    }
    // Zero or several matches add nothing; the message names the text and, for several, their
    // count.
    _found->setText(found.empty() ? t(QStringLiteral("return_none_found"), {{"text", wanted}})
                                  : t(QStringLiteral("return_many_found"),
                                      {{"text", wanted}, {"count", QString::number(found.size())}}));
    _found->show();
}

void ReturnDialog::_add(const ProductRow& product)
{
    // The same product again is one more unit of its line, at the price agreed for it.
    for (Line& line : _lines) {
        // Only goods sold by the piece merge into an existing line; the same weighed product gets
        // a line of its own each time.
        if (line.product.id == product.id && product.unit == SaleUnit::Piece) {
            // Capped at Cart::MAX_QUANTITY, so a scan past the cap leaves the count unchanged.
            line.quantity = std::min<std::int64_t>(line.quantity + 1, Cart::MAX_QUANTITY);
            _show_lines();
            return;
        }
    }
    // Goods sold by weight come back by the gram, a kilogram to start with.
    _lines.push_back({product, counts_per_unit(product.unit), format_2f(product.price)});
    _show_lines();
}

void ReturnDialog::_show_lines()
{
    // A row's widgets are made once and kept while it is there: what a person is typing
    // into one line stays put while a scan adds another.
    _table->setRowCount(int(_lines.size()));
    for (int row = 0; row < int(_lines.size()); ++row) {
        const Line& line = _lines[std::size_t(row)];
        if (!_table->item(row, Name))
            _table->setItem(row, Name, new QTableWidgetItem());
        _table->item(row, Name)->setText(line.product.name);
        if (!_table->item(row, Amount))
            _table->setItem(row, Amount, new QTableWidgetItem());
        _table->item(row, Amount)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);

        // A row's spin box is made once, so its range and gram suffix are fixed for the product it
        // was made for.
        auto* units = qobject_cast<QSpinBox*>(_table->cellWidget(row, Units));
        if (!units) {
            units = new QSpinBox(_table);
            const bool weighed = line.product.unit == SaleUnit::Kilogram;
            // Weighed lines count grams up to Quantity::MAX_THOUSANDTHS; piece lines count units
            // up to the cart's maximum.
            units->setRange(1, int(weighed ? Quantity::MAX_THOUSANDTHS : Cart::MAX_QUANTITY));
            if (weighed)
                units->setSuffix(t(QStringLiteral("unit_gram_suffix")));
            // The row is looked up when the value changes, not captured, because removing a row
            // shifts the ones below it.
            connect(units, &QSpinBox::valueChanged, this, [this, units](int value) {
                if (const int at = _row_of(units, Units); at >= 0) {
                    _lines[std::size_t(at)].quantity = value;
                    _update_amount();
                }
            });
            _table->setCellWidget(row, Units, units);
        }
        // Names are renumbered on every pass so they match the row the widget now sits in.
        units->setObjectName(QStringLiteral("return_units_%1").arg(row));
        // Set only when it differs, so a value being typed is not overwritten, and blocked so the
        // set does not come back through valueChanged.
        if (units->value() != int(line.quantity)) {
            const QSignalBlocker quiet(units);
            units->setValue(int(line.quantity));
        }

        auto* price = qobject_cast<QLineEdit*>(_table->cellWidget(row, Price));
        if (!price) {
            price = new QLineEdit(_table);
            price->setMaxLength(14);
            price->setAlignment(Qt::AlignRight);
            connect(price, &QLineEdit::textEdited, this, [this, price](const QString& text) {
                if (const int at = _row_of(price, Price); at >= 0) {
                    _lines[std::size_t(at)].price = text;
                    _update_amount();
                }
            });
            _table->setCellWidget(row, Price, price);
        }
        price->setObjectName(QStringLiteral("return_price_%1").arg(row));
        if (price->text() != line.price)
            price->setText(line.price);

        if (!_table->cellWidget(row, Remove)) {
            auto* remove = new QPushButton(QStringLiteral("✕"), _table);
            remove->setAutoDefault(false);
            remove->setToolTip(t(QStringLiteral("return_remove")));
            connect(remove, &QPushButton::clicked, this, [this, remove] {
                if (const int at = _row_of(remove, Remove); at >= 0) {
                    // The line and its row go together so _lines and the table keep the same
                    // indexes; the redraw then renumbers names and recounts.
                    _lines.erase(_lines.begin() + at);
                    _table->removeRow(at);
                    _show_lines();
                }
            });
            _table->setCellWidget(row, Remove, remove);
        }
        _table->cellWidget(row, Remove)->setObjectName(QStringLiteral("return_remove_%1").arg(row));
    }
    _update_amount();
}

// Gives -1 when the widget is in no row, or its row has no line behind it.
int ReturnDialog::_row_of(const QWidget* widget, int column) const
{
    for (int row = 0; row < _table->rowCount(); ++row) {
        if (_table->cellWidget(row, column) == widget)
            return row < int(_lines.size()) ? row : -1;
    }
    return -1;
}

// All or nothing: one line with an unreadable price makes the whole request empty.
std::optional<std::vector<ReturnLineRequest>> ReturnDialog::_requests() const
{
    std::vector<ReturnLineRequest> requests;
    for (const Line& line : _lines) {
        const std::optional<double> price = price_of(line.price);
        if (!price)
            return std::nullopt;
        requests.push_back({line.product.id, line.quantity, *price, line.product.unit == SaleUnit::Kilogram});
    }
    return requests;
}

std::optional<ReturnAmounts> ReturnDialog::amounts() const
{
    const std::optional<std::vector<ReturnLineRequest>> requests = _requests();
    if (!requests || !_settings.tax_rate())
        return std::nullopt;
    return ReturnAmounts::of(*requests, _settings);
}

void ReturnDialog::_update_amount()
{
    // An unreadable price turns its field pink and shows a dash as the line's amount, while the
    // other lines still show theirs.
    for (int row = 0; row < int(_lines.size()); ++row) {
        const Line& line = _lines[std::size_t(row)];
        const std::optional<double> price = price_of(line.price);
        auto* field = qobject_cast<QLineEdit*>(_table->cellWidget(row, Price));
        if (field)
            field->setStyleSheet(price ? QString() : QStringLiteral("QLineEdit { background: #fadbd8; }"));
        // The zero stands in only so the request can be built; its amount is not shown when the
        // price is unreadable.
        const ReturnLineRequest request{line.product.id, line.quantity, price.value_or(0.0),
                                        line.product.unit == SaleUnit::Kilogram};
        if (QTableWidgetItem* amount = _table->item(row, Amount))
            amount->setText(price ? baht_spaced(request.amount()) : QStringLiteral("—"));
    }
    const std::optional<ReturnAmounts> money = amounts();
    // Enabled only with at least one line, every price readable, a tax rate set and the total
    // within range.
    _give->setEnabled(!_lines.empty() && money && amount_in_range(money->total));
    _give->setText(t(QStringLiteral("return_give_back"), {{"amount", baht_spaced(money ? money->total : 0.0)}}));
    // The VAT line stays empty when no tax is due.
    _vat->setText(money && money->tax > 0 ? t(QStringLiteral("return_vat_line"), {{"vat", baht_spaced(money->tax)}})
                                          : QString());
}

void ReturnDialog::_give_back()
{
    const std::optional<std::vector<ReturnLineRequest>> requests = _requests();
    // Checked again here, since the button's state is only as fresh as the last recount.
    if (!requests || requests->empty())
        return;
    // A missing reason keeps the dialog open and puts the cursor in the reason field.
    if (_reason->text().trimmed().isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("return_title")), t(QStringLiteral("return_needs_reason")));
        _reason->setFocus();
        return;
    }
    NewReturn request;
    request.lines = *requests;
    request.reason = _reason->text().trimmed();
    request.method = _method->currentIndex() == 1 ? PaymentType::PromptPay : PaymentType::Cash;
    // The dialog stores nothing itself; whoever is connected to confirmed takes the return.
    emit confirmed(request);
}

// Parented to the page, so it lives as long as the page does.
ReturnCounter::ReturnCounter(ShopContext& shop, QWidget* page)
    : QObject(page)
    , _shop(shop)
    , _page(page)
{
    // The printer reports every job; only jobs started by this counter are handled here, and each
    // is forgotten once it finishes.
    connect(&_shop.printer, &ReceiptPrinter::finished, this, [this](const PrintResult& result) {
        const auto job = std::find(_print_jobs.begin(), _print_jobs.end(), result.job);
        if (job == _print_jobs.end())
            return;
        _print_jobs.erase(job);
        if (!result.ok)
            report_failure(_page, QStringLiteral("Return"), QStringLiteral("rep_print_failed"),
                           std::runtime_error(result.message.toStdString()));
    });
}

void ReturnCounter::open()
{
    // The owner is asked before the goods are scanned; the approval serves this one return.
    const auto open = [this](std::optional<Approval> approval) {
        run_action(_page, QStringLiteral("Return"), QStringLiteral("return_failed"), [&] {
            // The settings are read fresh each time the dialog opens.
            auto* dialog = new ReturnDialog(_shop.store, _shop.store.settings().load(), _page);
            // Closing the dialog, by accept or reject, deletes it.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // The approval given before opening is kept in this connection and names the actor for
            // each confirm in this dialog.
            connect(dialog, &ReturnDialog::confirmed, this, [this, dialog, approval](const NewReturn& request) {
                _take_back(request, dialog, _shop.access.actor(approval));
            });
            dialog->open();
        });
    };
    // A person who may refund is not asked; anyone else needs the owner's approval before the
    // dialog opens.
    if (_shop.access.may(Permission::Refund))
        open(std::nullopt);
    else
        ask_owner(_page, _shop.access, {Permission::Refund}, t(QStringLiteral("return_owner_what")), open);
}

void ReturnCounter::_take_back(const NewReturn& request, ReturnDialog* dialog, const Actor& actor)
{
    CompletedReturn done;
    ShopSettings settings;
    try {
        // Loaded again here so the stored return and its receipt use the settings in force now.
        settings = _shop.store.settings().load();
        done = Returns(_shop.store, _shop.checkout.receipts_base()).take_back(request, settings, actor);
    } catch (const PermissionRefused& refusal) {
        // When the owner approves, the same request is taken back again with the approved actor;
        // when no owner can be asked, the refusal is reported.
        if (!ask_owner_for(refusal, dialog, _shop.access,
                           [this, request, dialog](const Actor& approved) { _take_back(request, dialog, approved); }))
            report_failure(dialog, QStringLiteral("Return"), QStringLiteral("return_failed"), refusal);
        return;
    } catch (const ReturnRefused& refused) {
        // Nothing was stored; the dialog keeps what was chosen, to be corrected.
        report_failure(dialog, QStringLiteral("Return"), QStringLiteral("return_failed"), refused, false);
        MessageBox::warning(dialog, t(QStringLiteral("return_title")), refused_text(refused));
        return;
    } catch (const std::exception& e) {
        report_failure(dialog, QStringLiteral("Return"), QStringLiteral("return_failed"), e);
        return;
    }
    // Printed, and the drawer opened for cash going back, as after a refund.
    const std::uint64_t job
        = _shop.printer.after_sale(settings.printer, done.receipt_lines, is_cash_code(done.goods_back.method));
    // A job of 0 is not tracked, so no result for it is expected.
    if (job)
        _print_jobs.push_back(job);
    // The dialog closes only after the return is stored; on any failure above it stays open with
    // what was chosen.
    dialog->accept();

    const ReturnRow& row = done.goods_back;
    // A receipt that failed still leaves a stored return; the other message text reports the
    // error.
    QString text = t(
        done.receipt_error ? QStringLiteral("return_done_no_receipt") : QStringLiteral("return_done"),
        {{"number", QString::number(row.number)},
         {"total", baht_spaced(row.total)},
         {"method", t(is_cash_code(row.method) ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"))},
         {"path", done.receipt_path},
         {"error", done.receipt_error.value_or(QString())}});
    // When the receipt file name was already taken, a second line says so and names where the
    // receipt went.
    if (done.receipt_name_taken)
        text += QStringLiteral("\n")
            + t(QStringLiteral("doc_name_taken"), {{"taken", *done.receipt_name_taken}, {"path", done.receipt_path}});
    MessageBox::information(_page, t(QStringLiteral("return_title")), text);
}

} // namespace kestrova

#include "ui/reports/export_dialog.h"

#include "core/access/access.h"
#include "core/data/spreadsheet_export.h"
#include "core/shop_context.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

QDateEdit* date_field(const char* object_name, const QDate& date, QWidget* parent)
{
    auto* field = new QDateEdit(date, parent);
    field->setObjectName(QString::fromLatin1(object_name));
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return field;
}

} // namespace

ExportDialog::ExportDialog(ShopContext& shop, QWidget* parent)
    : QDialog(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("export_dialog"));
    setWindowTitle(t(QStringLiteral("export_title")));
    _build_ui();
}

void ExportDialog::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    _export_kind = new QComboBox(this);
    _export_kind->setObjectName(QStringLiteral("export_kind"));
    _export_kind->addItem(t(QStringLiteral("export_products")), Products);
    _export_kind->addItem(t(QStringLiteral("export_sales")), Sales);
    _export_kind->addItem(t(QStringLiteral("export_expenses")), Expenses);
    _export_kind->addItem(t(QStringLiteral("export_refunds")), Refunds);
    _export_kind->addItem(t(QStringLiteral("export_returns")), Returns);
    const QDate today = QDate::currentDate();
    _export_from = date_field("export_from", QDate(today.year(), today.month(), 1), this);
    _export_to = date_field("export_to", today, this);
    const char* const keys[] = {"export_what", "rep_from", "rep_to"};
    QWidget* fields[] = {_export_kind, _export_from, _export_to};
    for (int i = 0; i < 3; ++i) {
        _labels.push_back(new QLabel(t(QString::fromLatin1(keys[i])), this));
        form->addRow(_labels.back(), fields[i]);
    }
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    _export_close_btn = new QPushButton(t(QStringLiteral("btn_cancel")), this);
    _export_close_btn->setObjectName(QStringLiteral("export_close_btn"));
    _export_save_btn = new QPushButton(t(QStringLiteral("export_save")), this);
    _export_save_btn->setObjectName(QStringLiteral("export_save_btn"));
    _export_save_btn->setDefault(true);
    buttons->addWidget(_export_close_btn);
    buttons->addWidget(_export_save_btn);
    layout->addLayout(buttons);

    connect(_export_kind, &QComboBox::currentIndexChanged, this, &ExportDialog::_kind_changed);
    connect(_export_close_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(_export_save_btn, &QPushButton::clicked, this, &ExportDialog::_export);
    _kind_changed();
    setMinimumWidth(380);
}

void ExportDialog::_kind_changed()
{
    // The product list is as it stands today; the other lists are of a range of dates.
    const bool dated = _export_kind->currentData().toInt() != Products;
    _export_from->setEnabled(dated);
    _export_to->setEnabled(dated);
}

void ExportDialog::_export()
{
    const What what = What(_export_kind->currentData().toInt());
    const QDate from = _export_from->date();
    const QDate to = _export_to->date();
    const QString range = from.toString(Qt::ISODate) + QLatin1Char('_') + to.toString(Qt::ISODate);
    const QString suggested = what == Products ? QStringLiteral("products.csv")
        : what == Sales                        ? QStringLiteral("sales_%1.csv").arg(range)
        : what == Refunds                      ? QStringLiteral("refunds_%1.csv").arg(range)
        : what == Returns                      ? QStringLiteral("returns_%1.csv").arg(range)
                                               : QStringLiteral("expenses_%1.csv").arg(range);
    const QString file = FileChooser::save_file(this, t(QStringLiteral("export_choose_file")), suggested,
                                                t(QStringLiteral("file_filter_csv")));
    if (file.isEmpty())
        return;
    // The lists are the owner's: a cashier's export runs once an owner's PIN approves it.
    act(this, _shop.access, {QStringLiteral("Export"), QStringLiteral("export_failed"), QString()},
        [this, what, from, to, file](const Actor& actor) {
            int rows = 0;
            switch (what) {
            case Products:
                rows = SpreadsheetExport::products(_shop.store, file, actor);
                break;
            case Sales:
                rows = SpreadsheetExport::sales(_shop.store, from, to, file, actor);
                break;
            case Expenses:
                rows = SpreadsheetExport::expenses(_shop.store, from, to, file, actor);
                break;
            case Refunds:
                rows = SpreadsheetExport::refunds(_shop.store, from, to, file, actor);
                break;
            case Returns:
                rows = SpreadsheetExport::returns(_shop.store, from, to, file, actor);
                break;
            }
            accept();
            MessageBox::information(parentWidget(), t(QStringLiteral("msg_success")),
                                    t(QStringLiteral("export_done"),
                                      {{"count", QString::number(rows)}, {"file", QDir::toNativeSeparators(file)}}));
        });
}

} // namespace kestrova

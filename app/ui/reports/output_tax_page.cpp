#include "ui/reports/output_tax_page.h"

#include "core/access/access.h"
#include "core/books/output_tax_export.h"
#include "core/money.h"
#include "core/shop_context.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/output_tax_model.h"
#include "ui/reports/report_widgets.h"
#include "ui/widgets/data_table_view.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

QPushButton* bar_button(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(32);
    button->setEnabled(false);
    return button;
}

} // namespace

OutputTaxPage::OutputTaxPage(ShopContext& shop, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("output_tax_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 8, 0, 0);

    auto* bar = new QHBoxLayout();
    _till_label = bold_label(QString(), 10, this);
    bar->addWidget(_till_label);
    _till = new QComboBox(this);
    _till->setObjectName(QStringLiteral("output_tax_till"));
    _till->setMinimumHeight(32);
    _till->setMinimumWidth(160);
    _till->addItem(QString());
    bar->addWidget(_till);
    bar->addStretch();
    _csv_button = bar_button("output_tax_export_csv", this);
    bar->addWidget(_csv_button);
    _pdf_button = bar_button("output_tax_export_pdf", this);
    bar->addWidget(_pdf_button);
    layout->addLayout(bar);

    _particulars = new QLabel(this);
    _particulars->setObjectName(QStringLiteral("output_tax_particulars"));
    _particulars->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(_particulars);
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("output_tax_note"));
    _note->setWordWrap(true);
    _note->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    layout->addWidget(_note);

    _table = new DataTableView(this);
    _table->setObjectName(QStringLiteral("output_tax_table"));
    _model = new OutputTaxModel(_table);
    _table->setModel(_model);
    const int widths[] = {90, 130, 200, 80, 200, 150, 60, 60, 120, 100};
    for (int column = 0; column < OutputTaxModel::NB_COLUMNS; ++column)
        _table->horizontalHeader()->resizeSection(column, widths[column]);
    _table->horizontalHeader()->setSectionResizeMode(OutputTaxModel::Buyer, QHeaderView::Stretch);
    layout->addWidget(_table, 1);

    _totals = bold_label(QString(), 11, this);
    _totals->setObjectName(QStringLiteral("output_tax_totals"));
    _totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(_totals);

    connect(_till, &QComboBox::currentIndexChanged, this, [this] { _read_again(); });
    connect(_csv_button, &QPushButton::clicked, this, [this] { _export(false); });
    connect(_pdf_button, &QPushButton::clicked, this, [this] { _export(true); });
    retranslate();
}

QString OutputTaxPage::title() const
{
    return t(QStringLiteral("rep_tab_output_tax"));
}

std::function<void()> OutputTaxPage::read(const QDate& from, const QDate& to)
{
    if (!_in_front())
        return [this, from, to] {
            _from = from;
            _to = to;
            _stale = true;
        };
    std::shared_ptr<const Shown> shown = _read(from, to);
    return [this, shown] { _show(shown); };
}

void OutputTaxPage::became_current()
{
    if (!_stale)
        return;
    // Nothing of another range stays on the tab: it is empty until this one is read.
    _show(nullptr);
    _read_again();
}

bool OutputTaxPage::_in_front() const
{
    const auto* stack = qobject_cast<const QStackedWidget*>(parentWidget());
    return !stack || stack->currentWidget() == this;
}

std::optional<QString> OutputTaxPage::_chosen_till() const
{
    const QVariant till = _till->currentData();
    return till.isValid() ? std::optional<QString>(till.toString()) : std::nullopt;
}

std::shared_ptr<const OutputTaxPage::Shown> OutputTaxPage::_read(const QDate& from, const QDate& to) const
{
    auto shown = std::make_shared<Shown>();
    shown->tills = OutputTaxReport::tills(_shop.store, from, to);
    // A till that did nothing in the new range is no choice there: all tills are shown.
    std::optional<QString> till = _chosen_till();
    if (till && !shown->tills.contains(*till))
        till.reset();
    shown->report = OutputTaxReport::read(_shop.store, from, to, till);
    shown->settings = _shop.store.settings().load();
    return shown;
}

void OutputTaxPage::_read_again()
{
    if (!_from.isValid() || !_to.isValid())
        return;
    run_action(this, QStringLiteral("Reports"), QStringLiteral("output_tax_failed"),
               [this] { _show(_read(_from, _to)); });
}

void OutputTaxPage::_show(std::shared_ptr<const Shown> shown)
{
    _shown = std::move(shown);
    if (_shown) {
        _from = _shown->report.from;
        _to = _shown->report.to;
        _stale = false;
        const QSignalBlocker quiet(_till);
        while (_till->count() > 1)
            _till->removeItem(1);
        for (const QString& till : _shown->tills)
            _till->addItem(output_tax_till_text(till), till);
        const int chosen = _shown->report.till ? _till->findData(*_shown->report.till) : 0;
        _till->setCurrentIndex(std::max(0, chosen));
    }
    _model->set_rows(_shown ? _shown->report.lines : std::vector<OutputTaxLine>{});
    _csv_button->setEnabled(_shown != nullptr);
    _pdf_button->setEnabled(_shown != nullptr);
    _show_texts();
}

void OutputTaxPage::_show_texts()
{
    if (!_shown) {
        _particulars->clear();
        _totals->clear();
        return;
    }
    QStringList lines = output_tax_particulars(_shown->settings, _shown->report);
    // Rich text would fold the blanks that set the particulars apart.
    for (QString& line : lines)
        line = line.toHtmlEscaped().replace(QStringLiteral("   "), QStringLiteral("&nbsp;&nbsp;&nbsp; "));
    if (!lines.isEmpty())
        lines.front() = QStringLiteral("<b>%1</b>").arg(lines.front());
    _particulars->setText(lines.join(QStringLiteral("<br>")));
    _totals->setText(QStringLiteral("%1:   %2 %3   %4 %5")
                         .arg(t(QStringLiteral("output_tax_total")), t(QStringLiteral("output_tax_col_value")),
                              baht_spaced(_shown->report.value), t(QStringLiteral("output_tax_col_vat")),
                              baht_spaced(_shown->report.vat)));
}

void OutputTaxPage::_set_headers()
{
    _model->set_headers({t(QStringLiteral("output_tax_col_date")), t(QStringLiteral("output_tax_col_document")),
                         t(QStringLiteral("output_tax_col_kind")), t(QStringLiteral("output_tax_col_till")),
                         t(QStringLiteral("output_tax_col_buyer")), t(QStringLiteral("output_tax_col_buyer_tax_id")),
                         t(QStringLiteral("output_tax_col_branch")), t(QStringLiteral("output_tax_col_count")),
                         t(QStringLiteral("output_tax_col_value")), t(QStringLiteral("output_tax_col_vat"))});
}

void OutputTaxPage::retranslate()
{
    _till_label->setText(t(QStringLiteral("output_tax_till")));
    _till->setItemText(0, t(QStringLiteral("output_tax_all_tills")));
    for (int i = 1; i < _till->count(); ++i)
        _till->setItemText(i, output_tax_till_text(_till->itemData(i).toString()));
    _csv_button->setText(t(QStringLiteral("output_tax_export_csv")));
    _pdf_button->setText(t(QStringLiteral("output_tax_export_pdf")));
    _note->setText(t(QStringLiteral("output_tax_note")));
    _set_headers();
    _model->cells_changed();
    _show_texts();
}

void OutputTaxPage::_export(bool pdf)
{
    if (!_shown)
        return;
    const std::shared_ptr<const Shown> shown = _shown;
    const OutputTaxReport& report = shown->report;
    const QString suggested = QStringLiteral("output_tax_%1_%2%3.%4")
                                  .arg(report.from.toString(Qt::ISODate), report.to.toString(Qt::ISODate),
                                       report.till ? QLatin1Char('_') + *report.till : QString(),
                                       pdf ? QStringLiteral("pdf") : QStringLiteral("csv"));
    const QString file
        = FileChooser::save_file(this, t(QStringLiteral("output_tax_choose_file")), suggested,
                                 t(pdf ? QStringLiteral("output_tax_filter_pdf") : QStringLiteral("file_filter_csv")));
    if (file.isEmpty())
        return;
    // The figures leave the shop: a cashier's export runs once an owner's PIN approves it.
    act(this, _shop.access, {QStringLiteral("Export"), QStringLiteral("output_tax_export_failed"), QString()},
        [this, shown, pdf, file](const Actor& actor) {
            const QString where = QDir::toNativeSeparators(file);
            if (pdf) {
                const int pages = OutputTaxExport::pdf(_shop.store, shown->report, shown->settings, file, actor);
                MessageBox::information(
                    this, t(QStringLiteral("msg_success")),
                    t(QStringLiteral("output_tax_pdf_done"), {{"count", QString::number(pages)}, {"file", where}}));
            } else {
                const int rows = OutputTaxExport::csv(_shop.store, shown->report, file, actor);
                MessageBox::information(
                    this, t(QStringLiteral("msg_success")),
                    t(QStringLiteral("export_done"), {{"count", QString::number(rows)}, {"file", where}}));
            }
        });
}

} // namespace kestrova

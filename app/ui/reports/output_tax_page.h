#pragma once
// The output tax report of the range (OutputTaxReport) for all tills or one: the shop's
// particulars above the lines, the totals beneath, and the report written to a CSV file or
// an A4 PDF for the accountant. Like the sales by group, it is read with the page only while
// it is the tab in front, else once it is looked at.

#include "core/books/output_tax_report.h"
#include "core/shop_settings.h"
#include "ui/reports/report_page.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace kestrova {

class DataTableView;
class OutputTaxModel;
struct ShopContext;

class OutputTaxPage : public ReportPage {
    Q_OBJECT
public:
    explicit OutputTaxPage(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;
    void became_current() override;

private:
    // What the tab shows of one range: the report, the tills to choose from, the shop.
    struct Shown {
        OutputTaxReport report;
        QStringList tills;
        ShopSettings settings;
    };

    bool _in_front() const;
    std::optional<QString> _chosen_till() const;
    std::shared_ptr<const Shown> _read(const QDate& from, const QDate& to) const;
    void _read_again();
    void _show(std::shared_ptr<const Shown> shown);
    void _show_texts();
    void _set_headers();
    void _export(bool pdf);

    ShopContext& _shop;
    std::shared_ptr<const Shown> _shown;
    QDate _from;
    QDate _to;
    bool _stale = false; // the range changed while the tab was behind
    QLabel* _till_label = nullptr;
    QComboBox* _till = nullptr;
    QPushButton* _csv_button = nullptr;
    QPushButton* _pdf_button = nullptr;
    QLabel* _particulars = nullptr;
    QLabel* _note = nullptr;
    DataTableView* _table = nullptr;
    OutputTaxModel* _model = nullptr;
    QLabel* _totals = nullptr;
};

} // namespace kestrova

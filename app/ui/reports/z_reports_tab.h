#pragma once
// The reports page's list of Z reports, each shown again or printed again as it was made.

#include "ui/reports/document_list_page.h"

namespace kestrova {

class ZReportsModel;
struct ShiftRow;

class ZReportsTab : public DocumentListPage {
    Q_OBJECT
public:
    explicit ZReportsTab(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    // Every Z report, whatever the range, read as the tab is shown; a failed read is told
    // on the status line and leaves the other tabs' figures standing.
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;
    // Reads the Z reports again; a failure is told on the status line.
    void refresh();

protected:
    void view_row(int row) override;
    void reprint_row(int row) override;
    bool saves_a4() const override { return true; }
    void save_a4_row(int row) override;

private:
    void _reprint(const ShiftRow& z);

    ZReportsModel* _model = nullptr;
};

} // namespace kestrova

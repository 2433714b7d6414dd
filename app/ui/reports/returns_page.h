#pragma once
// The reports page's list of returns without a receipt made in the range, with what they
// handed back in all; each one opened to see its lines, or its receipt printed again as a
// copy that is on the record.

#include "ui/reports/document_list_page.h"

#include <cstdint>

class QLabel;

namespace kestrova {

class ReturnsModel;
struct ReturnRow;

class ReturnsPage : public DocumentListPage {
    Q_OBJECT
public:
    explicit ReturnsPage(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;

protected:
    void view_row(int row) override;
    void reprint_row(int row) override;

private:
    void _show_total();
    void _reprint(std::int64_t return_id, QWidget* over);

    ReturnsModel* _model = nullptr;
    QLabel* _total = nullptr;
};

} // namespace kestrova

#pragma once
// An X or Z report on the screen as it prints, with a button that prints it.

#include "core/sale/receipt_line.h"

#include <QDialog>

#include <functional>
#include <vector>

class QHBoxLayout;

namespace kestrova {

class ShiftReportDialog : public QDialog {
    Q_OBJECT
public:
    ShiftReportDialog(const QString& title, const std::vector<ReceiptLine>& lines, QWidget* parent = nullptr);

    // One more button, before the print button, that runs `clicked`.
    void add_button(const QString& object_name, const QString& text, std::function<void()> clicked);

signals:
    void print_requested();

private:
    QHBoxLayout* _buttons = nullptr;
};

} // namespace kestrova

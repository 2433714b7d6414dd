#pragma once
// An X or Z report on the screen as it prints, with a button that prints it.

#include "core/receipt_line.h"

#include <QDialog>

#include <vector>

namespace kestrova {

class ShiftReportDialog : public QDialog {
    Q_OBJECT
public:
    ShiftReportDialog(const QString& title, const std::vector<ReceiptLine>& lines, QWidget* parent = nullptr);

signals:
    void print_requested();
};

} // namespace kestrova

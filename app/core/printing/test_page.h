#pragma once
// The short sample the settings page prints to try the printer: Thai with stacked marks,
// English, an amount at the right edge, and how the printer is set up.

#include "core/printing/printer_settings.h"
#include "core/sale/receipt_line.h"

#include <QDateTime>

#include <vector>

namespace kestrova {

std::vector<ReceiptLine> test_page_lines(const PrinterSettings& settings, const QDateTime& when);

} // namespace kestrova

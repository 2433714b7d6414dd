#pragma once
// What one job asks of the printer: paper, the drawer, or both, and the printer it goes to.

#include "core/printing/printer_settings.h"
#include "core/sale/receipt_line.h"

#include <vector>

namespace kestrova {

enum class PrintTask {
    Receipt, // a sale's receipt, after the sale or again from the reports page
    Drawer, // the cash drawer alone
    TestPage, // the sample the settings page prints
};

struct PrintJob {
    PrinterSettings settings; // the printer, as set up when the job was given
    PrintTask task = PrintTask::Receipt;
    std::vector<ReceiptLine> lines; // what goes on paper; nothing for the drawer alone
    bool open_drawer = false; // after the paper is cut
};

} // namespace kestrova

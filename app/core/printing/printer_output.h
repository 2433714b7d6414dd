#pragma once
// Where a print job goes. Each output is made for one job on the printing thread, and
// gives up by the deadline it is handed.

#include "core/printing/print_job.h"

#include <QDeadlineTimer>

namespace kestrova {

class PrinterOutput {
public:
    virtual ~PrinterOutput() = default;
    // Prints `job`, returning once the printer has it. Throws PrinterError with the message
    // for the cashier when it cannot, at the latest shortly after `deadline`.
    virtual void print(const PrintJob& job, QDeadlineTimer deadline) = 0;
};

} // namespace kestrova

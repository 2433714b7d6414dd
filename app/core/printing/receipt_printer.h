#pragma once
// The shop's receipt printer and the cash drawer wired to it, as the screens use them.
// Every job runs on a printing thread of its own, one job after another in the order they
// were given, and gives up within TIME_LIMIT_MS of starting when the printer does not take
// it; its outcome comes back as `finished` on the thread that owns this object. Nothing
// here ever waits on the printer on the caller's thread, so the till goes on selling.

#include "core/printing/print_job.h"
#include "core/printing/printer_outputs.h"
#include "core/printing/printer_settings.h"
#include "core/sale/receipt_line.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <vector>

namespace kestrova {

struct PrintResult {
    std::uint64_t job = 0; // as returned when the job was given
    PrintTask task = PrintTask::Receipt;
    bool ok = false;
    QString message; // why it did not print; empty when it did
};

class ReceiptPrinter : public QObject {
    Q_OBJECT
public:
    // How long a job waits for a printer that does not take it (a serial printer also gets
    // the time its bytes need on the wire).
    static constexpr int TIME_LIMIT_MS = 3000;

    // `outputs` makes the output of each job from the settings the job carries; the
    // screens pass one that also knows the system's printers.
    explicit ReceiptPrinter(OutputFactory outputs = core_printer_output, QObject* parent = nullptr);
    // Drops the jobs not yet started and waits for the one printing (at most its time limit).
    ~ReceiptPrinter() override;

    // Each job is given with the printer settings it goes out with, read by the caller just
    // before: a job never takes settings left behind by another page. Each returns the
    // job's number at once; `finished` brings it back with the outcome. Without a printer
    // set up the outcome is a failure saying so.
    std::uint64_t print_receipt(const PrinterSettings& settings, const std::vector<ReceiptLine>& lines,
                                bool open_drawer = false);
    std::uint64_t open_drawer(const PrinterSettings& settings);
    std::uint64_t print_test_page(const PrinterSettings& settings);
    // What the settings ask for once a sale is stored: its receipt when printing after every
    // sale is on, the drawer opened when the sale is cash and that is on. Returns 0 and
    // does nothing when there is nothing to do (no printer, or neither is on). Takes
    // CompletedSale::receipt_lines, which are empty when the receipt could not be made.
    std::uint64_t after_sale(const PrinterSettings& settings, const std::vector<ReceiptLine>& lines, bool cash);

    // Jobs given and not yet finished.
    int pending() const { return _pending; }

signals:
    void finished(const kestrova::PrintResult& result);

private:
    std::uint64_t submit(PrintJob job);
    void deliver(const PrintResult& result);

    OutputFactory _outputs;
    QThreadPool _pool;
    std::uint64_t _last_job = 0;
    int _pending = 0;
};

} // namespace kestrova

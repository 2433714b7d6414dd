/*
 * Turns the screens' requests into PrintJob values, numbers them, and runs them one at a time on a
 * pool limited to one thread. Each job runs through an output that the factory makes from that
 * job's own settings. Its outcome, a success or a caught error turned into a message, is posted
 * back as a queued call to deliver. deliver lowers the pending count, logs failures to the console
 * and emits finished. A job with no printer set up skips the pool and fails through the same
 * queued path.
 */
#include "core/printing/receipt_printer.h"

#include "core/console.h"
#include "core/printing/printer_error.h"
#include "core/printing/test_page.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <exception>

namespace kestrova {

namespace {

// "The receipt was not printed", "The cash drawer was not opened", ...
QString not_done(PrintTask task)
{
    switch (task) {
    case PrintTask::Receipt:
        return QStringLiteral("The receipt was not printed");
    case PrintTask::Drawer:
        return QStringLiteral("The cash drawer was not opened");
    case PrintTask::TestPage:
        return QStringLiteral("The test page was not printed");
    }
    // Reached only for a task value outside the three named cases, such as one cast from an
    // integer.
    return QStringLiteral("The job was not done");
}

// Runs `job` to the end on the printing thread; never throws.
PrintResult run(const PrintJob& job, const OutputFactory& outputs)
{
    PrintResult result;
    result.task = job.task;
    // The deadline starts when the job begins on the printing thread, not when it was submitted,
    // so a job queued behind another still gets its full TIME_LIMIT_MS.
    const QDeadlineTimer deadline(ReceiptPrinter::TIME_LIMIT_MS);
    try {
        // A fresh output is made for every job from the settings the job carries. A throw from
        // making it or from printing is caught below, so the pool's task never throws.
        outputs(job.settings)->print(job, deadline);
        result.ok = true;
    } catch (const PrinterError& e) {
        // A PrinterError already holds a whole sentence, so it is used as it stands. Other
        // exceptions get the task's phrase in front, as in "The receipt was not printed: "
        // followed by what().
        result.message = e.message();
    } catch (const std::exception& e) {
        result.message = not_done(job.task) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        result.message = not_done(job.task);
    }
    return result;
}

} // namespace

ReceiptPrinter::ReceiptPrinter(OutputFactory outputs, QObject* parent)
    : QObject(parent)
    , _outputs(std::move(outputs))
{
    // One printing thread: a receipt and the drawer pulse after it never overtake each other.
    _pool.setMaxThreadCount(1);
}

ReceiptPrinter::~ReceiptPrinter()
{
    // clear removes the queued tasks not yet started, and those never emit finished. waitForDone
    // then blocks until the running task has returned.
    _pool.clear();
    _pool.waitForDone();
}

std::uint64_t ReceiptPrinter::print_receipt(const PrinterSettings& settings, const std::vector<ReceiptLine>& lines,
                                            bool open_drawer)
{
    // The drawer flag travels inside the receipt job, so the output that prints the receipt also
    // handles the drawer in the same job.
    return submit(PrintJob{settings, PrintTask::Receipt, lines, open_drawer});
}

std::uint64_t ReceiptPrinter::open_drawer(const PrinterSettings& settings)
{
    // A drawer job carries no lines; its drawer flag is always true.
    return submit(PrintJob{settings, PrintTask::Drawer, {}, true});
}

std::uint64_t ReceiptPrinter::print_test_page(const PrinterSettings& settings)
{
    // The lines are built here on the caller's thread with the current time, so the page shows
    // when it was asked for, not when it printed.
    return submit(
        PrintJob{settings, PrintTask::TestPage, test_page_lines(settings, QDateTime::currentDateTime()), false});
}

std::uint64_t ReceiptPrinter::after_sale(const PrinterSettings& settings, const std::vector<ReceiptLine>& lines,
                                         bool cash)
{
    // 0 can never name a real job, because submit numbers jobs from 1.
    if (settings.kind == PrinterKind::None)
        return 0;
    // Worked cases: with printing after sale on, lines present, a cash sale and the drawer setting
    // on, there is one receipt job carrying the drawer. With printing off, a cash sale and the
    // drawer on, there is a drawer-only job. A card sale with printing off returns 0.
    const bool drawer = cash && settings.drawer_on_cash_sale;
    // No lines: the receipt could not be made (the sale is stored all the same).
    if (settings.print_after_sale && !lines.empty())
        return print_receipt(settings, lines, drawer);
    return drawer ? open_drawer(settings) : 0;
}

std::uint64_t ReceiptPrinter::submit(PrintJob job)
{
    // The number and the pending count change on the caller's thread, and deliver lowers pending
    // later. So pending covers a job from here until its outcome is handled.
    const std::uint64_t number = ++_last_job;
    ++_pending;
    if (job.settings.kind == PrinterKind::None) {
        const PrintResult result{number, job.task, false, QStringLiteral("No receipt printer is set up")};
        QMetaObject::invokeMethod(
            this, [this, result] { deliver(result); }, Qt::QueuedConnection);
        return number;
    }
    // The task takes the moved job and its own copy of the factory, so on the printing thread it
    // uses `this` only to post back.
    _pool.start([this, number, job = std::move(job), outputs = _outputs] {
        PrintResult result = run(job, outputs);
        // run leaves the job number unset, so it is filled in here.
        result.job = number;
        // The queued call runs deliver on the thread that owns this object, where _pending is
        // changed.
        QMetaObject::invokeMethod(
            this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    });
    return number;
}

void ReceiptPrinter::deliver(const PrintResult& result)
{
    --_pending;
    // With no printer set up this logs "[Printer] The receipt was not printed: No receipt printer
    // is set up".
    if (!result.ok)
        console_line(QStringLiteral("[Printer] %1: %2").arg(not_done(result.task), result.message));
    emit finished(result);
}

} // namespace kestrova

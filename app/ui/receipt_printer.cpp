/*
 * Prints receipt text as a plain document after the user confirms the system print dialog. The 80
 * × 200 mm page is set before the dialog opens, so the dialog offers it, and cancelling prints
 * nothing. Any exception is caught and written to the console, so a print failure never reaches
 * the caller.
 */
#include "ui/receipt_printer.h"

#include "core/console.h"

#include <QApplication>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <exception>

namespace kestrova {

void print_receipt_text(const QString& text)
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QSizeF(80, 200), QPageSize::Millimeter));
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted)
            return;
        QTextDocument document;
        document.setPlainText(text);
        document.setDefaultFont(QApplication::font());
        document.print(&printer);
    } catch (const std::exception& e) {
        console_line(QStringLiteral("[Receipt] Print error: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        console_line(QStringLiteral("[Receipt] Print error: unknown failure"));
    }
}

} // namespace kestrova

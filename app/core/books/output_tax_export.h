#pragma once
// The output tax report as it leaves the shop for the accountant: a CSV file for a
// spreadsheet and an A4 PDF to file with the VAT return, both as the tab shows the report,
// in the language of the moment. Each needs Permission::Export and is recorded in the audit
// log in the unit of work that makes the file appear, as the shop's lists are.

#include "core/access/actor.h"
#include "core/books/output_tax_report.h"

#include <QString>
#include <QStringList>

namespace kestrova {

class Store;
struct ShopSettings;

// What a line is, as the tab, the CSV and the PDF name it.
QString output_tax_kind_text(const OutputTaxLine& line);
// A till as they name it: "" was never named.
QString output_tax_till_text(const QString& till);
// The shop's particulars and the period, for the top of the report.
QStringList output_tax_particulars(const ShopSettings& settings, const OutputTaxReport& report);

class OutputTaxExport {
public:
    // Each writes `file` and returns the rows (CSV) or pages (PDF) written. Throws
    // PermissionRefused, StoreError or std::runtime_error (writing); no partial file is left.
    static int csv(Store& store, const OutputTaxReport& report, const QString& file, const Actor& actor);
    static int pdf(Store& store, const OutputTaxReport& report, const ShopSettings& settings, const QString& file,
                   const Actor& actor);
};

} // namespace kestrova

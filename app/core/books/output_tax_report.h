#pragma once
// The output tax report of a range of days (normally a month), the basis of the monthly VAT
// return: every document that charged or gave back VAT, for all tills or one. Full tax
// invoices and credit notes stand on lines of their own; abbreviated tax invoices, and what
// changed the books without a document of its own (refunds without a credit note, returns
// without a receipt, sales made while no tax invoices were issued), are summed per day and
// till. Its totals are the books' VAT and revenue of the same days to the satang: a refund
// counts on the day it was made, a full tax invoice on its sale's day.

#include "core/store/records.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrova {

class Store;

// In the order a day's lines of one till are listed.
enum class OutputTaxKind {
    FullInvoice, // one full tax invoice
    AbbreviatedInvoices, // a day's abbreviated tax invoices
    UninvoicedSales, // a day's sales that have no tax invoice number (the mode was off)
    CreditNote, // one credit note, against the full tax invoice it corrects
    Refunds, // a day's refunds that have no credit note
    Returns, // a day's goods taken back without a receipt
};

struct OutputTaxLine {
    OutputTaxKind kind = OutputTaxKind::FullInvoice;
    QDate date;
    QString till; // "" for rows stored before tills were recorded
    // As printed: "F000001", "CN000001", a day's first and last abbreviated invoice
    // "000012–000087"; "" where the line has no document number.
    QString document;
    QString corrects; // a credit note's full tax invoice, "F000001"
    QString buyer_name;
    QString buyer_tax_id;
    QString buyer_branch;
    std::int64_t count = 0; // the documents (sales, refunds, returns) on the line
    double value = 0.0; // before VAT; below 0 for what was given back
    double vat = 0.0;
};

struct OutputTaxReport {
    QDate from;
    QDate to;
    std::optional<QString> till; // none: every till
    std::vector<OutputTaxLine> lines; // by day, then till, then kind, then number
    double value = 0.0; // the sum of the lines: the books' revenue of the range
    double vat = 0.0; // the books' VAT of the range

    // Reads all of it before returning; throws StoreError when the store fails.
    static OutputTaxReport read(Store& store, const QDate& from, const QDate& to, const std::optional<QString>& till);
    // The tills that sold, refunded or took goods back in the range, by name.
    static QStringList tills(Store& store, const QDate& from, const QDate& to);
};

} // namespace kestrova

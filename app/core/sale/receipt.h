#pragma once
// The 42-column plain-text receipt, and its file.

#include "core/sale/receipt_line.h"
#include "core/store/records.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

struct ShopSettings;

constexpr int WIDTH = 42;

struct ReceiptItem {
    QString name;
    std::int64_t quantity = 1;
    double unit_price = 0.0;
    double subtotal = 0.0;
    // A line of packs, its name with the pack's words: printed whole, wrapped where it is
    // long, never cut short of the pack that says what the quantity counts.
    bool pack = false;
    // A weighed line: quantity counts grams, printed "1.235 kg x ฿120.00".
    bool weighed = false;
};

// The sale as the receipt reads it; a missing id prints as "Receipt #".
struct ReceiptSale {
    std::optional<std::int64_t> id;
    QString payment_type = QStringLiteral("cash");
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    double received = 0.0;
    double change_given = 0.0;
    // The VAT rate stored with the sale. With it, the VAT line shows whenever the sale
    // carries VAT, at that rate; without it (sales stored before rates were kept) the
    // line follows today's settings.
    std::optional<QString> tax_rate;
    // With a number, the receipt is an abbreviated tax invoice and carries its particulars.
    std::optional<std::int64_t> invoice_no;
    // Printed again: the receipt says so (see copy_mark).
    bool copy = false;
    // A sale paid in parts: each part is listed, and its cash part's received and change.
    Tenders tenders;

    static ReceiptSale from(const NewTransaction& tx, const StoredSale& stored);
    static ReceiptSale from(const TransactionRow& tx);
};

// A refund as its receipt reads it.
struct ReceiptRefund {
    std::int64_t id = 0;
    std::int64_t sale_id = 0;
    QDateTime sale_time;
    bool is_void = false;
    QString method = QStringLiteral("cash");
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    QString reason;
    std::optional<QString> tax_rate; // the sale's, as for ReceiptSale
    std::optional<std::int64_t> sale_invoice_no; // the tax invoice this refund cancels
    Tenders tenders; // a refund handed back in parts: each part is listed

    static ReceiptRefund from(const RefundRow& refund, const TransactionRow& sale);
};

// A date and time as the store keeps them ("yyyy-MM-dd HH:mm:ss"); invalid when it is not one.
QDateTime stored_time(const QString& stored);

QString _line(QChar ch = QLatin1Char('-'));
QString _center(const QString& text);
QString _left_right(const QString& left, const QString& right);

// The lines of the receipt of `sale` with the shop's details and VAT setting as given,
// stamped `when`: what the file and the printer both show.
// Throws UnreadableVatRate when the stored rate is no number.
std::vector<ReceiptLine> receipt_lines(const ShopSettings& settings, const ReceiptSale& sale,
                                       const std::vector<ReceiptItem>& items, const QDateTime& when);
// The lines laid out in WIDTH columns of code points, with three empty lines after them.
QString receipt_text(const std::vector<ReceiptLine>& lines);
// receipt_text(receipt_lines(...)).
QString build_receipt_text(const ShopSettings& settings, const ReceiptSale& sale, const std::vector<ReceiptItem>& items,
                           const QDateTime& when);
// The receipt of a stored sale as the customer got it: the sale's own date and time, lines,
// amounts and VAT rate. The shop's name, address, phone and footer are today's settings,
// as they are not stored with a sale. `copy` marks it as printed again.
std::vector<ReceiptLine> stored_receipt_lines(const ShopSettings& settings, const TransactionRow& sale,
                                              const std::vector<TransactionItemRow>& items, bool copy = false);
// The lines of a refund's receipt, in the sale receipt's layout, stamped `when`.
std::vector<ReceiptLine> refund_receipt_lines(const ShopSettings& settings, const ReceiptRefund& refund,
                                              const std::vector<ReceiptItem>& items, const QDateTime& when);
// An abbreviated tax invoice's number as printed: six digits at least, so that a run of them
// reads alike.
QString invoice_number(std::int64_t number);
// A full tax invoice's number as printed: "F" and six digits at least, apart from the
// abbreviated invoices' run.
QString full_invoice_number(std::int64_t number);
// The lines of a sale's full tax invoice made out to its buyer, dated when it was issued;
// `copy` marks a reprint. Throws UnreadableVatRate as receipt_lines does.
std::vector<ReceiptLine> full_tax_invoice_lines(const ShopSettings& settings, const FullTaxInvoiceRow& invoice,
                                                const TransactionRow& sale,
                                                const std::vector<TransactionItemRow>& items, bool copy);
// A credit note's number as printed: "CN" and six digits at least.
QString credit_note_number(std::int64_t number);
// The lines of a credit note: the seller and the buyer as the invoice names them, the invoice it
// corrects, its original and correct values, the difference and its VAT, and the reason.
std::vector<ReceiptLine> credit_note_lines(const ShopSettings& settings, const CreditNoteRow& note,
                                           const TransactionRow& sale, const FullTaxInvoiceRow& invoice);
// Writes receipts/credit_note_CN{number}.txt under `base`, as save_receipt_to_file does.
QString save_credit_note_to_file(const QString& text, std::int64_t credit_note_no, const QDir& base,
                                 QString* name_taken = nullptr);
// Writes receipts/tax_invoice_F{number}.txt under `base`, as save_receipt_to_file does.
QString save_full_tax_invoice_to_file(const QString& text, std::int64_t invoice_no, const QDir& base,
                                      QString* name_taken = nullptr);
// Writes receipts/receipt_{tx_id}.txt under `base` (the working directory for the shop),
// whole or not at all, and returns that relative path. The file is always a new one: a
// document is never written over. When the name is taken, it is written as
// receipt_{tx_id}-2.txt (-3, ...) and `name_taken`, when given, is set to the name that was
// taken, for the person to be told. Throws std::runtime_error when it cannot be written.
QString save_receipt_to_file(const QString& text, std::int64_t tx_id, const QDir& base, QString* name_taken = nullptr);
// The same for a refund: receipts/refund_{refund_id}.txt.
QString save_refund_receipt_to_file(const QString& text, std::int64_t refund_id, const QDir& base,
                                    QString* name_taken = nullptr);

// A return of goods without a receipt as its receipt reads it.
struct ReceiptReturn {
    std::int64_t number = 0;
    QString method = QStringLiteral("cash");
    double subtotal = 0.0;
    double tax = 0.0;
    double total = 0.0;
    QString reason;
    std::optional<QString> tax_rate; // the rate stored with the return
    bool copy = false; // printed again: the receipt says so (see copy_mark)
};
// The lines of a return's receipt, in the refund receipt's layout, stamped `when`.
std::vector<ReceiptLine> return_receipt_lines(const ShopSettings& settings, const ReceiptReturn& goods_back,
                                              const std::vector<ReceiptItem>& items, const QDateTime& when);
// The same for a return: receipts/return_{number}.txt.
QString save_return_receipt_to_file(const QString& text, std::int64_t number, const QDir& base,
                                    QString* name_taken = nullptr);

} // namespace kestrova

#include "ui/reports/output_tax_model.h"

#include "core/books/output_tax_export.h"
#include "core/money.h"

#include <QColor>

namespace kestrova {

QVariant OutputTaxModel::cell(const OutputTaxLine& line, int column, int role) const
{
    if (role == Qt::TextAlignmentRole && column >= Count)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && column >= Value && line.value < 0)
        return QColor(0xc0, 0x39, 0x2b);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Date:
        return line.date.toString(QStringLiteral("dd/MM/yyyy"));
    case Document:
        return line.document;
    case Kind:
        return output_tax_kind_text(line);
    case Till:
        return output_tax_till_text(line.till);
    case Buyer:
        return line.buyer_name;
    case BuyerTaxId:
        return line.buyer_tax_id;
    case BuyerBranch:
        return line.buyer_branch;
    case Count: // a line of one document needs no count
        return line.kind == OutputTaxKind::FullInvoice || line.kind == OutputTaxKind::CreditNote
            ? QString()
            : QString::number(line.count);
    case Value:
        return baht(line.value);
    case Vat:
        return baht(line.vat);
    default:
        return {};
    }
}

} // namespace kestrova

#include "ui/reports/expenses_model.h"

#include "core/money.h"
#include "core/translation.h"

namespace kestrova {

namespace {

// The first run of characters without white space, leading white space skipped.
QStringView first_word(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    qsizetype end = start;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return text.mid(start, end - start);
}

} // namespace

const std::vector<std::pair<const char*, const char*>>& ExpensesModel::categories()
{
    static const std::vector<std::pair<const char*, const char*>> all = {
        {"exp_cat_utilities", "Utilities"}, {"exp_cat_rent", "Rent"},           {"exp_cat_salary", "Salary"},
        {"exp_cat_inventory", "Inventory"}, {"exp_cat_marketing", "Marketing"}, {"exp_cat_others", "Others"},
    };
    return all;
}

QString ExpensesModel::category_text(const QString& stored)
{
    // Categories this form did not write are still shown in the current language when
    // their first word names one of ours.
    const QStringView word = first_word(stored);
    if (!word.isEmpty()) {
        for (const auto& [key, english_word] : categories()) {
            const QString text = t(QString::fromLatin1(key));
            if (text.startsWith(word))
                return text;
        }
    }
    return stored;
}

QVariant ExpensesModel::cell(const ExpenseRow& expense, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Id:
        return QString::number(expense.id);
    case Date:
        return expense.date.left(10);
    case Category:
        return category_text(expense.category);
    case Amount:
        return baht_spaced(expense.amount);
    case Note:
        return expense.note.value_or(QString());
    default:
        return {};
    }
}

} // namespace kestrova

#include "core/sale/tender.h"

#include "core/money.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

std::int64_t satang(double amount)
{
    return std::llround(round_to(amount, 2) * 100.0);
}

namespace {

bool exact_to_satang(double amount)
{
    return round_to(amount, 2) == round_to(amount, 6);
}

QString method_word(PaymentType method)
{
    return method == PaymentType::Cash ? QStringLiteral("cash") : QStringLiteral("PromptPay");
}

} // namespace

double check_tenders(const Tenders& tenders, double total)
{
    if (tenders.size() < 2)
        throw TendersRefused(QStringLiteral("A payment in parts has at least two parts"));
    std::int64_t paid = 0;
    int cash_parts = 0;
    double change = 0.0;
    for (const Tender& part : tenders) {
        if (!amount_in_range(part.amount) || satang(part.amount) <= 0 || !exact_to_satang(part.amount))
            throw TendersRefused(
                QStringLiteral("A %1 part of %2 is not an amount above 0 and up to %3")
                    .arg(method_word(part.method),
                         std::isfinite(part.amount) ? format_2f(part.amount) : QStringLiteral("(no number)"),
                         format_2f(MAX_AMOUNT)));
        paid += satang(part.amount);
        if (part.method == PaymentType::Cash) {
            if (++cash_parts > 1)
                throw TendersRefused(QStringLiteral("A payment in parts has one cash part at most"));
            const double received = part.received.value_or(part.amount);
            if (!amount_in_range(received) || !exact_to_satang(received) || satang(received) < satang(part.amount))
                throw TendersRefused(
                    QStringLiteral("Cash received of %1 does not cover its part of %2")
                        .arg(std::isfinite(received) ? format_2f(received) : QStringLiteral("(no number)"),
                             format_2f(part.amount)));
            change = double(satang(received) - satang(part.amount)) / 100.0;
        } else if (part.received && satang(*part.received) != satang(part.amount)) {
            // A transfer is of its amount exactly: nothing over it could be given back.
            throw TendersRefused(QStringLiteral("A PromptPay part of %1 cannot take %2")
                                     .arg(format_2f(part.amount), format_2f(*part.received)));
        }
    }
    if (paid != satang(total))
        throw TendersRefused(QStringLiteral("The parts come to %1, not the total of %2")
                                 .arg(format_2f(double(paid) / 100.0), format_2f(total)));
    return change;
}

double cash_received(const Tenders& tenders)
{
    for (const Tender& part : tenders) {
        if (part.method == PaymentType::Cash)
            return round_to(part.received.value_or(part.amount), 2);
    }
    return 0.0;
}

Tenders refund_by_methods_paid(const Tenders& paid, const Tenders& returned_before, double refund_total)
{
    std::int64_t left = satang(refund_total);
    std::int64_t returned[2] = {0, 0};
    for (const Tender& back : returned_before)
        returned[back.method == PaymentType::Cash ? 0 : 1] += satang(back.amount);
    Tenders back;
    const auto take = [&](PaymentType method) {
        for (const Tender& part : paid) {
            if (part.method != method)
                continue;
            std::int64_t& before = returned[method == PaymentType::Cash ? 0 : 1];
            const std::int64_t room = std::max<std::int64_t>(0, satang(part.amount) - before);
            const std::int64_t amount = std::min(room, left);
            before = std::max<std::int64_t>(0, before - satang(part.amount));
            if (amount <= 0)
                continue;
            left -= amount;
            auto same = std::find_if(back.begin(), back.end(), [&](const Tender& t) { return t.method == method; });
            if (same == back.end())
                back.push_back({method, double(amount) / 100.0, std::nullopt});
            else
                same->amount = double(satang(same->amount) + amount) / 100.0;
        }
    };
    take(PaymentType::PromptPay);
    take(PaymentType::Cash);
    // More than the parts left (never for a refund the store let through): the drawer pays it.
    if (left > 0) {
        auto cash
            = std::find_if(back.begin(), back.end(), [](const Tender& t) { return t.method == PaymentType::Cash; });
        if (cash == back.end())
            back.push_back({PaymentType::Cash, double(left) / 100.0, std::nullopt});
        else
            cash->amount = double(satang(cash->amount) + left) / 100.0;
    }
    return back;
}

QString tenders_code(const Tenders& tenders)
{
    if (tenders.empty())
        return payment_code(PaymentType::Cash);
    for (const Tender& part : tenders) {
        if (part.method != tenders.front().method)
            return SPLIT_CODE;
    }
    return payment_code(tenders.front().method);
}

} // namespace kestrova

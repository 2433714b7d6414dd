#pragma once
// Answers every modal widget once while it lives: the payment dialog through `on_payment`
// (confirmed by default), the product form through `on_product` (cancelled when unset),
// a number input with `input_value`, and message boxes with their first button, kept for
// the checks. Each is handled from a timer of its own, so a box that a handler opens in
// turn is met by the next poll.

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kestrova {
class PaymentDialog;
class ProductDialog;
} // namespace kestrova

namespace kestrova::testing {

class ModalDriver {
public:
    ModalDriver();

    std::function<void(PaymentDialog*)> on_payment;
    std::function<void(ProductDialog*)> on_product;
    double input_value = 0.0;
    int payment_dialogs = 0;
    QStringList box_titles;
    QStringList box_texts;

private:
    void _poll();
    void _handle(QWidget* modal);

    QTimer _timer;
    QList<QPointer<QWidget>> _handled;
};

} // namespace kestrova::testing

#pragma once
// The one way the sales page tells the customer's displays what to show. It keeps the view
// the customer sees and says when it changed; the window and the pole display each show
// it their own way.

#include "core/display/customer_view.h"

#include <QObject>

namespace kestrova {

class Cart;

class CustomerDisplay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const CustomerView& view() const { return _view; }

    // The cart as the sales page shows it: `payable` is the page's amount to pay, `vat` the
    // page's VAT line when it shows one. An empty cart is the welcome, but for the thanks
    // of the sale just paid, which stays until the next sale starts. The PromptPay code
    // goes: the cart is shown again when its payment is given up.
    void show_cart(const Cart& cart, double payable, const std::optional<CustomerVat>& vat);
    void show_promptpay(const QString& payload, double amount);
    void show_thanks(PaymentType payment, double total, double paid, double change);
    // Back to the welcome.
    void clear();

signals:
    // Only when what the customer sees is different.
    void changed(const CustomerView& view);

private:
    void _set(CustomerView view);

    CustomerView _view;
};

} // namespace kestrova

/*
 * Polls the active modal widget every 10 ms from the driver's own timer, and hands each new one to
 * _handle() by its type. The public fields set the answers given and collect what was seen.
 */
#include "support/modal_driver.h"

#include "ui/payment_dialog.h"
#include "ui/product_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace kestrova::testing {

ModalDriver::ModalDriver()
    : on_payment([](PaymentDialog* dialog) { QTest::mouseClick(dialog->confirm_btn, Qt::LeftButton); })
{
    _timer.setInterval(10);
    QObject::connect(&_timer, &QTimer::timeout, [this] { _poll(); });
    _timer.start();
}

void ModalDriver::_poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // _handled holds guarded pointers, which turn null when a widget is destroyed, so a later
    // widget at the same address is not taken as already handled.
    if (!modal || _handled.contains(modal))
        return;
    _handled << modal;
    // A timer does not fire again inside its own slot: handle the widget from another.
    QTimer::singleShot(0, modal, [this, modal] { _handle(modal); });
}

void ModalDriver::_handle(QWidget* modal)
{
    if (auto* payment = qobject_cast<PaymentDialog*>(modal)) {
        ++payment_dialogs;
        on_payment(payment);
    } else if (auto* product = qobject_cast<ProductDialog*>(modal)) {
        if (on_product)
            on_product(product);
        else
            product->reject();
    } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
        input->setDoubleValue(input_value);
        input->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box_titles << box->windowTitle();
        box_texts << box->text();
        // The first entry of buttons() is clicked, whatever its role.
        box->buttons().first()->click();
    }
}

} // namespace kestrova::testing

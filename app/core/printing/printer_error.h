#pragma once
// A print job that did not reach the printer, with the message the cashier is shown
// ("The printer at 192.168.1.50:9100 did not answer").

#include <QString>

#include <stdexcept>

namespace kestrova {

class PrinterError : public std::runtime_error {
public:
    explicit PrinterError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace kestrova

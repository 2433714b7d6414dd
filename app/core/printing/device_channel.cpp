#include "core/printing/device_channel.h"

#include "core/printing/printer_error.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace kestrova {

DeviceChannel::DeviceChannel(QString path)
    : _path(std::move(path))
{
}

#ifdef Q_OS_UNIX

namespace {

QString reason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : _fd(fd)
    {
    }
    ~Descriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

} // namespace

void DeviceChannel::send(const QByteArray& bytes, QDeadlineTimer deadline)
{
    const QString shown = QDir::toNativeSeparators(_path);
    // O_NONBLOCK also keeps the open itself from waiting on a device that never gets ready.
    const Descriptor file(::open(QFile::encodeName(_path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        throw PrinterError(QStringLiteral("Cannot open %1: %2").arg(shown, reason()));

    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::write(file.get(), bytes.constData() + sent, std::size_t(bytes.size() - sent));
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw PrinterError(QStringLiteral("Cannot write to %1: %2").arg(shown, reason()));
        pollfd ready{file.get(), POLLOUT, 0};
        const int wait = int(std::clamp<qint64>(deadline.remainingTime(), 0, 60 * 60 * 1000));
        const int polled = ::poll(&ready, 1, wait);
        if (polled == 0)
            throw PrinterError(QStringLiteral("The printer at %1 did not answer").arg(shown));
        if (polled < 0 && errno != EINTR)
            throw PrinterError(QStringLiteral("Cannot write to %1: %2").arg(shown, reason()));
        if (polled > 0 && (ready.revents & (POLLERR | POLLHUP)))
            throw PrinterError(QStringLiteral("Cannot write to %1: the device went away").arg(shown));
    }
}

#else

void DeviceChannel::send(const QByteArray& bytes, QDeadlineTimer)
{
    // A blocking write: Windows offers no way to bound it here. It runs on the printing
    // thread, so it holds up the next print job, never the till.
    const QString shown = QDir::toNativeSeparators(_path);
    QFile file(_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw PrinterError(QStringLiteral("Cannot open %1: %2").arg(shown, file.errorString()));
    if (file.write(bytes) != bytes.size())
        throw PrinterError(QStringLiteral("Cannot write to %1: %2").arg(shown, file.errorString()));
}

#endif

} // namespace kestrova

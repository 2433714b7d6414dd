#include "core/printing/device_channel.h"

#include "core/printing/printer_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace kestrova {

bool is_windows_printer_path(const QString& path)
{
    // A port by its device name, alone or under \\.\ : COM1..COM256, LPT1..LPT9, USB001..
    static const QRegularExpression port(
        QStringLiteral(R"re(^(?:\\\\[.?]\\)?(?:COM[1-9][0-9]{0,2}|LPT[1-9]|USB[0-9]{3})$)re"),
        QRegularExpression::CaseInsensitiveOption);
    // A printer shared by a computer: \\host\printer, exactly two parts, never a file on a share.
    static const QRegularExpression share(QStringLiteral(R"re(^\\\\[^\\/.?][^\\/]*\\[^\\/:*?"<>|]+$)re"));
    const QString trimmed = path.trimmed();
    return port.match(trimmed).hasMatch() || share.match(trimmed).hasMatch();
}

std::optional<QString> device_printer_fault(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (path.trimmed().isEmpty())
        return QStringLiteral("The printer's device is not set");
#ifdef Q_OS_UNIX
    // A device that is not there yet (a printer not plugged in) is no fault here: opening
    // it fails at print time, and never makes a file.
    struct stat found { };
    if (::stat(QFile::encodeName(path).constData(), &found) != 0)
        return std::nullopt;
    // A character device, or a named pipe a spooler reads raw jobs from: neither keeps what
    // is written to it, so neither can be written over.
    if (!S_ISCHR(found.st_mode) && !S_ISFIFO(found.st_mode)) {
        const QString what = S_ISREG(found.st_mode) ? QStringLiteral("an ordinary file")
            : S_ISDIR(found.st_mode)                ? QStringLiteral("a folder")
                                                    : QStringLiteral("a special file");
        return QStringLiteral("%1 is %2, not a printer's device (such as /dev/usb/lp0): it is never written to")
            .arg(shown, what);
    }
    return std::nullopt;
#else
    if (!is_windows_printer_path(path))
        return QStringLiteral(
                   R"(%1 is not a printer's port or share (such as COM1, LPT1, USB001 or \\computer\printer): it is never written to)")
            .arg(shown);
    return std::nullopt;
#endif
}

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
    if (const std::optional<QString> fault = device_printer_fault(_path))
        throw PrinterError(*fault);
    // O_NONBLOCK also keeps the open itself from waiting on a device that never gets ready.
    const Descriptor file(::open(QFile::encodeName(_path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        throw PrinterError(QStringLiteral("Cannot open %1: %2").arg(shown, reason()));
    // Asked of the file opened, not of its name, so nothing can be put in its place
    // between the look and the write. Nothing was written: opening truncates nothing.
    struct stat opened { };
    if (::fstat(file.get(), &opened) != 0 || (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode)))
        throw PrinterError(device_printer_fault(_path).value_or(
            QStringLiteral("%1 is not a printer's device: it is never written to").arg(shown)));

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
    if (const std::optional<QString> fault = device_printer_fault(_path))
        throw PrinterError(*fault);
    QFile file(_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw PrinterError(QStringLiteral("Cannot open %1: %2").arg(shown, file.errorString()));
    if (file.write(bytes) != bytes.size())
        throw PrinterError(QStringLiteral("Cannot write to %1: %2").arg(shown, file.errorString()));
}

#endif

} // namespace kestrova

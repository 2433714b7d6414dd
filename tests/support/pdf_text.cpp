/*
 * Reads PDFs back through the poppler command-line tools: text lines for comparing words, and a
 * low-resolution picture of page one for measuring ink.
 */
#include "support/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>

namespace kestrova::testing {

QString run_poppler(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A failure or a 60 s timeout comes back as text in angle brackets instead of an error, so the
    // check that reads it fails and shows the tool's message.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString without_marks(QString text)
{
    // After this split, the removal below drops the first of the two characters and keeps the
    // second.
    text.replace(QChar(0x0E33), QStringLiteral("\u0E4D\u0E32")); // sara am, as it is drawn
    text.remove(QRegularExpression(QStringLiteral("[\u0E31\u0E34-\u0E3A\u0E47-\u0E4E\uF700-\uF71F]")));
    return text;
}

QStringList pdf_lines(const QString& path)
{
    QStringList lines;
    for (const QString& line : run_poppler(QStringLiteral("pdftotext"), {"-layout", path, "-"}).split('\n')) {
        // Letters the face joins ("ffi") come back as one ligature character.
        QString simple = without_marks(line.simplified());
        for (const auto& [ligature, letters] :
             {std::pair{u'\uFB00', "ff"}, std::pair{u'\uFB01', "fi"}, std::pair{u'\uFB02', "fl"},
              std::pair{u'\uFB03', "ffi"}, std::pair{u'\uFB04', "ffl"}})
            simple.replace(QChar(ligature), QLatin1String(letters));
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

bool has_line(const QStringList& lines, const QStringList& parts)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        // Each part is searched from the end of the one before, so the parts must appear in order
        // without overlap: "Total 120.00" matches {"Total", "120"} but not {"120", "Total"}.
        qsizetype at = 0;
        for (const QString& part : parts) {
            at = line.indexOf(part, at);
            if (at < 0)
                return false;
            at += part.size();
        }
        return true;
    });
}

QImage first_page(const QString& pdf)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    // Only page 1 is rendered, at 50 dpi, into prefix.png. If the tool fails, no file exists and
    // the image is null.
    run_poppler(QStringLiteral("pdftoppm"), {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

double inked(const QImage& picture)
{
    if (picture.isNull())
        return 0.0;
    qint64 ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < 160 ? 1 : 0;
    return double(ink) / (double(picture.width()) * picture.height());
}

} // namespace kestrova::testing

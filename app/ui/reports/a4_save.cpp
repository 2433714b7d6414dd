/*
 * Asks for a PDF file name and hands the writing to act with the shop's access and a callback that
 * receives an Actor. When the write returns, the person is told the path the writer reports, shown
 * with native separators.
 */
#include "ui/reports/a4_save.h"

#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"

#include <QDir>
#include <QWidget>

namespace kestrova {

void save_a4_document(QWidget* over, Access& access, const QString& suggested,
                      std::function<QString(const Actor& actor, const QString& file)> write)
{
    const QString file = FileChooser::save_file(over, t(QStringLiteral("a4_choose_file")), suggested,
                                                t(QStringLiteral("output_tax_filter_pdf")));
    // An empty name ends here, with nothing written and no access asked for.
    if (file.isEmpty())
        return;
    act(over, access, {QStringLiteral("Reports"), QStringLiteral("a4_failed"), QString()},
        [over, file, write](const Actor& actor) {
            const QString written = write(actor, file);
            MessageBox::information(over, t(QStringLiteral("msg_success")),
                                    t(QStringLiteral("a4_done"), {{"file", QDir::toNativeSeparators(written)}}));
        });
}

} // namespace kestrova

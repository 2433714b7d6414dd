/*
 * Reads, writes and compares this till's customer display settings, kept in customer_display.ini
 * in the given data folder. read starts from the struct's defaults and replaces each one with the
 * file's value only when that value is valid. write puts every field back and checks that the file
 * was written. save compares the wanted configuration with what the file holds now. Only when
 * something differs does it pass the description of the change and the write to save_with_record.
 */
#include "core/display/display_config.h"

#include "core/data/local_file_change.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <stdexcept>
#include <utility>

namespace kestrova {

QString pole_commands_code(PoleCommands commands)
{
    return commands == PoleCommands::EscPos ? QStringLiteral("escpos") : QStringLiteral("cd5220");
}

PoleCommands pole_commands_from_code(const QString& code)
{
    // Anything but "escpos", ignoring case and surrounding spaces, reads as CD5220, so a missing
    // or unknown code gives the default command set.
    return code.trimmed().toLower() == QLatin1String("escpos") ? PoleCommands::EscPos : PoleCommands::CD5220;
}

QList<int> DisplayConfig::baud_rates()
{
    // The only speeds that read accepts from the file.
    return {2400, 4800, 9600, 19200, 38400, 57600, 115200};
}

QString DisplayConfig::file_in(const QString& data_folder)
{
    return QDir(data_folder).filePath(QStringLiteral("customer_display.ini"));
}

DisplayConfig DisplayConfig::read(const QString& data_folder)
{
    DisplayConfig config;
    const QSettings file(file_in(data_folder), QSettings::IniFormat);
    config.window_on = file.value(QStringLiteral("window/on"), false).toBool();
    config.screen = file.value(QStringLiteral("window/screen")).toString().trimmed();
    config.pole_on = file.value(QStringLiteral("pole/on"), false).toBool();
    config.pole_port = file.value(QStringLiteral("pole/port")).toString().trimmed();
    bool ok = false;
    // A value that is not a number or is not in baud_rates leaves the default 9600; for example,
    // 9601 is dropped.
    const int baud = file.value(QStringLiteral("pole/baud"), config.pole_baud).toInt(&ok);
    if (ok && baud_rates().contains(baud))
        config.pole_baud = baud;
    config.pole_commands = pole_commands_from_code(file.value(QStringLiteral("pole/commands")).toString());
    config.pole_thai = file.value(QStringLiteral("pole/thai"), false).toBool();
    // pole_frame sends the table as a single byte, so only 0 to 255 is taken; anything else keeps
    // 26.
    const int table = file.value(QStringLiteral("pole/code_table"), config.pole_code_table).toInt(&ok);
    if (ok && table >= 0 && table <= 255)
        config.pole_code_table = table;
    return config;
}

void DisplayConfig::write(const QString& data_folder) const
{
    QSettings file(file_in(data_folder), QSettings::IniFormat);
    file.setValue(QStringLiteral("window/on"), window_on);
    file.setValue(QStringLiteral("window/screen"), screen);
    file.setValue(QStringLiteral("pole/on"), pole_on);
    file.setValue(QStringLiteral("pole/port"), pole_port);
    file.setValue(QStringLiteral("pole/baud"), pole_baud);
    file.setValue(QStringLiteral("pole/commands"), pole_commands_code(pole_commands));
    file.setValue(QStringLiteral("pole/thai"), pole_thai);
    file.setValue(QStringLiteral("pole/code_table"), pole_code_table);
    // sync writes the file now, so a failure shows in status() here and becomes the exception
    // below.
    file.sync();
    if (file.status() != QSettings::NoError)
        throw std::runtime_error(
            QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(file.fileName())).toStdString());
}

QString DisplayConfig::changes_from(const DisplayConfig& before) const
{
    // Every field is turned into text so that one describe_changes call can compare them pair by
    // pair.
    const auto yes_no = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    return describe_changes({
        {"customer window", yes_no(before.window_on), yes_no(window_on)},
        {"screen", before.screen, screen},
        {"pole display", yes_no(before.pole_on), yes_no(pole_on)},
        {"pole port", before.pole_port, pole_port},
        {"pole baud", QString::number(before.pole_baud), QString::number(pole_baud)},
        {"pole commands", pole_commands_code(before.pole_commands), pole_commands_code(pole_commands)},
        {"pole Thai", yes_no(before.pole_thai), yes_no(pole_thai)},
        {"pole code table", QString::number(before.pole_code_table), QString::number(pole_code_table)},
    });
}

void DisplayConfig::save(const QString& data_folder, Store& store, const Actor& actor) const
{
    // Compared with the file as it is now, not with a copy held in memory: saving what is already
    // there writes nothing and records nothing.
    const QString changes = changes_from(read(data_folder));
    if (changes.isEmpty())
        return;
    save_with_record(store, actor, file_in(data_folder), QStringLiteral("customer_display_change"), changes,
                     [&] { write(data_folder); });
}

} // namespace kestrova

#include "core/data/till_config.h"

#include "core/data/local_file_change.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>

#include <stdexcept>

namespace kestrova {

QString TillConfig::file_in(const QString& data_folder)
{
    return QDir(data_folder).filePath(QStringLiteral("store.ini"));
}

QStringList TillConfig::sslmodes()
{
    return PostgresConfig::sslmodes();
}

TillConfig TillConfig::read(const QString& data_folder)
{
    TillConfig config;
    const QSettings file(file_in(data_folder), QSettings::IniFormat);
    config.till_name = file.value(QStringLiteral("till/name")).toString().trimmed();
    const QString engine = file.value(QStringLiteral("store/engine")).toString().trimmed().toLower();
    config.engine = engine == QLatin1String("postgresql") ? Engine::PostgreSQL : Engine::SQLite;
    config.host = file.value(QStringLiteral("store/host"), config.host).toString().trimmed();
    bool ok = false;
    const int port = file.value(QStringLiteral("store/port"), config.port).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        config.port = port;
    config.database = file.value(QStringLiteral("store/database"), config.database).toString().trimmed();
    config.user = file.value(QStringLiteral("store/user"), config.user).toString().trimmed();
    // A mistyped mode is never read as another: the till does not start until it is mended.
    const QString sslmode = file.value(QStringLiteral("store/sslmode"), config.sslmode).toString().trimmed();
    if (const std::optional<QString> fault = PostgresConfig::sslmode_fault(sslmode))
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file_in(data_folder)), *fault).toStdString());
    config.sslmode = sslmode;
    return config;
}

void TillConfig::write(const QString& data_folder) const
{
    QSettings file(file_in(data_folder), QSettings::IniFormat);
    file.setValue(QStringLiteral("till/name"), till_name);
    file.setValue(QStringLiteral("store/engine"),
                  engine == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
    file.setValue(QStringLiteral("store/host"), host);
    file.setValue(QStringLiteral("store/port"), port);
    file.setValue(QStringLiteral("store/database"), database);
    file.setValue(QStringLiteral("store/user"), user);
    file.setValue(QStringLiteral("store/sslmode"), sslmode);
    file.sync();
    if (file.status() != QSettings::NoError)
        throw std::runtime_error(
            QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(file.fileName())).toStdString());
}

QString TillConfig::changes_from(const TillConfig& before) const
{
    const auto engine_code = [](Engine engine) {
        return engine == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    };
    return describe_changes({
        {"till name", before.till_name, till_name},
        {"store", engine_code(before.engine), engine_code(engine)},
        {"host", before.host, host},
        {"port", QString::number(before.port), QString::number(port)},
        {"database", before.database, database},
        {"user", before.user, user},
        {"sslmode", before.sslmode, sslmode},
    });
}

void TillConfig::save(const QString& data_folder, Store& store, const Actor& actor) const
{
    const QString changes = changes_from(read(data_folder));
    if (changes.isEmpty())
        return;
    save_with_record(store, actor, file_in(data_folder), QStringLiteral("till_settings_change"), changes,
                     [&] { write(data_folder); });
}

QString TillConfig::effective_till_name() const
{
    return till_name.isEmpty() ? QSysInfo::machineHostName() : till_name;
}

PostgresConfig TillConfig::postgres() const
{
    PostgresConfig config;
    config.host = host;
    config.port = port;
    config.database = database;
    config.user = user;
    config.sslmode = sslmode;
    config.application_name = QStringLiteral("kestrova ") + effective_till_name();
    return config;
}

} // namespace kestrova

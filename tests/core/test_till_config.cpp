// A till's own configuration beside its store: its name and where its store is.

#include "core/till_config.h"
#include "support/test_main.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;

namespace {

void write_file(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QString described(const TillConfig& c)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(c.effective_till_name(), c.engine == TillConfig::Engine::PostgreSQL ? "postgresql" : "sqlite", c.host)
        .arg(c.port)
        .arg(c.database, c.user, c.sslmode);
}

} // namespace

class TestTillConfig : public QObject {
    Q_OBJECT
private slots:
    void file_is_read_data();
    void file_is_read();
    void written_file_reads_back_without_a_password();
};

void TestTillConfig::file_is_read_data()
{
    const QString host = QSysInfo::machineHostName();
    QTest::addColumn<QByteArray>("content");   // empty: no file
    QTest::addColumn<QString>("read");
    QTest::newRow("no file: this computer's till on its own file")
        << QByteArray() << host + "|sqlite|localhost|5432|kestrova|kestrova|prefer";
    QTest::newRow("a till on the shop's server")
        << QByteArray("[till]\nname=Counter 2\n[store]\nengine=PostgreSQL\nhost=office-pc\nport=5433\n"
                      "database=shop\nuser=till2\nsslmode=require\n")
        << "Counter 2|postgresql|office-pc|5433|shop|till2|require";
    QTest::newRow("an unknown engine, port and TLS mode read as the defaults")
        << QByteArray("[store]\nengine=oracle\nport=99999\nsslmode=maybe\nhost= office-pc \n")
        << host + "|sqlite|office-pc|5432|kestrova|kestrova|prefer";
    QTest::newRow("a blank till name is the computer's") << QByteArray("[till]\nname=   \n")
                                                         << host + "|sqlite|localhost|5432|kestrova|kestrova|prefer";
}

void TestTillConfig::file_is_read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, read);
    QTemporaryDir dir;
    if (!content.isEmpty())
        write_file(TillConfig::file_in(dir.path()), content);
    QCOMPARE(described(TillConfig::read(dir.path())), read);
}

void TestTillConfig::written_file_reads_back_without_a_password()
{
    QTemporaryDir dir;
    TillConfig config;
    config.till_name = QStringLiteral("เคาน์เตอร์ 1");
    config.engine = TillConfig::Engine::PostgreSQL;
    config.host = QStringLiteral("192.168.1.10");
    config.port = 5432;
    config.database = QStringLiteral("shop");
    config.user = QStringLiteral("till1");
    config.sslmode = QStringLiteral("verify-full");
    config.write(dir.path());
    QCOMPARE(described(TillConfig::read(dir.path())), described(config));
    QFile file(TillConfig::file_in(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().toLower().contains("password"));
    // On the server the till's connection carries its name.
    QCOMPARE(config.postgres().application_name, QStringLiteral("kestrova เคาน์เตอร์ 1"));
    QCOMPARE(config.postgres().describe(), QStringLiteral("192.168.1.10:5432/shop"));
}

KESTROVA_TEST_MAIN(TestTillConfig)
#include "test_till_config.moc"

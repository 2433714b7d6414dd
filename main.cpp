#include "core/database.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    // Fractional display scale factors are used as they are.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setOrganizationName(QStringLiteral("Varnholt"));
    kestrova::apply_global_look(app);

    try {
        kestrova::init_db();
        kestrova::MainWindow window;
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        // Nothing can be sold without the store: say why and stop.
        const QString message = QStringLiteral("Kestrova cannot start: %1").arg(QString::fromUtf8(e.what()));
        std::fprintf(stderr, "[Startup] %s\n", message.toUtf8().constData());
        // Headless runs (offscreen, minimal) have nobody to close a box.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")
            && QGuiApplication::platformName() != QLatin1String("minimal"))
            QMessageBox::critical(nullptr, QStringLiteral("Kestrova"), message);
        return 1;
    }
}

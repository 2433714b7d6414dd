#include "support/test_main.h"

namespace kestrova::testing {

QStringList test_functions(const QMetaObject& meta)
{
    static const QStringList fixture = {QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"),
                                        QStringLiteral("init"), QStringLiteral("cleanup")};
    QStringList functions;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0)
            continue;
        const QString name = QString::fromLatin1(method.name());
        if (fixture.contains(name) || name.endsWith(QLatin1String("_data")))
            continue;
        functions << name;
    }
    return functions;
}

} // namespace kestrova::testing

/*
 * Replaces a widget's text with simulated keys: focus it, press Ctrl+A, then type or press Delete.
 */
#include "support/typing.h"

#include <QTest>
#include <QWidget>

namespace kestrova::testing {

void retype(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

} // namespace kestrova::testing

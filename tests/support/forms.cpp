/*
 * Drives back-office widgets with real key and mouse events through QtTest, and checks each
 * outcome with QVERIFY or QCOMPARE, which return from the helper on failure. The message-box
 * helper works from a timer, so it has to be called before the action that opens the box.
 * WriteLock keeps a second SQLite connection inside an open immediate transaction until release()
 * or destruction.
 */
#include "support/forms.h"

#include "support/gui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTimer>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

namespace kestrova::testing {

void show_page(QWidget* page)
{
    QVERIFY2(page, "no page to show");
    page->resize(1100, 680);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
}

void choose(QComboBox* list, const QString& text)
{
    QVERIFY2(list, "no such list");
    const int wanted = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(wanted >= 0, qPrintable(QStringLiteral("the list has no item \"%1\"").arg(text)));
    list->setFocus();
    // At most count() presses are made, so a list whose current item stops moving ends the loop
    // and the QCOMPARE below reports it; from index 0 to index 2 this presses Down twice.
    for (int steps = list->count(); list->currentIndex() != wanted && steps > 0; --steps)
        QTest::keyClick(list, list->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(list->currentText(), text);
}

void enter_date(QDateEdit* field, const QDate& date)
{
    QVERIFY2(field, "no such date field");
    // The text of each part of the wanted date, as the field writes it.
    QDateEdit wanted;
    // A hidden editor with the same format gives each part's text exactly as the field itself
    // would show it.
    wanted.setDisplayFormat(field->displayFormat());
    wanted.setDate(date);
    field->setFocus();
    // The year first and the day last, so that no step passes through a day the month lacks.
    for (const QDateTimeEdit::Section part :
         {QDateTimeEdit::YearSection, QDateTimeEdit::MonthSection, QDateTimeEdit::DaySection}) {
        int index = -1;
        for (int i = 0; i < field->sectionCount(); ++i) {
            if (field->sectionAt(i) == part)
                index = i;
        }
        if (index < 0)
            continue;
        // Tab selects the next part and Shift+Tab the one before; typing replaces the selection.
        QTest::keyClick(field, Qt::Key_Home);
        // Home puts the cursor in the first part without selecting it; Tab then Backtab selects
        // it, so the typing below replaces it.
        if (index == 0) {
            QTest::keyClick(field, Qt::Key_Tab);
            QTest::keyClick(field, Qt::Key_Backtab);
        }
        for (int i = 0; i < index; ++i)
            QTest::keyClick(field, Qt::Key_Tab);
        QTest::keyClicks(field, wanted.sectionText(part));
    }
    QCOMPARE(field->date(), date);
}

void press_on_next_box(QMessageBox::StandardButton button)
{
    constexpr int POLL_MS = 20;
    auto* poll = new QTimer;
    // WAIT_MS / POLL_MS gives 150 polls of 20 ms, and the shared count means every run of the
    // handler counts down the same value.
    auto tries = std::make_shared<int>(WAIT_MS / POLL_MS);
    poll->setInterval(POLL_MS);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            if (QAbstractButton* pressed = box->button(button))
                QTest::mouseClick(pressed, Qt::LeftButton);
            else
                box->reject();
        } else if (--*tries > 0) {
            return;
        }
        // This is reached once a box was answered or the tries ran out, and the parentless timer
        // then deletes itself.
        poll->stop();
        poll->deleteLater();
    });
    poll->start();
}

WriteLock::WriteLock(const QString& db_file)
    : _db(std::make_unique<SQLite::Database>(db_file.toStdString(), SQLite::OPEN_READWRITE))
{
    // The transaction stays open until the ROLLBACK in release(); release() nulls _db, so a second
    // call, or the destructor after release(), does nothing.
    _db->exec("BEGIN IMMEDIATE");
}

WriteLock::~WriteLock()
{
    release();
}

void WriteLock::release()
{
    if (!_db)
        return;
    _db->exec("ROLLBACK");
    _db.reset();
}

} // namespace kestrova::testing

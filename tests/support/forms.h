#pragma once
// Filling in the back-office forms as a person does: showing a page at its working
// size, picking a list item with the arrow keys, typing a date, pressing a button of a
// message box that is really on screen, and holding the store's write lock the way a
// second copy of the program in the middle of a write would.

#include <QDate>
#include <QMessageBox>
#include <QString>

#include <memory>

class QComboBox;
class QDateEdit;
class QWidget;

namespace SQLite {
class Database;
}

namespace kestrova::testing {

// Shows `page` as a window of the main window's size and waits until it is on screen.
void show_page(QWidget* page);

// Moves the list's current item to the one whose text is exactly `text`, one arrow key
// at a time from where it stands, as a person does with the keyboard.
void choose(QComboBox* list, const QString& text);

// Opens the settings page's category that holds the section named `section`, as a person
// does: a click on its name in the list of categories.
void open_category(const QWidget* root, const QString& section);
// The object name of the section the settings page shows.
QString shown_section(const QWidget* root);
// Types `date` into the field part by part (year, month, day), each part selected with Tab.
void enter_date(QDateEdit* field, const QDate& date);

// Presses `button` on the next message box that is really shown (one that no answer set
// beforehand kept off the screen): for an action that asks twice, such as a confirmed
// delete that then fails. Does nothing when no box comes within a few seconds.
void press_on_next_box(QMessageBox::StandardButton button);

// A second plain connection to the store file holding its write lock (BEGIN IMMEDIATE)
// until release() or the end of its life.
class WriteLock {
public:
    explicit WriteLock(const QString& db_file);
    ~WriteLock();
    void release();

private:
    std::unique_ptr<SQLite::Database> _db;
};

} // namespace kestrova::testing

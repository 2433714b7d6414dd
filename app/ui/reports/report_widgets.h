#pragma once
// The small pieces the reports page and its tabs are built of, so that they look alike.

#include <QColor>
#include <QString>

class QDate;
class QDateEdit;
class QLabel;
class QWidget;

namespace kestrova {

struct RowButton;

inline const QColor VIEW_BLUE(0x34, 0x98, 0xdb);
inline const QColor DELETE_RED(0xe7, 0x4c, 0x3c);

QLabel* bold_label(const QString& text, int point_size, QWidget* parent);
QDateEdit* date_field(const char* object_name, const QDate& start, int min_height, QWidget* parent);
// Sets a date the page moves by itself: no refresh, and not taken for a person's choice.
// True when the date moved.
bool move_date(QDateEdit* field, const QDate& date);
// A form's label ("Amount:") as a column's header.
QString without_colons(QString text);
// The button of a row of the sales list or the expense book.
RowButton row_button(const QString& text, const QColor& colour);

} // namespace kestrova

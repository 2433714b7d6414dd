#include "ui/reports/report_widgets.h"

#include "ui/widgets/fonts.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QSignalBlocker>

namespace kestrova {

QLabel* bold_label(const QString& text, int point_size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(sized_font(label->font(), point_size, true));
    return label;
}

QDateEdit* date_field(const char* object_name, const QDate& start, int min_height, QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setObjectName(QString::fromLatin1(object_name));
    field->setCalendarPopup(true);
    field->setMinimumHeight(min_height);
    field->setDate(start);
    return field;
}

bool move_date(QDateEdit* field, const QDate& date)
{
    if (field->date() == date)
        return false;
    const QSignalBlocker quiet(field);
    field->setDate(date);
    return true;
}

QString without_colons(QString text)
{
    return text.remove(QLatin1Char(':'));
}

RowButton row_button(const QString& text, const QColor& colour)
{
    RowButton button;
    button.text = text;
    button.max_width = 60;
    button.background = colour;
    button.foreground = Qt::white;
    button.radius = 4;
    button.horizontal_padding = 8;
    return button;
}

} // namespace kestrova

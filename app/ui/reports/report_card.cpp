#include "ui/reports/report_card.h"

#include "core/translation.h"
#include "ui/widgets/fonts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrova {

ReportCard::ReportCard(const QString& title_key, const QString& colour, QWidget* parent, int value_points)
    : QFrame(parent)
    , _title_key(title_key)
{
    setObjectName(title_key);
    setFrameShape(QFrame::StyledPanel);
    // Written for this card alone: a rule for every frame would reach the two labels
    // inside (frames as well) and draw a bar beside each of them too.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 8px; border-left: 5px solid %2; }")
                      .arg(title_key, colour));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(12, 6, 12, 6);

    _title = new QLabel(t(title_key), this);
    _title->setObjectName(QStringLiteral("title"));
    _title->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px; font-weight: bold;"));
    // Four cards to a row in the narrowest window: a long title takes two lines.
    _title->setWordWrap(true);
    layout->addWidget(_title);
    // The values of a row of cards line up, whatever the length of their titles.
    layout->addStretch();

    _value = new QLabel(this);
    _value->setObjectName(QStringLiteral("value"));
    _value->setFont(sized_font(_value->font(), value_points, true));
    _value->setStyleSheet(QStringLiteral("color: #2c3e50;"));
    layout->addWidget(_value);

    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("note"));
    _note->setStyleSheet(QStringLiteral("color: #e67e22; font-size: 10px;"));
    _note->hide();
    layout->addWidget(_note);
}

void ReportCard::relabel()
{
    _title->setText(t(_title_key));
}

void ReportCard::set_value(const QString& text)
{
    _value->setText(text);
}

void ReportCard::set_note(const QString& text, const QString& tip)
{
    _note->setText(text);
    _note->setToolTip(tip);
    _note->setVisible(!text.isEmpty());
}

void ReportCard::set_signed_value(const QString& text, double figure)
{
    _value->setText(text);
    _value->setStyleSheet(
        QStringLiteral("color: %1;").arg(figure >= 0 ? QStringLiteral("#2ecc71") : QStringLiteral("#e74c3c")));
}

} // namespace kestrova

/*
 * Builds the modal hold form: the summary handed in, a note field and Cancel and Hold buttons.
 * Hold emits `hold_confirmed` with the trimmed note and leaves the dialog open, so whoever holds
 * the cart must close it.
 */
#include "ui/sales/hold_dialog.h"

#include "core/translation.h"
#include "ui/widgets/click_only_button.h"
#include "ui/widgets/fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

HoldDialog::HoldDialog(const QString& summary, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("hold_dialog"));
    setWindowTitle(t(QStringLiteral("hold_title")));
    setModal(true);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(t(QStringLiteral("hold_title")), this);
    heading->setFont(sized_font(heading->font(), 14, true));
    layout->addWidget(heading);
    auto* what = new QLabel(summary, this);
    what->setObjectName(QStringLiteral("hold_summary"));
    what->setWordWrap(true);
    layout->addWidget(what);
    layout->addWidget(new QLabel(t(QStringLiteral("hold_note")), this));
    _note = new QLineEdit(this);
    _note->setObjectName(QStringLiteral("hold_note"));
    // Typing stops at `NOTE_MAX_LENGTH`, 80 characters.
    _note->setMaxLength(NOTE_MAX_LENGTH);
    _note->setMinimumHeight(36);
    layout->addWidget(_note);

    auto* cancel = click_only_button(QStringLiteral("hold_cancel"), t(QStringLiteral("btn_cancel")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* hold = click_only_button(QStringLiteral("hold_confirm"), t(QStringLiteral("hold_button")), this);
    hold->setStyleSheet(
        QStringLiteral("QPushButton { background: #8e44ad; color: white; border-radius: 6px; font-weight: bold; }"));
    // Trimmed, so a note of blanks alone is passed as an empty note. The dialog is not accepted
    // here.
    connect(hold, &QPushButton::clicked, this, [this] { emit hold_confirmed(_note->text().trimmed()); });
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(cancel);
    buttons->addWidget(hold);
    layout->addLayout(buttons);
    // The note field takes the keyboard at once, so typed text goes into it.
    _note->setFocus();
}

} // namespace kestrova

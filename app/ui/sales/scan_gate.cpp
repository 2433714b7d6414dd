#include "ui/sales/scan_gate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace kestrova {

namespace {

bool is_enter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A key that types a character and could be part of a code.
bool is_character(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers command = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !event->text().isEmpty() && event->text().at(0).isPrint() && !(event->modifiers() & command);
}

// A modifier pressed alone types nothing. A scanner presses Shift for every capital
// letter of a code, so such a key neither ends a burst nor counts in it.
bool is_modifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr
        || key == Qt::Key_Meta;
}

bool wants_scans(const QWidget* widget)
{
    return widget && widget->property("accepts_scans").toBool();
}

// Where a PIN is typed: the widget, or one it is in up to its window, is marked so, or
// it is a field that hides what is typed.
bool takes_a_secret(const QWidget* widget)
{
    if (auto* field = qobject_cast<const QLineEdit*>(widget); field && field->echoMode() != QLineEdit::Normal)
        return true;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property("pin_entry").toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace

ScanGate::ScanGate(QWidget* page, QWidget* search_field)
    : QObject(page)
    , _page(page)
    , _search_field(search_field)
    , _dialog_scanner(nullptr, {}, BarcodeScannerInput::DIALOG_RULE)
{
    for (BarcodeScannerInput* scanner : {&_page_scanner, &_dialog_scanner}) {
        connect(scanner, &BarcodeScannerInput::barcode_scanned, this, &ScanGate::on_code);
        connect(scanner, &BarcodeScannerInput::not_a_code, this, [this] { release(); });
    }
    qApp->installEventFilter(this);
}

ScanGate::~ScanGate()
{
    qApp->removeEventFilter(this);
}

ScanGate::Region ScanGate::region_of(QWidget* receiver) const
{
    if (!receiver || !_page || takes_a_secret(receiver))
        return Region::None;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (receiver->window() != modal || wants_scans(receiver))
            return Region::None;
        return Region::Dialog;
    }
    const bool on_page = receiver == _page || _page->isAncestorOf(receiver);
    const bool in_search = _search_field && (receiver == _search_field || _search_field->isAncestorOf(receiver));
    return on_page && _page->isVisible() && !in_search && !wants_scans(receiver) ? Region::Page : Region::None;
}

bool ScanGate::eventFilter(QObject* watched, QEvent* event)
{
    if (_replaying)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key travels up from the focus widget to its parents; only its first stop counts.
        if (!widget || widget != QApplication::focusWidget())
            return false;
        return on_key(widget, static_cast<QKeyEvent*>(event));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        // A person is at work: what they typed lands before what they click is handled.
        if (!_held.empty()) {
            _scanner->reset();
            release();
        }
        return false;
    default:
        return false;
    }
}

bool ScanGate::on_key(QWidget* receiver, QKeyEvent* event)
{
    if (event->isAutoRepeat() || is_modifier(event->key()))
        return false;
    const Region region = region_of(receiver);
    if (!_held.empty() && region != _held_region) {
        _scanner->reset();
        release();
    }
    if (region == Region::None)
        return false;
    const bool character = is_character(event);
    const bool enter = is_enter(event->key());
    if (!character && !(enter && !_held.empty())) {
        // Any other key (a correction, an arrow, Escape) follows what was typed before it.
        if (!_held.empty()) {
            _scanner->reset();
            release();
        }
        return false;
    }
    if (enter) {
        // The end of a burst: a code swallows its Enter; typing gets its Enter after it.
        _last_was_code = false;
        _scanner->key_pressed(event->text(), event->key());
        return _last_was_code;
    }
    if (_held.empty())
        _scanner = region == Region::Dialog ? &_dialog_scanner : &_page_scanner;
    // Judged first: a gap longer than the timeout ends the burst before this key.
    _scanner->key_pressed(event->text(), event->key());
    if (_held.empty()) {
        _held_region = region;
        _held_dialog = region == Region::Dialog ? receiver->window() : nullptr;
    }
    _held.push_back(HeldKey{receiver, event->key(), event->modifiers(), event->text()});
    return true;
}

void ScanGate::release()
{
    std::vector<HeldKey> keys;
    keys.swap(_held);
    _replaying = true;
    for (const HeldKey& held : keys) {
        if (!held.receiver)
            continue;
        QKeyEvent press(QEvent::KeyPress, held.key, held.modifiers, held.text);
        QApplication::sendEvent(held.receiver, &press);
        if (!held.receiver)
            continue;
        QKeyEvent release_event(QEvent::KeyRelease, held.key, held.modifiers, held.text);
        QApplication::sendEvent(held.receiver, &release_event);
    }
    _replaying = false;
}

void ScanGate::on_code(const QString& code)
{
    const Region region = _held_region;
    QPointer<QWidget> dialog = _held_dialog;
    _held.clear();
    _last_was_code = true;
    if (region == Region::Dialog && dialog)
        emit scanned_in_dialog(code, dialog);
    else if (region == Region::Page)
        emit scanned_on_page(code);
}

} // namespace kestrova

#pragma once
// Tells a scanner's keys from a person's wherever the keyboard focus is, by timing. On
// the sales page: a burst of at least three characters, keys no more than 100 ms apart,
// ended by Enter or by 100 ms of silence. In a dialog, where amounts and reasons are
// typed at a quick person's pace, only what is clearly a scanner: at least six
// characters, each within 30 ms of the last, ended by Enter (see BarcodeScannerInput).
// Keys that could start a code are held back
// until the burst is judged: a code goes to whoever listens and is never typed into a
// field or pressed as a button; anything else is handed on to where it was going, in
// order, before any click or other key is handled.
//
// Two places are watched: the sales page (everywhere on it but its search field, where
// a scan is typed and its Enter finds the code), and any modal dialog while one is open.
// A field that wants scans typed into it (a product's barcode) says so with the dynamic
// property "accepts_scans" set to true.
//
// A PIN or a recovery code is typed, never scanned, however fast the fingers: keys bound
// for a field that shows dots, or for a widget marked with the dynamic property
// "pin_entry" (a PIN pad, a whole owner prompt) or anything inside it, pass as they are
// typed. They are never held, never taken for a code, and so never reach the sales page.

#include "core/sale/barcode_scanner_input.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QKeyEvent;
class QWidget;

namespace kestrova {

class ScanGate : public QObject {
    Q_OBJECT
public:
    // Watches the whole application's keys for `page`; `search_field` is left alone.
    ScanGate(QWidget* page, QWidget* search_field);
    ~ScanGate() override;

signals:
    void scanned_on_page(const QString& code);
    void scanned_in_dialog(const QString& code, QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Region { None, Page, Dialog };

    struct HeldKey {
        QPointer<QWidget> receiver;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    Region region_of(QWidget* receiver) const;
    bool on_key(QWidget* receiver, QKeyEvent* event);
    // Hands the held keys on to their receivers, as typed.
    void release();
    void on_code(const QString& code);

    QPointer<QWidget> _page;
    QPointer<QWidget> _search_field;
    BarcodeScannerInput _page_scanner;
    BarcodeScannerInput _dialog_scanner;
    // The one judging the keys held now: the rule of the region they were typed in.
    BarcodeScannerInput* _scanner = &_page_scanner;
    std::vector<HeldKey> _held;
    Region _held_region = Region::None;
    QPointer<QWidget> _held_dialog;
    bool _replaying = false;
    bool _last_was_code = false;
};

} // namespace kestrova

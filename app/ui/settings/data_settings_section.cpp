/*
 * A settings section for backups, the data and receipts folders, and product import and export.
 * The form rows are built as one array, and each row gets a caption label in order, matching
 * LABEL_KEYS; retranslate sets those captions and re-reads the last-backup line. load_settings and
 * save_settings move only the backup count between the form and ShopSettings. Choosing a backup
 * folder, backing up and restoring take effect at once through Backups, under the access check,
 * and a restore ends by emitting store_replaced.
 */
#include "ui/settings/data_settings_section.h"

#include "core/access/access.h"
#include "core/data/backups.h"
#include "core/data/product_import.h"
#include "core/sale/checkout.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/catalogue/import_dialog.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/export_dialog.h"
#include "ui/widgets/named_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace kestrova {

namespace {

// These six keys match the six rows in their order: entry i captions _labels[i].
const char* const LABEL_KEYS[] = {"set_backup_folder", "set_backup_keep",     "set_last_backup",
                                  "set_data_folder",   "set_receipts_folder", "set_spreadsheets"};

// A folder's path, shown whole and selectable, beside its buttons.
QLabel* path_label(const QString& object_name, QWidget* parent)
{
    auto* label = make_named<QLabel>(object_name, parent);
    // The path can be selected with the mouse, and it wraps rather than widening the page beyond
    // its minimum of 200 pixels.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setMinimumWidth(200);
    return label;
}

QWidget* row_of(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget* widget : widgets) {
        // The first widget gets a stretch of 1 and the others 0, so the path or text takes the
        // spare width and the buttons keep their size.
        layout->addWidget(widget, first ? 1 : 0);
        first = false;
    }
    return row;
}

} // namespace

DataSettingsSection::DataSettingsSection(ShopContext& shop, QWidget* parent)
    : SettingsSection(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("data_box"));
    _build_ui();
}

void DataSettingsSection::_build_ui()
{
    auto* form = new QFormLayout(this);
    _backup_folder = path_label(key_name(Setting::BackupFolder), this);
    _backup_folder_btn = make_named<QPushButton>(QStringLiteral("backup_folder_btn"), this);
    _backup_keep = make_named<QSpinBox>(key_name(Setting::BackupKeep), this);
    // The count is at least 1, so at least one backup is always kept.
    _backup_keep->setRange(1, 999);
    _last_backup = make_named<QLabel>(QStringLiteral("last_backup"), this);
    _last_backup->setWordWrap(true);
    _backup_now_btn = make_named<QPushButton>(QStringLiteral("backup_now_btn"), this);
    _restore_btn = make_named<QPushButton>(QStringLiteral("restore_btn"), this);
    _data_folder = path_label(QStringLiteral("data_folder"), this);
    _open_data_folder_btn = make_named<QPushButton>(QStringLiteral("open_data_folder_btn"), this);
    _receipts_folder = path_label(QStringLiteral("receipts_folder"), this);
    _open_receipts_folder_btn = make_named<QPushButton>(QStringLiteral("open_receipts_folder_btn"), this);
    _import_btn = make_named<QPushButton>(QStringLiteral("import_btn"), this);
    _export_btn = make_named<QPushButton>(QStringLiteral("export_btn"), this);

    QWidget* rows[] = {
        row_of(this, {_backup_folder, _backup_folder_btn}),
        _backup_keep,
        row_of(this, {_last_backup, _backup_now_btn, _restore_btn}),
        row_of(this, {_data_folder, _open_data_folder_btn}),
        row_of(this, {_receipts_folder, _open_receipts_folder_btn}),
        row_of(this, {new QWidget(this), _import_btn, _export_btn}),
    };
    // Rows and labels are added together, so the i-th label captions rows[i].
    for (QWidget* row : rows) {
        _labels.push_back(new QLabel(this));
        form->addRow(_labels.back(), row);
    }

    // The data folder is the absolute directory that holds the store's file, shown with native
    // separators.
    _data_folder->setText(QDir::toNativeSeparators(QFileInfo(_shop.store.location()).absolutePath()));
    _receipts_folder->setText(QDir::toNativeSeparators(_shop.checkout.receipts_folder()));

    connect(_backup_folder_btn, &QPushButton::clicked, this, &DataSettingsSection::_choose_backup_folder);
    connect(_backup_now_btn, &QPushButton::clicked, this, &DataSettingsSection::_back_up_now);
    connect(_restore_btn, &QPushButton::clicked, this, &DataSettingsSection::_restore);
    connect(_open_data_folder_btn, &QPushButton::clicked, this,
            [this] { _open_folder(QFileInfo(_shop.store.location()).absolutePath()); });
    connect(_open_receipts_folder_btn, &QPushButton::clicked, this,
            [this] { _open_folder(_shop.checkout.receipts_folder()); });
    connect(_import_btn, &QPushButton::clicked, this, &DataSettingsSection::_import);
    connect(_export_btn, &QPushButton::clicked, this, &DataSettingsSection::_export);
    retranslate();
}

QString DataSettingsSection::title() const
{
    return t(QStringLiteral("set_data"));
}

void DataSettingsSection::retranslate()
{
    setTitle(title());
    for (std::size_t i = 0; i < _labels.size(); ++i)
        _labels[i]->setText(t(QString::fromLatin1(LABEL_KEYS[i])));
    _backup_folder_btn->setText(t(QStringLiteral("set_choose_folder")));
    _backup_keep->setSuffix(t(QStringLiteral("set_backup_keep_suffix")));
    _backup_now_btn->setText(t(QStringLiteral("set_backup_now")));
    _restore_btn->setText(t(QStringLiteral("set_restore")));
    _open_data_folder_btn->setText(t(QStringLiteral("set_open_folder")));
    _open_receipts_folder_btn->setText(t(QStringLiteral("set_open_folder")));
    _import_btn->setText(t(QStringLiteral("set_import")));
    _export_btn->setText(t(QStringLiteral("set_export")));
    _show_last_backup();
}

void DataSettingsSection::load_settings(const ShopSettings& settings)
{
    // The count comes from the settings, while the folder is read through Backups, which has no
    // field in ShopSettings.
    _backup_keep->setValue(settings.backup_keep());
    Backups backups(_shop.store);
    _backup_folder->setText(QDir::toNativeSeparators(backups.folder()));
    _show_last_backup();
}

void DataSettingsSection::save_settings(ShopSettings& settings) const
{
    // Only the count goes back into the settings; the folder is stored the moment it is chosen.
    settings.backup_keep_text = QString::number(_backup_keep->value());
}

void DataSettingsSection::_show_last_backup()
{
    // Read when shown, never guessed: a store that cannot be read shows nothing here,
    // and its failure is reported where it was read.
    QString text;
    // text starts empty and old starts true; both change only inside the callback.
    bool old = true;
    run_action(
        this, QStringLiteral("Backup"), QStringLiteral("set_backup_failed"),
        [&] {
            Backups backups(_shop.store);
            const std::optional<QDateTime> last = backups.last_good_backup();
            old = backups.overdue();
            // There are three outcomes: no good backup shows the "never" text; an overdue one
            // shows its time along with STALE_AFTER_DAYS; otherwise the time alone is shown.
            if (!last)
                text = t(QStringLiteral("set_last_backup_never"));
            else if (old)
                text = t(QStringLiteral("set_last_backup_old"),
                         {{"time", last->toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                          {"days", QString::number(Backups::STALE_AFTER_DAYS)}});
            else
                text = last->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        },
        false);
    _last_backup->setText(text);
    // An overdue line is shown in bold red; otherwise the style is cleared, so a label that was
    // red does not stay red.
    _last_backup->setStyleSheet(old ? QStringLiteral("QLabel { color: #c0392b; font-weight: bold; }") : QString());
}

void DataSettingsSection::_choose_backup_folder()
{
    const QString chosen = FileChooser::folder(this, t(QStringLiteral("set_choose_backup_folder")),
                                               QDir::fromNativeSeparators(_backup_folder->text()));
    // An empty result means the chooser was cancelled, and nothing is stored.
    if (chosen.isEmpty())
        return;
    // Stored at once, so that "back up now" and the day's backup write where the page says.
    act(this, _shop.access, {QStringLiteral("Backup"), QStringLiteral("set_backup_folder_failed"), QString()},
        [this, chosen](const Actor& actor) {
            Backups(_shop.store).choose_folder(chosen, actor);
            // The shown path is cleaned, so "C:/a/../b/" shows as "C:\b" on Windows.
            _backup_folder->setText(QDir::toNativeSeparators(QDir::cleanPath(chosen)));
            _show_last_backup();
        });
}

void DataSettingsSection::_back_up_now()
{
    act(this, _shop.access, {QStringLiteral("Backup"), QStringLiteral("set_backup_failed"), QString()},
        [this](const Actor& actor) {
            // The success message names the file that the backup wrote, and the last-backup line
            // is re-read first so it shows this backup.
            const BackupFile made = Backups(_shop.store).back_up_now(actor);
            _show_last_backup();
            MessageBox::information(
                this, t(QStringLiteral("msg_success")),
                t(QStringLiteral("set_backup_done"), {{"file", QDir::toNativeSeparators(made.path)}}));
        });
}

void DataSettingsSection::_restore()
{
    const QString file = FileChooser::open_file(this, t(QStringLiteral("set_choose_backup_file")),
                                                t(QStringLiteral("file_filter_backup")));
    if (file.isEmpty())
        return;
    // Only a Yes answer goes on to the restore; any other answer returns with nothing changed.
    if (MessageBox::question(this, t(QStringLiteral("set_restore_title")),
                             t(QStringLiteral("set_restore_question"), {{"file", QDir::toNativeSeparators(file)}}))
        != MessageBox::Yes)
        return;
    act(this, _shop.access, {QStringLiteral("Backup"), QStringLiteral("set_restore_failed"), QString()},
        [this, file](const Actor& actor) {
            // restore returns the path of a file that the message names. store_replaced is emitted
            // last, after the message call returns.
            const QString safety = Backups(_shop.store).restore(file, actor);
            MessageBox::information(
                this, t(QStringLiteral("set_restore_title")),
                t(QStringLiteral("set_restore_done"), {{"file", QDir::toNativeSeparators(safety)}}));
            emit store_replaced();
        });
}

void DataSettingsSection::_open_folder(const QString& folder)
{
    // The receipts folder is made with the first receipt; opening it before is no failure.
    QDir().mkpath(folder);
    // show_folder returning false is reported as a warning that names the folder.
    if (!FileChooser::show_folder(folder))
        MessageBox::warning(
            this, t(QStringLiteral("msg_error")),
            t(QStringLiteral("set_open_folder_failed"), {{"folder", QDir::toNativeSeparators(folder)}}));
}

void DataSettingsSection::_import()
{
    const QString file
        = FileChooser::open_file(this, t(QStringLiteral("imp_choose_file")), t(QStringLiteral("file_filter_csv")));
    if (file.isEmpty())
        return;
    run_action(this, QStringLiteral("Import"), QStringLiteral("imp_read_failed"), [&] {
        // The preview is read inside run_action, so a file that cannot be read is reported under
        // imp_read_failed and no dialog opens. The dialog deletes itself when closed, so each
        // import makes a new one.
        auto* dialog = new ImportDialog(_shop, ProductImport::preview(_shop.store, file), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}

void DataSettingsSection::_export()
{
    // The export dialog asks for everything itself; it too deletes itself when closed.
    auto* dialog = new ExportDialog(_shop, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kestrova
